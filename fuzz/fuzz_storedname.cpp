// libFuzzer target for the stored-name rule, a property: every name it accepts is a plain file
// directly inside its folder (the storage folder and the image cache), never a resource or another
// place, and the web-address rule lets through only http and https.
#include "controls/imageloaderwithcache.h"
#include "fuzzapp.h"
#include "net/webaddress.h"
#include "store/storedname.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

static QString g_folder;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzApp(argc, argv);
    g_folder = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/qor-fuzz-names/qor"));
    return 0;
}

static void fail(const char *what, const QString &address)
{
    std::fprintf(stderr, "%s: %s\n", what, address.toUtf8().toPercentEncoding().constData());
    std::abort();
}

static void checkInside(const QString &folder, const QString &path, const QString &name,
                        const QString &address)
{
    const QFileInfo info(path);
    if (path.startsWith(QLatin1Char(':')) || !info.isAbsolute() || info.absolutePath() != folder ||
        info.fileName() != name)
        fail("name outside its folder", address);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Addresses come as UTF-8 text; odd bytes become replacement characters, as in a reply.
    const QString address = QString::fromUtf8(fuzzBytes(data, size));
    const QString name = storedFileName(address);
    if (!name.isNull()) {
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            name.contains(QChar(0)) || name == QLatin1String(".") || name == QLatin1String(".."))
            fail("accepted a name that is no file name", address);
        checkInside(g_folder, QDir(g_folder).filePath(name), name, address);
        const QString cache = QDir::cleanPath(ImageLoaderWithCache::cacheFolder());
        checkInside(cache, ImageLoaderWithCache::cacheFile(address), name, address);
    } else if (!ImageLoaderWithCache::cacheFile(address).isEmpty()) {
        fail("the cache took a refused name", address);
    }
    const QUrl web = WebAddress::from(address);
    if (!web.isEmpty() && web.scheme() != QLatin1String("http") && web.scheme() != QLatin1String("https"))
        fail("a web address of another scheme", address);
    return 0;
}
