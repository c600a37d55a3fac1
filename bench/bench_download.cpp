// Memory while a 100 MB file downloads into the storage folder: the streaming downloader against a
// baseline that holds the whole body before writing it, both in one run against qor-content-server.
// Then the same file with three connections dropped at random points: the resuming downloader
// against one that starts over after each drop, in bytes the server sent and in memory.
#include "ratioreporter.h"

#include "download/qordownloader.h"
#include "download/streamtofile.h"
#include "store/filemanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <random>

namespace {

// 104,857,600 bytes, a whole number of the 1 MiB blocks it is written in. Each benchmark compares
// its result with this size to tell a complete download from a broken one.
constexpr qint64 FILE_SIZE = 100 * 1024 * 1024;

// Counts the resident pages, the second field, as 4096 bytes each; 0 when the file cannot be read.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}

// The server and the two temporary folders it works with. The destructor stops the server first,
// and only then do the members go and the folders with them.
struct Setup
{
    QTemporaryDir content;
    QTemporaryDir storage;
    QProcess server;
    // Always the big file's address, except for a moment inside warmUp.
    QString address;
    QString host; // "http://127.0.0.1:PORT/"

    // Prepares the content on disk, starts the server and learns its address. Returns false at the
    // first step that fails, and the benchmarks must not run then.
    bool start()
    {
        // Moves the user's data folder into the temporary storage. It has to come before
        // FileManager is asked for its folder below, and before the server starts, which inherits
        // the environment.
        qputenv("XDG_DATA_HOME", storage.path().toUtf8());
        QDir(content.path()).mkpath(QStringLiteral("data"));
        QDir(content.path()).mkpath(QStringLiteral("files"));
        QFile sources(QDir(content.path()).filePath(QStringLiteral("data/sources.json")));
        QFile contents(QDir(content.path()).filePath(QStringLiteral("data/contents.json")));
        if (!sources.open(QIODevice::WriteOnly) || !contents.open(QIODevice::WriteOnly))
            return false;
        sources.write(R"({"-1": []})");
        contents.write("{}");
        sources.close();
        contents.close();
        QFile big(QDir(content.path()).filePath(QStringLiteral("files/big.bin")));
        if (!big.open(QIODevice::WriteOnly))
            return false;
        // Written 100 times for the big file and once for the small one, which makes the small
        // file 1 MiB.
        const QByteArray block(1024 * 1024, 'q');
        for (qint64 i = 0; i < FILE_SIZE / block.size(); ++i)
            big.write(block);
        big.close();
        QFile small(QDir(content.path()).filePath(QStringLiteral("files/small.bin")));
        if (!small.open(QIODevice::WriteOnly))
            return false;
        small.write(block);
        small.close();
        // The downloads go into this subfolder, and opening a QFile for writing does not create
        // missing folders.
        QDir().mkpath(QDir(FileManager::privateStorage()).filePath(QStringLiteral("qor")));
        const QString exe = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../bin/qor-content-server"));
        // Port 0 leaves the choice of a free port to the system, so the address must be read from
        // the server's output. The log folder is where bytesServed looks later.
        server.start(exe, {QStringLiteral("--content"), content.path(), QStringLiteral("--port"),
                           QStringLiteral("0"), QStringLiteral("--log-dir"),
                           QDir(storage.path()).filePath(QStringLiteral("log"))});
        if (!server.waitForStarted(10000))
            return false;
        // Output can arrive in pieces, so it is collected until a line is complete. Each wait
        // lasts at most 10 s; if nothing more comes, the check of the prefix decides.
        QByteArray line;
        while (!line.contains('\n') && server.waitForReadyRead(10000))
            line += server.readAllStandardOutput();
        line = line.left(line.indexOf('\n'));
        const QByteArray prefix = "listening on ";
        if (!line.startsWith(prefix))
            return false;
        // What follows the prefix must end in a slash, since paths are simply appended to it.
        host = QString::fromUtf8(line.mid(prefix.size()).trimmed());
        address = host + QStringLiteral("files/big.bin");
        return true;
    }
    ~Setup()
    {
        // Kills without asking and waits for the process to be gone, so that it no longer uses the
        // folders when they are deleted.
        server.kill();
        server.waitForFinished(3000);
    }
};

// Benchmark functions receive nothing but their State, so the server is reached through this
// pointer. It points at a local of main and is set before the benchmarks run.
Setup *setup = nullptr;

// Samples the resident size every few milliseconds while loop runs.
qint64 peakWhile(QEventLoop &loop)
{
    // Also read once before and once after the loop, so that a transfer shorter than the first
    // tick still gives a figure.
    qint64 peak = residentBytes();
    QTimer sampler;
    // The timer runs in the same event loop as the download, so samples fall between handlers;
    // memory taken and given back within one handler is not seen.
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentBytes()); });
    sampler.start(2);
    loop.exec();
    return std::max(peak, residentBytes());
}

