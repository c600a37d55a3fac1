#pragma once

#include <QString>
#include <QUrl>

// The installation folder: publisher.json, textures/ and the launch images. It is the folder of
// the executable, or the folder named by QOR_INSTALL_DIR when that is set (a developer setting that
// lets tests and checks point the app at a publisher of their own).
class InstallFolder
{
public:
    static QString path();
    static QString filePath(const QString &relative);

    // The configuration file as a local address, for QORJSON to read.
    static QUrl publisherFile();
};
