// Seeds for the core fuzz targets, made from the project's own sample content, test fixtures and
// writers. usage: fuzz-core-seeds TARGET DIR SOURCE_ROOT   (TARGET: lesson, replies, mp3, image,
// storedname)
#include "gifwriter.h"
#include "lesson/lessondocument.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace {
// main must set this before any seed function runs, because save builds its paths from it.
QString g_out;
// Counts files that could be opened for writing; main turns zero into a failing exit code.
int g_count = 0;

// An existing file of the same name is overwritten. A file that cannot be opened is skipped
// without stopping the rest.
void save(const QString &name, const QByteArray &bytes)
{
    QFile f(QDir(g_out).filePath(name));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes);
        ++g_count;
    }
}

// An unreadable file and an empty one look the same to the caller: both give an empty array.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void lessonSeeds(const QString &root)
{
    // The lesson target passes this same key to fromTransport, so these seeds get past
    // descrambling there.
    const QString key = QStringLiteral("13|29|K|M");
    const QDir lessons(root + QStringLiteral("/tools/content-server/sample-content/files/lessons"));
    for (const QString &file : lessons.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        const QByteArray transport = read(lessons.filePath(file));
        if (transport.size() > 60000)
            continue; // the long lesson is left out: seeds stay small
        // The lesson target consumes the first byte as its mode. 'T' is 84, an even value, and so
        // selects descrambling.
        save(file + QStringLiteral(".transport"), QByteArray(1, 'T') + transport);
        if (const auto xml = base64ToString(QString::fromUtf8(transport), key))
            save(file + QStringLiteral(".xml"), QByteArray(1, 'X') + xml->toUtf8());
    }
}

void replySeeds(const QString &root)
{
    // Each sample reply of the content server, as the service sends it for one id.
    const QDir data(root + QStringLiteral("/tools/content-server/sample-content/data"));
    for (const QString &file : data.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        const QByteArray bytes = read(data.filePath(file));
        save(file, bytes);
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        // A file whose top level is not an object still serves as a seed in its whole form, saved
        // just above.
        if (!doc.isObject())
            continue;
        const QJsonObject byId = doc.object();
        int n = 0;
        // At most eight entries per file are taken, to keep the corpus small. The counter goes
        // into the name, as in x.json-0.json, so entries do not overwrite each other.
        for (auto it = byId.begin(); it != byId.end() && n < 8; ++it, ++n) {
            const QJsonValue v = it.value();
            // QJsonDocument holds only an object or an array at its top, so an entry of another
            // kind is saved as an empty seed.
            save(QStringLiteral("%1-%2.json").arg(file).arg(n),
                 v.isObject()  ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
                 : v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                               : QByteArray());
        }
    }
    // Hand-written replies with types that do not match their neighbours: null for a list, a
    // number beside an object, and a value close to the largest double.
    save(QStringLiteral("odd-1.json"), "{\"hata\": 12, \"sources\": null}");
    save(QStringLiteral("odd-2.json"),
         "{\"contents\": [{\"id\": \"3\", \"status\": true, \"buttons\": [1, {}]}]}");
    save(QStringLiteral("odd-3.json"), "[\"12\", 13, null, {}, 1e308]");
}

void mp3Seeds(const QString &root)
{
    const QDir audio(root + QStringLiteral("/tests/data/audio"));
    for (const QString &file : audio.entryList({QStringLiteral("*.mp3")}, QDir::Files)) {
        const QByteArray bytes = read(audio.filePath(file));
        if (bytes.size() > 100000)
            continue;
        save(file, bytes);
        // A file of 5000 bytes gives two seeds, the whole and a cut one that ends early; one of
        // 3000 bytes or fewer gives only the whole.
        if (bytes.size() > 3000)
            save(file + QStringLiteral(".head"), bytes.left(3000)); // a few frames, the tag first
    }
}

// The result of the save is not looked at: where Qt has no writer for the format, the array comes
// back empty.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void imageSeeds(const QString &root)
{
    QImage picture(24, 16, QImage::Format_ARGB32);
    picture.fill(QColor(200, 30, 30, 160));
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the picture is encoded.
    QPainter(&picture).fillRect(4, 4, 8, 8, Qt::blue);
    save(QStringLiteral("still.png"), encoded(picture, "PNG"));
    // JPEG has no alpha channel, so the half-transparent picture is converted to an opaque format
    // first.
    save(QStringLiteral("still.jpg"), encoded(picture.convertToFormat(QImage::Format_RGB32), "JPEG"));
    save(QStringLiteral("still.webp"), encoded(picture, "WEBP"));
    save(QStringLiteral("still.bmp"), encoded(picture, "BMP"));
    GifWriter blink(QSize(12, 8));
    blink.addFrame(QRect(0, 0, 12, 8), 0);
    blink.addFrame(QRect(2, 2, 6, 4), 1, 5);
    blink.setLoops(2);
    save(QStringLiteral("blink.gif"), blink.finish());
    // Frames only 16 pixels wide on a screen of 2117 exercise the case where the canvas is far
    // larger than what each frame covers.
    GifWriter wide(QSize(2117, 64));
    for (int i = 0; i < 4; ++i)
        wide.addFrame(QRect(0, 0, 16, 64), -1);
    save(QStringLiteral("wide-screen.gif"), wide.finish());
    for (const QString &name : {QStringLiteral("blink.gif"), QStringLiteral("blink.webp")})
        save(QStringLiteral("fixture-") + name, read(root + QStringLiteral("/tests/movie/data/") + name));
}

// Ordinary addresses are mixed with ones that climb folders, use backslashes or colons, or carry
// another scheme. No verdict is stored with them; the target checks its property on whatever the
// rule decides.
void nameSeeds()
{
    const char *addresses[] = {
        "http://h/files/lessons/kisa.xml",
        "https://h/a/b.mp3?v=2",
        "kisa.mp3",
        "http://h/files/",
        "http://h/..",
        "http://h/:x",
        ":qor",
        "http://h/c:x.xml",
        "http://h/content:x",
        "http://h/a.mp3?t=12:30",
        "http://h/..\\..\\x",
        "file:///etc/passwd",
        "qrc:/qt/qml/QOR/qml/Main.qml",
    };
    int n = 0;
    // Files are numbered because the addresses contain slashes and colons, which cannot serve in
    // file names everywhere.
    for (const char *a : addresses)
        save(QStringLiteral("name-%1").arg(n++), QByteArray(a));
}
} // namespace

int main(int argc, char **argv)
{
    // Created before the arguments are counted, since Qt takes its own options out of argc and
    // argv. Image formats come from Qt's plugins, which want an application object.
    QGuiApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString target = QString::fromLocal8Bit(argv[1]);
    g_out = QString::fromLocal8Bit(argv[2]);
    const QString root = QString::fromLocal8Bit(argv[3]);
    // QFile does not create folders, so the output folder has to exist before the first save.
    QDir().mkpath(g_out);
    if (target == QLatin1String("lesson"))
        lessonSeeds(root);
    else if (target == QLatin1String("replies"))
        replySeeds(root);
    else if (target == QLatin1String("mp3"))
        mp3Seeds(root);
    else if (target == QLatin1String("image"))
        imageSeeds(root);
    else if (target == QLatin1String("storedname"))
        nameSeeds();
    else
        return 2;
    // Exit code 1 means the target was known but nothing was written, for example with a wrong
    // source root; 2 stands for bad arguments.
    return g_count > 0 ? 0 : 1;
}
