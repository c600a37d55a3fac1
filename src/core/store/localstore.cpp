/*
 * Keeps a small JSON object in one file and goes to the disk for every access, holding no copy in
 * memory. Reads go through all(); setValue() and remove() read the whole object, change one key
 * and hand it to write(), which replaces the file.
 */
#include "localstore.h"

#include "config/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// Store names become file names: keep them to a safe alphabet.
QString fileNameFor(const QString &name)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    QString safe = name;
    // Each other character becomes one underscore: "my store" gives "my_store.json", and a slash
    // cannot name a subfolder.
    safe.replace(unsafe, QStringLiteral("_"));
    if (safe.isEmpty())
        safe = QStringLiteral("_");
    return safe + QStringLiteral(".json");
}
} // namespace

LocalStore::LocalStore(const QString &name, const QString &folder)
    : m_name(name)
{
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    m_path = QDir(dir).filePath(fileNameFor(name));
}

QString LocalStore::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("stores"));
}

QJsonObject LocalStore::all() const
{
    QFile file(m_path);
    // A missing file reads as an empty object, the state before the first write.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A damaged file reads as empty; it is replaced at the next write.
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonValue LocalStore::value(const QString &key) const
{
    return all().value(key);
}

QString LocalStore::text(const QString &key) const
{
    const QJsonValue v = value(key);
    // Nothing is converted: the number 5 gives a null QString, just as a missing key does.
    return v.isString() ? v.toString() : QString();
}

bool LocalStore::contains(const QString &key) const
{
    return all().contains(key);
}

bool LocalStore::setValue(const QString &key, const QJsonValue &value)
{
    QJsonObject content = all();
    content.insert(key, value);
    return write(content);
}

bool LocalStore::remove(const QString &key)
{
    QJsonObject content = all();
    // Removing an absent key succeeds without touching the file.
    if (!content.contains(key))
        return true;
    content.remove(key);
    return write(content);
}

bool LocalStore::write(const QJsonObject &content)
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        Logger::log("LocalStore", m_name, "cannot create folder");
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        Logger::log("LocalStore", m_name, "cannot write");
        return false;
    }
    file.write(QJsonDocument(content).toJson(QJsonDocument::Compact));
    // QSaveFile writes to a temporary file, and commit() renames it over the old one. It also
    // reports an earlier failed write, so the result of write() needs no check of its own.
    if (!file.commit()) {
        Logger::log("LocalStore", m_name, "cannot write");
        return false;
    }
    return true;
}