// One small request first, so that the idle figure includes the network stack's own start-up
// (its thread, its connection) and only the transfer is measured.
void warmUp(QNetworkAccessManager &network)
{
    // replace changes the shared address itself, which is why the next statement puts it back;
    // every benchmark expects the big file there.
    QNetworkReply *reply = network.get(QNetworkRequest(
        QUrl(setup->address.replace(QStringLiteral("big.bin"), QStringLiteral("small.bin")))));
    setup->address.replace(QStringLiteral("small.bin"), QStringLiteral("big.bin"));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
}

void BM_StreamingDownload(benchmark::State &state)
{
    QNetworkAccessManager network;
    warmUp(network);
    for (auto _ : state) {
        // Taken after the warm-up and before the downloader exists, so the downloader's own memory
        // counts as part of the transfer.
        const qint64 idle = residentBytes();
        QORDownloader download(&network, setup->address, QStringLiteral("qor/big.bin"));
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&download, &QORDownloader::complete, &loop, [&] {
            ok = true;
            loop.quit();
        });
        // An error only ends the loop and leaves ok false, which the check below reports.
        QObject::connect(&download, &QORDownloader::ioError, &loop, &QEventLoop::quit);
        download.startDownload();
        const qint64 peak = peakWhile(loop);
        // Asks for both the signal and the size on disk, so that a truncated file cannot pass as a
        // good result.
        if (!ok ||
            QFileInfo(QDir(FileManager::privateStorage()).filePath(QStringLiteral("qor/big.bin"))).size() !=
                FILE_SIZE)
            state.SkipWithError("download failed");
        state.counters["above_idle_MB"] = double(peak - idle) / (1024 * 1024);
    }
}

// A control request to the server, waited for.
bool control(QNetworkAccessManager &network, const QString &pathAndQuery)
{
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(setup->host + pathAndQuery)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // NoError also rules out HTTP error answers, which Qt reports as errors of the reply.
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return ok;
}

// The body bytes the server has sent for the big file so far, by its own log.
qint64 bytesServed()
{
    // The log grows over the whole run, so callers take the difference of two readings. The result
    // is -1 when the log cannot be opened.
    QFile log(QDir(setup->storage.path()).filePath(QStringLiteral("log/requests.jsonl")));
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    qint64 sum = 0;
    for (const QByteArray &line : log.readAll().split('\n')) {
        // One JSON object per line; the empty piece after the last newline gives an empty object
        // and fails the path test.
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(QStringLiteral("path")).toString() == QLatin1String("/files/big.bin"))
            sum += qint64(o.value(QStringLiteral("bytes")).toDouble());
    }
    return sum;
}

// Three distinct cut points between 5 % and 95 %, from a seed that is printed.
QString randomPoints()
{
    // Drawn once per process, while the generator below starts afresh from it on each call. The
    // resumed and the restarting benchmark therefore get the same three cut points, without which
    // their ratio would compare different work.
    static const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // In tenths of a per cent, so 50 is 5 % and 950 is 95 %.
    std::uniform_int_distribution<int> pick(50, 950);
    QList<int> points;
    while (points.size() < 3) {
        const int p = pick(random);
        // A point drawn twice is drawn again, as three different ones are needed.
        if (!points.contains(p))
            points.append(p);
    }
    std::sort(points.begin(), points.end());
    std::printf("cut points (seed %u): %.1f %% %.1f %% %.1f %%\n", seed, points[0] / 10.0, points[1] / 10.0,
                points[2] / 10.0);
    // Draws of 125, 437 and 901 give "12.5,43.7,90.1".
    return QStringLiteral("%1,%2,%3").arg(points[0] / 10.0).arg(points[1] / 10.0).arg(points[2] / 10.0);
}

