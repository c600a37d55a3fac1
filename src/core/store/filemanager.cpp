/*
 * Maps relative names into one private storage folder and deletes what lies there. Both deletions
 * pass their name through resolve() first, and an empty path from it means that nothing is
 * deleted. Files go on the calling thread, folders on a pool thread.
 */
#include "store/filemanager.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {
QString &storageOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString FileManager::privateStorage()
{
    if (!storageOverride().isEmpty())
        return storageOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void FileManager::setPrivateStorage(const QString &folder)
{
    storageOverride() = folder;
}

QString FileManager::resolve(const QString &name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.contains(QChar(u'\0')))
        return {};
    // Compared segment by segment: "a/../b" is refused, while "a..b" passes as an ordinary name.
    const QStringList parts = QDir::fromNativeSeparators(name).split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return {};
    }
    return QDir(privateStorage()).filePath(name);
}

void FileManager::deleteFile(const QString &name)
{
    const QString path = resolve(name);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // isFile() follows links and is false for one whose target is gone, hence the second test.
    if (info.isFile() || info.isSymLink())
        QFile::remove(path);
}

void FileManager::deleteDirectoryAsync(const QString &folder, std::function<void()> callback)
{
    const QString path = resolve(folder);
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        if (callback)
            callback();
        return;
    }
    auto *watcher = new QFutureWatcher<bool>();
    // Connected before setFuture(), so a quick removal is still reported. The calling thread needs
    // a running event loop to receive it.
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, watcher,
                     [watcher, callback = std::move(callback)]() {
                         watcher->deleteLater();
                         if (callback)
                             callback();
                     });
    watcher->setFuture(QtConcurrent::run([path]() { return QDir(path).removeRecursively(); }));
}
