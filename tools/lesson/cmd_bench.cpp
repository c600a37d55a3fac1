/*
 * Times parsing, seeking and frame drawing in CPU seconds and prints each beside a baseline, then
 * measures the player on whole lessons. The run without arguments does the synthetic part here and
 * starts this same program once per lesson, with a document argument, which leads the child into
 * the player branch. Missed goals are only printed; the exit status is 2 for bad arguments and 1
 * for a lesson that is missing or fails.
 */
#include "commands.h"
#include "config/logger.h"
#include "lessonworkloads.h"
#include "options.h"
#include "playermeasures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

using LessonWorkloads::cpuSeconds;

// Median CPU seconds of one call, over at least minSeconds and 5 calls. prepare runs untimed
// before each call.
double measure(const std::function<void()> &call, const std::function<void()> &prepare = {},
               double minSeconds = 0.5)
{
    std::vector<double> times;
    double total = 0;
    // Both limits must be met: a call of 0.2 s passes half a second after three rounds but still
    // runs five times, while one of 1 ms runs about 500 times. Time spent in prepare is not
    // counted, so the loop can last longer than minSeconds.
    while (total < minSeconds || times.size() < 5) {
        if (prepare)
            prepare();
        const double t0 = cpuSeconds();
        call();
        const double dt = cpuSeconds() - t0;
        times.push_back(dt);
        total += dt;
    }
    // Only the middle element needs its sorted place, so a full sort is spared. For an even count
    // this is the upper of the two middle values: of 6 times, the fourth smallest.
    std::nth_element(times.begin(), times.begin() + qsizetype(times.size() / 2), times.end());
    return times[times.size() / 2];
}

QString ms(double seconds)
{
    return QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', 3);
}

} // namespace

