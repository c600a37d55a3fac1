// qor-content-server: the publisher's content service for the demo and the tests. Serves a
// content folder (data/*.json for the service's answers, files/ for lessons, images and movies)
// on 127.0.0.1.
#include "catalogue.h"
#include "faultswitches.h"
#include "httplistener.h"
#include "receivedlog.h"
#include "requestrouter.h"
#include "serviceactions.h"
#include "staticfiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>

// Sets everything up in order of need and then runs the event loop; a bad option, folder or port
// ends the program with exit code 1 before that.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qor-content-server"));

    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Content service of the QOR app, on 127.0.0.1."));
    args.addHelpOption();
    const QCommandLineOption content(QStringLiteral("content"), QStringLiteral("The content folder."),
                                     QStringLiteral("dir"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port; 0 picks a free one."),
                                  QStringLiteral("n"), QStringLiteral("18480"));
    const QCommandLineOption logDir(QStringLiteral("log-dir"),
                                    QStringLiteral("Folder of the received-log files."),
                                    QStringLiteral("dir"));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("A fault from the start: TARGET=KIND[:MS[:TIMES]], KIND one of none, "
                       "garbage, drop, delay, short. Repeatable."),
        QStringLiteral("fault"));
    args.addOptions({content, port, logDir, fault});
    // process() handles --help and unknown options itself and ends the program there, so the code
    // below sees known options only.
    args.process(app);

    auto die = [](const QString &message) {
        std::fprintf(stderr, "qor-content-server: %s\n", qPrintable(message));
        return 1;
    };
    if (!args.isSet(content))
        return die(QStringLiteral("--content DIR is required"));
    const QString contentDir = QDir(args.value(content)).absolutePath();
    if (!QDir(contentDir).exists())
        return die(QStringLiteral("no content folder %1").arg(contentDir));
    bool portOk = false;
    const uint portNumber = args.value(port).toUInt(&portOk);
    // The range check matters for the later cast to quint16: 65536 would wrap to 0, which asks for
    // a free port.
    if (!portOk || portNumber > 65535)
        return die(QStringLiteral("--port wants a number from 0 to 65535"));

    FaultSwitches faults;
    for (const QString &text : args.values(fault)) {
        FaultRule rule;
        QString error;
        if (!FaultRule::parse(text, &rule, &error))
            return die(error);
        faults.set(rule);
    }

    HttpListener listener;
    // The port is opened before the catalogue loads, since with port 0 its number is known only
    // now and it becomes part of the host that load() puts into the texts. Clients that connect
    // early wait until app.exec() runs, when the handler is set.
    if (!listener.listen(quint16(portNumber)))
        return die(
            QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(portNumber).arg(listener.errorString()));
    const QString host = QStringLiteral("http://127.0.0.1:%1").arg(listener.port());

    Catalogue catalogue;
    QString error;
    if (!catalogue.load(contentDir, host, &error))
        return die(error);
    // Without --log-dir the log goes to a "received" folder under the local data location, which
    // Qt derives from the application name set at the top.
    const QString logFolder =
        args.isSet(logDir) ? args.value(logDir)
                           : QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                                 .filePath(QStringLiteral("received"));
    const ReceivedLog log(logFolder);
    if (!log.isWritable())
        return die(QStringLiteral("cannot write the log folder %1").arg(log.folder()));
    const StaticFiles files(QDir(contentDir).filePath(QStringLiteral("files")));
    const ServiceActions actions(catalogue, log);
    RequestRouter router(actions, files, log, faults, host);
    // The handler holds only a reference to router, which works because router is a local of main
    // and lives until exec() returns.
    listener.setHandler([&router](HttpConnection *c, const HttpRequest &r) { router.handle(c, r); });

    std::printf("listening on %s/\n", qPrintable(host));
    std::printf("received log in %s\n", qPrintable(log.folder()));
    // Output to a pipe is buffered in blocks, so without the flush a program that started the
    // server would not see the chosen port.
    std::fflush(stdout);
    return app.exec();
}
