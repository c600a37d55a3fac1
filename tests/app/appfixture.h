#pragma once

#include <memory>

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

class ContentServer;

// A temporary installation folder with the sample publisher.json (its values overridden as given)
// and the textures, plus storage and store folders. Without a "BASE" of its own the fixture
// starts a content server of its own on the sample content, so no suite depends on a service
// that happens to listen on the sample publisher's port.
class AppFixture
{
public:
    explicit AppFixture(const QJsonObject &overrides = {});
    ~AppFixture();

    bool isValid() const { return m_valid; }
    QString installDir() const { return m_root.filePath(QStringLiteral("install")); }
    QString storageDir() const { return m_root.filePath(QStringLiteral("storage")); }
    QString storeFolder() const { return m_root.filePath(QStringLiteral("stores")); }
    // Writes the catalogue code into the store "_soCode" as the code screen would.
    bool storeCode(const QString &code) const;

private:
    std::unique_ptr<ContentServer> m_server;
    QTemporaryDir m_root;
    bool m_valid = false;
};
