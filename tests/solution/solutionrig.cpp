/*
 * Sets up the sample publisher against a local content server for the solution tests. The server
 * must exist before configure(), which writes its address into the configuration; the destructor
 * puts the defaults of Server back.
 */
#include "solutionrig.h"

#include "config/server.h"
#include "net/qorjson.h"
#include "net/requests.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>

SolutionRig::SolutionRig()
{
    // Comes first, so that standard paths already point to Qt's test locations when anything else
    // asks for them.
    QStandardPaths::setTestModeEnabled(true);
    server = std::make_unique<ContentServer>();
    configure();
}

SolutionRig::~SolutionRig()
{
    Server::resetDefaults();
}

bool SolutionRig::isValid(QString *error) const
{
    if (!server->isRunning()) {
        *error = server->errorString();
        return false;
    }
    return storage.isValid();
}

void SolutionRig::configure(const QJsonObject &overrides)
{
    QFile file(QDir(TestPaths::sourceDir()).filePath(QStringLiteral("install/sample/publisher.json")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    config.insert(QStringLiteral("BASE"), server->serviceBase());
    // Overrides go in last and win, even over BASE. The file is read anew on each call, so earlier
    // overrides do not linger.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        config.insert(it.key(), it.value());
    Server::setPublisher(config, QStringLiteral("android"), QStringLiteral("1"));
}

QJsonObject SolutionRig::contentList(const QString &sourceId)
{
    QJsonObject reply;
    auto *json = new QORJSON(&network, Requests::contentList(sourceId), true);
    QObject::connect(json, &QORJSON::completed, [&reply](const QJsonValue &v) { reply = v.toObject(); });
    // The loader's destruction ends the wait, at most 10 seconds. The reply stays empty if no
    // object arrived.
    QSignalSpy done(json, &QObject::destroyed);
    json->start();
    done.wait(10000);
    return reply;
}
