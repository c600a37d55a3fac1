#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One named object of the app's local persistent store ("soDeviceID", "fcm", "_soCode"): a few
// keys with JSON values in one file of the app's data folder. Every change is written to disk at
// once, atomically, so a crash never leaves a half-written store; each read sees the file as it
// stands, so two instances of the same name never disagree.
class LocalStore
{
public:
    // folder: where the store's file lies; empty for the app's data folder (QStandardPaths).
    explicit LocalStore(const QString &name, const QString &folder = QString());

    QString name() const { return m_name; }
    QString filePath() const { return m_path; }

    QJsonValue value(const QString &key) const;
    QString text(const QString &key) const; // the value if it is a text, else empty
    bool contains(const QString &key) const;

    // False when the file could not be written; the store then keeps its former content.
    bool setValue(const QString &key, const QJsonValue &value);
    bool remove(const QString &key);

    QJsonObject all() const;

    static QString defaultFolder();

private:
    bool write(const QJsonObject &content);

    QString m_name;
    QString m_path;
};
