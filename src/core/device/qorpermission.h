#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class PermissionsExtension;

// The storage-write permission. Only Android below API level 20 asks the user; everywhere else the
// check is granted at once. Every check ends in exactly one granted() or refused().
class QORPermission : public QObject
{
    Q_OBJECT
public:
    static inline const QString WRITE_EXTERNAL_STORAGE =
        QStringLiteral("android.permission.WRITE_EXTERNAL_STORAGE");

    struct Platform
    {
        QString os;       // "android", "ios" or empty
        int apiLevel = 0; // Android's system API level
    };

    QORPermission(PermissionsExtension *extension, Platform platform, QObject *parent = nullptr);

    void checkPermission(const QString &permission);
    QString permission() const { return m_permission; }
    bool isWaiting() const { return m_waiting; }

Q_SIGNALS:
    void granted();
    void refused();

private:
    void onAuthorisationChanged(const QString &status);
    void grant();
    void refuse();
    void unsubscribe();

    QPointer<PermissionsExtension> m_extension;
    Platform m_platform;
    QString m_permission;
    QMetaObject::Connection m_subscription;
    bool m_waiting = false;
};
