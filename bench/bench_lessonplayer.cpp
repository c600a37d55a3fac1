// The player measures of qor-lesson bench on the sample's long lesson and the heavy lesson (see
// playermeasures.h); every figure with its ratio to a baseline of the same run.
#include "config/logger.h"
#include "playermeasures.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTextStream>

// Measures lessons in two roles: started plainly, it launches itself once per lesson and counts
// the failures; started with --lesson and a number, it measures that one and reports by exit code.
// Both roles build the lesson list by the same steps, so a number means the same lesson in parent
// and child.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    Logger::setSink([](const QString &) {});
    QTextStream out(stdout);
    const QString samples =
        QStringLiteral(QOR_SOURCE_DIR "/tools/content-server/sample-content/files/lessons/");
    QList<PlayerMeasures::Lesson> lessons{{QStringLiteral("uzun"),
                                           samples + QStringLiteral("uzun.xml"),
                                           QStringLiteral("13|29|K|M"),
                                           samples + QStringLiteral("uzun.mp3"),
                                           {}}};
    // A variable that is set but empty still counts as set, and QDir then means the current
    // directory.
    const QDir heavy(qEnvironmentVariableIsSet("QOR_HEAVY_LESSON")
                         ? qEnvironmentVariable("QOR_HEAVY_LESSON")
                         : QStringLiteral(QOR_BUILD_DIR "/heavy-lesson"));
    QFile manifest(heavy.filePath(QStringLiteral("heavy.json")));
    if (manifest.open(QIODevice::ReadOnly)) {
        const QJsonObject o = QJsonDocument::fromJson(manifest.readAll()).object();
        PlayerMeasures::Lesson l{QStringLiteral("heavy"),
                                 heavy.filePath(o.value(QStringLiteral("document")).toString()),
                                 o.value(QStringLiteral("key")).toString(),
                                 heavy.filePath(o.value(QStringLiteral("audio")).toString()),
                                 {}};
        for (const QJsonValue &m : o.value(QStringLiteral("movies")).toArray())
            l.movies << heavy.filePath(m.toString());
        lessons << l;
    } else {
        // A missing manifest is not a failure: the list keeps its first lesson and the exit code
        // is unaffected.
        QTextStream(stderr) << "no heavy lesson in " << heavy.absolutePath()
                            << ": run scripts/make-heavy-lesson\n";
    }
    // Each lesson in a process of its own, so that its peak memory is its own: this program again,
    // with the lesson's number.
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--lesson")) {
        // Text that is no number becomes 0, the first lesson; an index outside the list yields a
        // default-constructed Lesson.
        const PlayerMeasures::Lesson &l = lessons.value(args.at(2).toInt());
        QString error;
        if (PlayerMeasures::run(l, out, &error))
            return 0;
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    int failures = 0;
    for (int i = 0; i < lessons.size(); ++i) {
        QProcess child;
        // The child writes straight to this program's stdout and stderr, so nothing has to be read
        // back here.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--lesson"), QString::number(i)});
        // Waits without a time limit, since -1 disables it. A child that cannot start or exits
        // non-zero adds one, so one failure out of two lessons returns 1.
        failures += !child.waitForFinished(-1) || child.exitCode() != 0;
    }
    return failures;
}