bool dropThreeTimes(QNetworkAccessManager &network)
{
    return control(network,
                   QStringLiteral("__control/fault?target=/files/big.bin&kind=cut&at=") + randomPoints());
}

// Three drops, resumed: each try asks for the rest. More tries than drops, and no pause: the
// figures are bytes and memory, not the policy's waits.
void BM_ResumedDownload(benchmark::State &state)
{
    QNetworkAccessManager network;
    warmUp(network);
    for (auto _ : state) {
        if (!dropThreeTimes(network))
            state.SkipWithError("no fault switch");
        // Read after the drops are set up and before the download starts, so that only this
        // download's bytes are in the difference.
        const qint64 servedBefore = bytesServed();
        const qint64 idle = residentBytes();
        QORDownloader download(&network, setup->address, QStringLiteral("qor/big-resumed.bin"));
        DownloadPolicy policy;
        policy.pausesMs = {0, 0, 0, 0};
        download.setPolicy(policy);
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&download, &QORDownloader::complete, &loop, [&] {
            ok = true;
            loop.quit();
        });
        QObject::connect(&download, &QORDownloader::ioError, &loop, &QEventLoop::quit);
        download.startDownload();
        // Covers all tries together, as the downloader signals only the end of the whole download
        // here.
        const qint64 peak = peakWhile(loop);
        const qint64 served = bytesServed() - servedBefore;
        if (!ok ||
            QFileInfo(QDir(FileManager::privateStorage()).filePath(QStringLiteral("qor/big-resumed.bin")))
                    .size() != FILE_SIZE)
            state.SkipWithError("download failed");
        state.counters["above_idle_MB"] = double(peak - idle) / (1024 * 1024);
        // 1 means that each byte of the file was sent once; anything above is data fetched again.
        state.counters["fetched_x"] = double(served) / double(FILE_SIZE);
        state.counters["tries"] = download.tries();
        // Removes cuts that were not used up, which would otherwise hit the next benchmark.
        control(network, QStringLiteral("__control/clear"));
    }
}

// Baseline of the same work: the same three drops, each try starting over from the first byte.
void BM_RestartingDownload(benchmark::State &state)
{
    QNetworkAccessManager network;
    warmUp(network);
    for (auto _ : state) {
        if (!dropThreeTimes(network))
            state.SkipWithError("no fault switch");
        const qint64 servedBefore = bytesServed();
        const qint64 idle = residentBytes();
        const QString target =
            QDir(FileManager::privateStorage()).filePath(QStringLiteral("qor/big-restarted.bin"));
        bool ok = false;
        qint64 peak = idle;
        // Three drops need a fourth try to get through; the fifth is a spare.
        for (int tries = 0; tries < 5 && !ok; ++tries) {
            StreamToFile stream(&network);
            QEventLoop loop;
            QObject::connect(&stream, &StreamToFile::finished, &loop, [&](bool done) {
                ok = done;
                loop.quit();
            });
            stream.start(QUrl(setup->address), target, StreamToFile::Cache::Bypass);
            // Keeps the highest figure of all tries, each of which runs its own event loop.
            peak = std::max(peak, peakWhile(loop));
        }
        const qint64 served = bytesServed() - servedBefore;
        if (!ok || QFileInfo(target).size() != FILE_SIZE)
            state.SkipWithError("download failed");
        state.counters["above_idle_MB"] = double(peak - idle) / (1024 * 1024);
        // With drops at 10, 40 and 80 % of the file, starting over sends 0.1 + 0.4 + 0.8 + 1 = 2.3
        // times its size.
        state.counters["fetched_x"] = double(served) / double(FILE_SIZE);
        control(network, QStringLiteral("__control/clear"));
    }
}

