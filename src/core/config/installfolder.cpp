/*
 * Resolves installation paths afresh on each call, without caching the environment variable.
 */
#include "installfolder.h"

#include <QCoreApplication>
#include <QDir>

QString InstallFolder::path()
{
    const QString fromEnv = qEnvironmentVariable("QOR_INSTALL_DIR");
    // Unset and empty count alike; a relative value is resolved against the working directory.
    if (!fromEnv.isEmpty())
        return QDir(fromEnv).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString InstallFolder::filePath(const QString &relative)
{
    return QDir(path()).filePath(relative);
}

QUrl InstallFolder::publisherFile()
{
    return QUrl::fromLocalFile(filePath(QStringLiteral("publisher.json")));
}
