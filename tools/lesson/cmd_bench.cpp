#include "commands.h"
#include "lessonworkloads.h"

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
    while (total < minSeconds || times.size() < 5) {
        if (prepare)
            prepare();
        const double t0 = cpuSeconds();
        call();
        const double dt = cpuSeconds() - t0;
        times.push_back(dt);
        total += dt;
    }
    std::nth_element(times.begin(), times.begin() + qsizetype(times.size() / 2), times.end());
    return times[times.size() / 2];
}

QString ms(double seconds)
{
    return QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', 3);
}

} // namespace

// bench: the drawn-lesson benchmarks, each figure with its ratio to its baseline.
int runBench(const QStringList &args)
{
    QTextStream out(stdout);
    if (!args.isEmpty()) {
        QTextStream(stderr) << "usage: qor-lesson bench\n";
        return 2;
    }
    const QString xml = LessonWorkloads::lessonXml(5000);
    int sink = 0;
    const double parse = measure([&] { sink += LessonWorkloads::parse(xml); });
    const double bare = measure([&] { sink += LessonWorkloads::bareXmlPass(xml); });
    out << "parse of a 5,000-action document: " << ms(parse) << "; bare QXmlStreamReader pass: " << ms(bare)
        << "; ratio " << QString::number(parse / bare, 'f', 3) << " (goal <= 2)\n";
    out.flush();

    LessonWorkloads::Seek seek(5000);
    const double seekEnd = measure([&] { seek.seekTo(seek.end()); }, [&] { seek.seekTo(0); });
    seek.seekTo(seek.end());
    const double naive = measure([&] { seek.naiveStroke(); });
    out << "seek to the end of a 5,000-action lesson at 1920x1080: " << ms(seekEnd)
        << "; QPainter stroking the " << seek.shapeCount() << " finished paths: " << ms(naive) << "; ratio "
        << QString::number(seekEnd / naive, 'f', 3)
        << " (goal <= 0.1); the first seek after playback: " << ms(seek.firstSeekSeconds()) << ", ratio "
        << QString::number(seek.firstSeekSeconds() / naive, 'f', 3) << "\n";
    out.flush();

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
    return sink < 0 ? 1 : 0;
}