// Baseline: the body is collected whole in memory and written at the end.
void BM_BufferedDownload(benchmark::State &state)
{
    QNetworkAccessManager network;
    warmUp(network);
    for (auto _ : state) {
        const qint64 idle = residentBytes();
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(setup->address)));
        QByteArray body;
        QEventLoop loop;
        // Empties the reply as data comes in, so the growth measured is that of body.
        QObject::connect(reply, &QIODevice::readyRead, [&] { body += reply->readAll(); });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The peak is taken before the file is written; the writing adds to the time but not to
        // the memory figure.
        const qint64 peak = peakWhile(loop);
        // Picks up whatever was still unread when the reply finished.
        body += reply->readAll();
        QFile out(QDir(FileManager::privateStorage()).filePath(QStringLiteral("qor/big-buffered.bin")));
        if (out.open(QIODevice::WriteOnly))
            out.write(body);
        if (body.size() != FILE_SIZE)
            state.SkipWithError("download failed");
        reply->deleteLater();
        state.counters["above_idle_MB"] = double(peak - idle) / (1024 * 1024);
    }
}

} // namespace

// Real time is used because the thread mostly waits for data, which processor time would not show.
// Iterations(1) and UseRealTime also put "/iterations:1/real_time" into the name, and
// MemoryReporter looks the results up by that full name; a change here must be made there as well.
BENCHMARK(BM_StreamingDownload)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BufferedDownload)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResumedDownload)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestartingDownload)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the memory figures as a ratio; the time ratio comes from the reporter.
class MemoryReporter : public RatioReporter
{
public:
    using RatioReporter::RatioReporter;
    // Collects the counters under the benchmark's full name before passing the runs on. Runs
    // without a counter are skipped, so the buffered and the streaming download have no entry in
    // m_fetched.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const auto it = run.counters.find("above_idle_MB");
            if (it != run.counters.end())
                m_memory[run.benchmark_name()] = it->second.value;
            const auto fetched = run.counters.find("fetched_x");
            if (fetched != run.counters.end())
                m_fetched[run.benchmark_name()] = fetched->second.value;
        }
        RatioReporter::ReportRuns(runs);
    }
    // Called after the last benchmark, when both sides of each ratio are known.
    void Finalize() override
    {
        RatioReporter::Finalize();
        // A name that did not run, for instance because of a filter on the command line, is
        // created here with the value 0. The tests for values above 0 then leave out the line
        // instead of dividing by zero.
        const double streaming = m_memory["BM_StreamingDownload/iterations:1/real_time"];
        const double buffered = m_memory["BM_BufferedDownload/iterations:1/real_time"];
        if (buffered > 0)
            std::printf("memory above idle: streaming %.1f MB, buffered %.1f MB, ratio %.3f (goal: streaming "
                        "<= 10 MB)\n",
                        streaming, buffered, streaming / buffered);
        const double resumed = m_fetched["BM_ResumedDownload/iterations:1/real_time"];
        const double restarted = m_fetched["BM_RestartingDownload/iterations:1/real_time"];
        const double resumedMemory = m_memory["BM_ResumedDownload/iterations:1/real_time"];
        // The streaming run may be missing even when these two are present; its ratio is then
        // printed as 0.
        if (resumed > 0 && restarted > 0)
            std::printf(
                "three drops: fetched %.4f x the file resumed, %.4f x starting over, ratio %.3f (goal: "
                "resumed <= 1.05 x); memory above idle resumed %.1f MB, ratio %.3f to the streaming "
                "run without drops (goal: <= 10 MB)\n",
                resumed, restarted, resumed / restarted, resumedMemory,
                streaming > 0 ? resumedMemory / streaming : 0.0);
    }

private:
    std::map<std::string, double> m_memory;
    std::map<std::string, double> m_fetched;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared after the application object, which start() needs to find the server's executable,
    // and so destroyed before it.
    Setup s;
    if (!s.start()) {
        std::fprintf(stderr, "could not start qor-content-server\n");
        return 1;
    }
    setup = &s;
    // Takes the library's own options out of the arguments; it must come before the benchmarks are
    // run.
    benchmark::Initialize(&argc, argv);
    // Each pair names a benchmark and then its baseline, spelled exactly as the library builds the
    // names from the registrations above.
    MemoryReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_StreamingDownload/iterations:1/real_time", "BM_BufferedDownload/iterations:1/real_time"},
        {"BM_ResumedDownload/iterations:1/real_time", "BM_RestartingDownload/iterations:1/real_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
