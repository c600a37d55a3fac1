/*
 * Runs the surroundings of a screen test: a content server over the fixture folder, an offline
 * database and the publisher settings. start() must succeed first, because the other methods use
 * the server and database it creates. Database calls answer through callbacks, which rows() and
 * insertRow() turn into plain return values by running the event loop until the answer arrives.
 * The request helpers read back what the server recorded, so a test can check what was sent.
 */
#include "screenenv.h"

#include "config/server.h"
#include "store/filemanager.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

bool ScreenEnv::start(QString *error)
{
    server = std::make_unique<ContentServer>(content.dir());
    if (!server->isRunning()) {
        *error = server->errorString();
        return false;
    }
    QDir().mkpath(QDir(FileManager::privateStorage()).filePath(QStringLiteral("qor")));
    db = std::make_unique<QORDatabase>(FileManager::privateStorage());
    db->initialize();
    // The spy must exist before connectDB(), or a signal emitted during that call would be missed.
    QSignalSpy ready(db.get(), &QORDatabase::complete);
    db->connectDB();
    if (!ready.wait(10000)) {
        *error = QStringLiteral("the offline database did not open");
        return false;
    }
    // Comes after the server is running, since the settings take their BASE address from it.
    configure(true);
    return true;
}

void ScreenEnv::configure(bool downloads, const QString &codeMode)
{
    // Starting from the defaults keeps settings of an earlier call from carrying over.
    Server::resetDefaults();
    const QJsonObject config{
        {QStringLiteral("STATUS_QR"), false},
        {QStringLiteral("STATUS_QR_APP"), false},
        {QStringLiteral("STATUS_CODE_APP"), codeMode},
        {QStringLiteral("STATUS_SHARE"), false},
        {QStringLiteral("STATUS_DOWNLOAD"), downloads},
        {QStringLiteral("STATUS_PUSH"), false},
        {QStringLiteral("STATUS_COMMENT"), false},
        {QStringLiteral("STATUS_CLOSE_BUTTON"), false},
        {QStringLiteral("SECOND_PLUMORA_APP_PREFIX"), QStringLiteral("none")},
        {QStringLiteral("SECOND_PLUMORA_APP_BUNDLE"), QStringLiteral("none")},
        {QStringLiteral("SECOND_PLUMORA_APP_BUTTON"), QStringLiteral("none")},
        {QStringLiteral("COLOR"), QStringLiteral("0x2E7D9A")},
        {QStringLiteral("APP"), QStringLiteral("com.mavikus.cozum")},
        {QStringLiteral("PUBLISHER"), QStringLiteral("Mavikuş Yayınları")},
        {QStringLiteral("SHARE_PREFIX"), QStringLiteral("mavikus")},
        {QStringLiteral("BASE"), server->serviceBase()},
    };
    Server::setPublisher(config, QString(), QStringLiteral("1"));
}

ScreenServices ScreenEnv::services()
{
    ScreenServices s;
    s.network = &network;
    s.db = db.get();
    // The lambdas read the members at each call, so a test can change online, code or freeSpace
    // after handing out the services. They capture this, so the env must outlive them.
    s.connected = [this] { return online; };
    s.catalogueCode = [this] { return code; };
    s.freeSpace = [this] { return freeSpace; };
    return s;
}

QString ScreenEnv::qorPath(const QString &name) const
{
    return QDir(FileManager::privateStorage()).filePath(QStringLiteral("qor/") + name);
}

bool ScreenEnv::stored(const QString &name) const
{
    return QFile::exists(qorPath(name));
}

QVariantList ScreenEnv::rows()
{
    QVariantList out;
    bool done = false;
    db->select_data(db.get(), [&](const QORDatabase::Result &r) {
        out = r.list();
        done = true;
    });
    // Waiting processes events, which lets the callback run; after 5 seconds the result is an
    // empty list, the same as for an empty table.
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        return {};
    return out;
}

bool ScreenEnv::insertRow(const QJsonObject &question, const QJsonArray &treePath)
{
    bool done = false;
    bool ok = false;
    db->insert_data(question, treePath, db.get(), [&](const QORDatabase::Result &r) {
        ok = !r.failed();
        done = true;
    });
    // False means either that no answer came within 5 seconds or that the insert failed.
    return QTest::qWaitFor([&] { return done; }, 5000) && ok;
}

QList<QJsonObject> ScreenEnv::requests(const QString &action) const
{
    QList<QJsonObject> out;
    for (const QJsonObject &r : server->received(QStringLiteral("requests"))) {
        if (r.value(QStringLiteral("action")).toString() == action)
            out.append(r);
    }
    return out;
}

QString ScreenEnv::queryItem(const QJsonObject &request, const QString &name)
{
    for (const QJsonValue &item : request.value(QStringLiteral("query")).toArray()) {
        const QJsonArray pair = item.toArray();
        // The first pair with this name wins; a missing name and an empty value both give an empty
        // string.
        if (pair.at(0).toString() == name)
            return pair.at(1).toString();
    }
    return QString();
}

QJsonArray ScreenEnv::queryData(const QJsonObject &request)
{
    for (const QJsonValue &item : request.value(QStringLiteral("query")).toArray()) {
        const QJsonArray pair = item.toArray();
        // JSON text sent as the query may be split at an equals sign, so the halves are joined
        // again: the pair [{"a":"x and y"}] becomes [{"a":"x=y"}]. With an empty second half, the
        // first is used alone. The first text that parses as an array is returned.
        const QString text = pair.at(1).toString().isEmpty()
                                 ? pair.at(0).toString()
                                 : pair.at(0).toString() + QLatin1Char('=') + pair.at(1).toString();
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (doc.isArray())
            return doc.array();
    }
    return {};
}
