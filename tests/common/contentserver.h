#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// Runs build/bin/qor-content-server for one test: on a free port of 127.0.0.1, on a content folder
// (the sample content unless told otherwise), writing its received log to a temporary folder.
// The constructor returns once the server has printed its first line (or failed: see
// isRunning()); the destructor stops it.
//
//   ContentServer server;
//   QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
//   QUrl list(server.actionUrl("source_list") + "&id=-1");
//   server.setFault("content_list", ContentServer::Garbage);
//   QTRY_COMPARE(server.received("views").size(), 1);
class ContentServer
{
public:
    enum Fault {
        NoFault, // removes the target's fault
        Garbage, // the body "{", no JSON
        Drop,    // the connection closes after the reply's headers, without a byte of the body
        Delay,   // the normal reply after delayMs
        Short,   // the full Content-Length announced, half the body sent, then the connection closes
        Cut,     // files: the body up to the first cut point inside the reply, then the connection closes
        Stall,   // files: the body up to the first cut point inside the reply (else half), then silence
        Change,  // files: the file's bytes and validators change before the request is answered
    };

    explicit ContentServer(const QString &contentDir = sampleContentDir(),
                           const QStringList &extraArguments = {});
    ~ContentServer();
    ContentServer(const ContentServer &) = delete;
    ContentServer &operator=(const ContentServer &) = delete;

    bool isRunning() const;
    QString errorString() const { return m_error; }

    quint16 port() const { return m_port; }
    QString host() const;        // "http://127.0.0.1:PORT", what "{HOST}" became
    QUrl baseUrl() const;        // "http://127.0.0.1:PORT/"
    QString serviceBase() const; // host() + "/mobile_solved/mobile_watch.php?ver=3"
    // The address the app builds for an action: serviceBase() + "&os=OS&s=SCALE&action=ACTION",
    // or "...&log" for the view log ("log").
    QString actionUrl(const QString &action, const QString &os = QString(), int scale = 1) const;
    QUrl fileUrl(const QString &relativePath) const; // host() + "/files/" + relativePath
    QString contentDir() const { return m_contentDir; }

    // The received log: requests, comments, fcm (push tokens), views (view logs), updates
    // (update checks); each file holds one JSON object a line.
    QString logDir() const { return m_logDir.path(); }
    QString logFile(const QString &name) const;
    QList<QJsonObject> received(const QString &name) const;

    // Fault switches at run time. target: an action ("content_list", "log"), a path prefix
    // ("/files/lessons/") or "*". times: how many requests it applies to, -1 for all.
    bool setFault(const QString &target, Fault kind, int delayMs = 0, int times = -1);
    // Cut and Stall at points given as percentages of the whole file (30: 30 % of its bytes in).
    bool setFault(const QString &target, Fault kind, const QList<double> &points, int delayMs = 0,
                  int times = -1);
    // Answers an action with this body instead of the catalogue's ("{HOST}" is replaced).
    bool setReply(const QString &action, const QByteArray &body);
    bool restoreReply(const QString &action);
    // Removes every fault and replaced reply.
    bool clearFaults();

    static QString sampleContentDir();
    static QString executable();

private:
    bool control(const QString &command, const QList<QPair<QString, QString>> &items);

    QString m_contentDir;
    QTemporaryDir m_logDir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
