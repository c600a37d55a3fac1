#pragma once

#include "screens/deeplinksource.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class QLocalServer;
class QLocalSocket;

// Share links opened by the system: the link a start of the app was given, and the links of later
// starts, which hand them to the instance that runs (one instance per installation, over a local
// socket) and end. The question id of the latest link stays pending until the main controller has
// acted on it.
//
// main() makes one, after the application object and before the window:
//     DeepLink deepLink;
//     if (deepLink.init(DeepLink::instanceName(InstallFolder::path()),
//                       QCoreApplication::arguments().mid(1)) == DeepLink::Start::HandedOver)
//         return 0; // the running instance opens the link
//     ... Main::setDeepLinkSource(&deepLink) ...
class DeepLink : public DeepLinkSource
{
    Q_OBJECT
public:
    enum class Start {
        Primary,    // this process runs the app; later starts hand their links to it
        HandedOver, // another instance runs and has been given the arguments: end this one
        Alone,      // this process runs the app, but later starts cannot reach it
    };
    Q_ENUM(Start)

    // A hand-over message larger than this is no link: it is dropped unread.
    static constexpr qint64 MAX_MESSAGE_BYTES = 64 * 1024;
    // A later start that connects but sends no complete message in this time is cut off.
    static constexpr int MESSAGE_TIMEOUT_MS = 5000;

    explicit DeepLink(QObject *parent = nullptr);
    ~DeepLink() override;

    // The local socket of one installation, in the user's runtime folder: two builds for two
    // publishers keep apart, and only the user can connect.
    static QString instanceName(const QString &installDir);

    // Either hands the arguments to the instance that listens on name, or becomes that instance
    // and takes the arguments as its launch event.
    Start init(const QString &name, const QStringList &arguments);

    // The platform's invoke event: the arguments the app was started or brought back with. The
    // first one, when it is a share link, becomes the pending link and opened() is raised.
    void invoke(const QStringList &arguments);

    // The question id of a share link: the text after the first "id=", up to the next "id=" or the
    // end, without its first ":/"; nothing for a text without "/share" or without "id=".
    static std::optional<QString> idFromLink(const QString &link);

    // The pending link's question id, or nothing.
    std::optional<QString> data() const { return m_data; }

    bool hasPending() const override { return m_data.has_value(); }
    QString pendingId() const override { return m_data.value_or(QString()); }
    void clearPending() override { m_data.reset(); }

    bool isListening() const;
    QString serverName() const;

    // A later start's side of the hand-over: sends the arguments to the instance on name. False
    // when no instance answers; true once one has answered, even if the message did not get through.
    static bool handOver(const QString &name, const QStringList &arguments, int timeoutMs = 2000);

Q_SIGNALS:
    // A later start handed its arguments over: the window should come to the front.
    void activationRequested();

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    bool listen(const QString &name);

    std::optional<QString> m_data;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QByteArray> m_incoming;
};
