#pragma once

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

// A private installation (publisher.json with overrides, the sample textures) and private storage
// and store folders, for one composition of the app.
class AppFixture
{
public:
    explicit AppFixture(const QJsonObject &overrides = {});

    bool isValid() const { return m_valid; }
    QString installDir() const { return m_root.filePath(QStringLiteral("install")); }
    QString storageDir() const { return m_root.filePath(QStringLiteral("storage")); }
    QString storeFolder() const { return m_root.filePath(QStringLiteral("stores")); }
    // Writes the catalogue code into the store "_soCode" as the code screen would.
    bool storeCode(const QString &code) const;

private:
    QTemporaryDir m_root;
    bool m_valid = false;
};