namespace {

const char *const benchUsage = "usage: qor-lesson bench [DOC --key KEY --audio MP3 [--movie FILE]...]";

// The heavy lesson that scripts/make-heavy-lesson writes: $QOR_HEAVY_LESSON, else the build
// tree's heavy-lesson/ beside bin/.
bool heavyLesson(PlayerMeasures::Lesson *lesson, QString *error)
{
    // An empty variable also counts as set, so only unsetting it brings back the folder beside
    // bin/.
    const QString dir =
        qEnvironmentVariableIsSet("QOR_HEAVY_LESSON")
            ? qEnvironmentVariable("QOR_HEAVY_LESSON")
            : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../heavy-lesson"));
    QFile file(QDir(dir).filePath(QStringLiteral("heavy.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no heavy lesson in %1: run scripts/make-heavy-lesson")
                     .arg(QDir(dir).absolutePath());
        return false;
    }
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    lesson->name = QStringLiteral("heavy");
    // Names in heavy.json are relative to its own folder; filePath() leaves an absolute one as it
    // is.
    lesson->document = QDir(dir).filePath(o.value(QStringLiteral("document")).toString());
    lesson->key = o.value(QStringLiteral("key")).toString();
    lesson->audio = QDir(dir).filePath(o.value(QStringLiteral("audio")).toString());
    for (const QJsonValue &m : o.value(QStringLiteral("movies")).toArray())
        lesson->movies << QDir(dir).filePath(m.toString());
    return true;
}

// The source folder is joined in as a string literal when the tool is built, so this lesson is
// found only while that source tree stays in place.
PlayerMeasures::Lesson sampleLong()
{
    const QString dir = QStringLiteral(QOR_SOURCE_DIR "/tools/content-server/sample-content/files/lessons/");
    return {QStringLiteral("uzun"),
            dir + QStringLiteral("uzun.xml"),
            QStringLiteral("13|29|K|M"),
            dir + QStringLiteral("uzun.mp3"),
            {}};
}

} // namespace

// bench: the drawn-lesson benchmarks, each figure with its ratio to its baseline. With a document,
// the player measures of that lesson only.
int runBench(const QStringList &args)
{
    QTextStream out(stdout);
    // Figures only: the player's debug lines would drown them.
    Logger::setSink([](const QString &) {});
    const CommandOptions o = CommandOptions::parse(
        args, {QStringLiteral("key"), QStringLiteral("audio"), QStringLiteral("movie")});
    // A document needs both key and audio. Options without a document are refused as well, so a
    // forgotten DOC ends in the usage text and not in the long full run.
    if (!o.error.isEmpty() || o.positional.size() > 1 ||
        (o.positional.size() == 1 && (!o.has(QStringLiteral("key")) || !o.has(QStringLiteral("audio")))) ||
        (o.positional.isEmpty() && !o.values.isEmpty())) {
        printError(o.error.isEmpty() ? QString::fromLatin1(benchUsage) : o.error);
        return 2;
    }
    // The child processes started further down come through here, so they measure one lesson and
    // start no children themselves.
    if (o.positional.size() == 1) {
        const PlayerMeasures::Lesson lesson{QFileInfo(o.positional.first()).completeBaseName(),
                                            o.positional.first(), o.value(QStringLiteral("key")),
                                            o.value(QStringLiteral("audio")), o.all(QStringLiteral("movie"))};
        QString error;
        if (PlayerMeasures::run(lesson, out, &error))
            return 0;
        printError(error);
        return 1;
    }
    const QString xml = LessonWorkloads::lessonXml(5000);
    // Gathers the results of the parse calls; the return at the end reads it, so they stay in use.
    int sink = 0;
    const double parse = measure([&] { sink += LessonWorkloads::parse(xml); });
    const double bare = measure([&] { sink += LessonWorkloads::bareXmlPass(xml); });
    out << "parse of a 5,000-action document: " << ms(parse) << "; bare QXmlStreamReader pass: " << ms(bare)
        << "; ratio " << QString::number(parse / bare, 'f', 3) << " (goal <= 2)\n";
    out.flush();

    LessonWorkloads::Seek seek(5000);
    // The rewind to 0 runs untimed before each call. Without it, every call after the first would
    // start at the end and measure almost no work.
    const double seekEnd = measure([&] { seek.seekTo(seek.end()); }, [&] { seek.seekTo(0); });
    seek.seekTo(seek.end());
    const double naive = measure([&] { seek.naiveStroke(); });
    out << "seek to the end of a 5,000-action lesson at 1920x1080: " << ms(seekEnd)
        << "; QPainter stroking the " << seek.shapeCount() << " finished paths: " << ms(naive) << "; ratio "
        << QString::number(seekEnd / naive, 'f', 3)
        << " (goal <= 0.1); the first seek after playback: " << ms(seek.firstSeekSeconds()) << ", ratio "
        << QString::number(seek.firstSeekSeconds() / naive, 'f', 3) << "\n";
    out.flush();

    // Index 0 is the run with 50 shapes and index 1 the one with 5,000. The ratio divides the
    // second by the first: 0.55 ms against 0.50 ms prints 1.100.
    double frame[2] = {0, 0};
    const int counts[2] = {50, 5000};
    int drew = 0, frames = 0;
    for (int i = 0; i < 2; ++i) {
        LessonWorkloads::Frame f(counts[i]);
        frame[i] = measure([&] { f.frame(); }, {}, 0.3);
        drew += f.framesThatDrew();
        frames += f.frames();
    }
    out << "animation frame with 5,000 shapes drawn: " << ms(frame[1]) << "; with 50: " << ms(frame[0])
        << "; ratio " << QString::number(frame[1] / frame[0], 'f', 3) << " (goal <= 1.2, and under 1 ms; "
        << drew << " of " << frames << " frames drew)\n";
    // The children write to the same stdout directly, so text still held in this stream would
    // appear after theirs.
    out.flush();

    // The player on real lessons, the sample's long one, then the heavy one, each in a process of
    // its own, so that its peak memory is its own.
    QList<PlayerMeasures::Lesson> lessons{sampleLong()};
    PlayerMeasures::Lesson heavy;
    QString error;
    // A missing heavy lesson does not stop the run: the error is printed, the sample lesson is
    // still measured, and ok stays false so that the exit status is 1.
    bool ok = heavyLesson(&heavy, &error);
    if (ok)
        lessons << heavy;
    else
        printError(error);
    for (const PlayerMeasures::Lesson &l : lessons) {
        QStringList childArgs{QStringLiteral("bench"),   l.document, QStringLiteral("--key"), l.key,
                              QStringLiteral("--audio"), l.audio};
        for (const QString &m : l.movies)
            childArgs << QStringLiteral("--movie") << m;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), childArgs);
        // The wait has no time limit, and a child that could not start makes it return false. ok
        // stands last on purpose: placed first, an earlier failure would skip the wait, and the
        // QProcess destructor would kill the running child.
        ok = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit &&
             child.exitCode() == 0 && ok;
    }
    return sink < 0 || !ok ? 1 : 0;
}
