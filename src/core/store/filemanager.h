#pragma once

#include <QString>
#include <functional>

// Deletes files and folders of the app's private storage. Names are relative to that folder; a
// name that is absolute or climbs out of it ("..") is refused and deletes nothing.
class FileManager
{
public:
    // The app's private storage folder: QStandardPaths::AppDataLocation (so XDG_DATA_HOME moves
    // it) unless the composition root named another one.
    static QString privateStorage();
    static void setPrivateStorage(const QString &folder);
    // The absolute path of a relative name, or a null QString when the name is refused.
    static QString resolve(const QString &name);

    // Deletes the file if it exists; nothing happens for a missing file or a folder.
    static void deleteFile(const QString &name);
    // Deletes the folder with its contents on a worker thread and calls back on the calling thread
    // once it is gone; a missing folder calls back at once.
    static void deleteDirectoryAsync(const QString &folder, std::function<void()> callback);
};
