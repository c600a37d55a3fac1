/*
 * Checks what the server sends for files: whole bodies, byte ranges, conditional ranges, refused
 * paths and links, and the addresses and QR images of the sample content. One server serves nearly
 * all tests, which compare its replies with the same files read from disk under m_files; the link
 * test builds a folder and a server of its own. Requests go through fetch(), or through get() and
 * rawExchange() where the target must reach the server exactly as written. The address test
 * follows the server's own answers, from the source tree to the contents of its leaves, and then
 * fetches what they name.
 */
#include "contentserver.h"
#include "httpclient.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QTest>

#include <ZXing/ReadBarcode.h>

namespace {
// An unreadable file and an empty one both give an empty array, so a caller has to rule that out
// before comparing: an empty reply would otherwise match a file that is not there.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives 0 when the data does not begin with a status line, for instance when nothing came back. No
// expected status is 0, so the comparison fails.
int statusOf(const QByteArray &raw)
{
    // "HTTP/1.1 404 Not Found\r\n..."
    return raw.startsWith("HTTP/1.1 ") ? raw.mid(9, 3).toInt() : 0;
}

// The target goes into the request line unchanged, percent sequences and dots included.
// "Connection: close" asks the server to end the connection after this one reply.
QByteArray get(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// Every text of a JSON value that starts with prefix, with the size the record expects of it
// (cover_filesize, image_size) or -1.
void collectAddresses(const QJsonValue &v, const QString &prefix, QHash<QString, qint64> *out)
{
    // Arrays and objects are walked down to any depth. An address is picked up where it is the
    // value of a key, since the key decides which size applies to it.
    if (v.isArray()) {
        for (const QJsonValue &e : v.toArray())
            collectAddresses(e, prefix, out);
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!it.value().isString()) {
                collectAddresses(it.value(), prefix, out);
                continue;
            }
            // The movie list of a drawn lesson holds several addresses.
            for (const QString &a : it.value().toString().split(QLatin1Char(','))) {
                if (!a.startsWith(prefix))
                    continue;
                // -1 means that no size is checked, also when the size field is absent. A "url"
                // takes image_size only in a record without "image": {"url": U, "image": I,
                // "image_size": 500} gives I 500 and U -1, but without "image" U gets 500.
                qint64 expected = -1;
                if (it.key() == QLatin1String("cover"))
                    expected = o.value(QStringLiteral("cover_filesize")).toInteger(-1);
                else if (it.key() == QLatin1String("image") ||
                         (it.key() == QLatin1String("url") && o.contains(QStringLiteral("image_size")) &&
                          !o.contains(QStringLiteral("image"))))
                    expected = o.value(QStringLiteral("image_size")).toInteger(-1);
                // An address found in several records is kept once, with the size from the record
                // visited last.
                out->insert(a, expected);
            }
        }
    }
}
} // namespace

class TestServedFiles : public QObject
{
    Q_OBJECT

    ContentServer *m_server = nullptr;
    // The folder on disk behind /files/. It is set once the server is running, as the server names
    // its content folder.
    QString m_files;

private Q_SLOTS:
    void initTestCase()
    {
        m_server = new ContentServer;
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_files = QDir(m_server->contentDir()).filePath(QStringLiteral("files"));
    }
    void cleanupTestCase() { delete m_server; }

    void wholeFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("cover") << "kapaklar/11.png" << QByteArray("image/png");
        QTest::newRow("video") << "videolar/soru-5.webm" << QByteArray("video/webm");
        QTest::newRow("page") << "sayfalar/cozum-7.html" << QByteArray("text/html");
        QTest::newRow("movie") << "hareketli/soru-8.swf" << QByteArray("application/vnd.adobe.flash.movie");
    }
    void wholeFile()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, type);
        const QByteArray disk = readFile(QDir(m_files).filePath(path));
        // Without this a file that cannot be read would be compared as an empty one.
        QVERIFY(!disk.isEmpty());
        const Fetched f = fetch(m_server->fileUrl(path));
        QCOMPARE(f.status, 200);
        QCOMPARE(f.header("Content-Length"), QByteArray::number(disk.size()));
        QCOMPARE(f.header("Accept-Ranges"), QByteArray("bytes"));
        QCOMPARE(f.header("Content-Type"), type);
        QVERIFY(f.body == disk);

        // HEAD must announce the same length as GET and yet send no body.
        const Fetched head = fetch(m_server->fileUrl(path), {}, "HEAD");
        QCOMPARE(head.status, 200);
        QCOMPARE(head.header("Content-Length"), QByteArray::number(disk.size()));
        QVERIFY(head.body.isEmpty());
    }

    // A negative first counts back from the end of the file, as the size is not known when the
    // rows are built; ranges() turns it into a position.
    void ranges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("first"); // -1 with 416: nothing served
        QTest::addColumn<qint64>("last");  // -1: the file's last byte
        QTest::newRow("first bytes") << QByteArray("bytes=0-9") << 206 << qint64(0) << qint64(9);
        // This row needs a file of at least 2000 bytes, as the reply must reach byte 1999.
        QTest::newRow("middle") << QByteArray("bytes=1000-1999") << 206 << qint64(1000) << qint64(1999);
        QTest::newRow("open end") << QByteArray("bytes=100-") << 206 << qint64(100) << qint64(-1);
        QTest::newRow("suffix") << QByteArray("bytes=-16") << 206 << qint64(-16) << qint64(-1);
        // The end is cut back to the last byte, and the reply is still a partial one.
        QTest::newRow("end beyond the file")
            << QByteArray("bytes=5-999999999") << 206 << qint64(5) << qint64(-1);
        QTest::newRow("start beyond the file")
            << QByteArray("bytes=999999999-") << 416 << qint64(-1) << qint64(-1);
        // A suffix of no bytes asks for nothing that could be sent, hence 416 and not an empty
        // 206.
        QTest::newRow("empty suffix") << QByteArray("bytes=-0") << 416 << qint64(-1) << qint64(-1);
        // From here on the header is one the server does not act on, so the reply is the same as
        // without it: status 200 and the whole file.
        QTest::newRow("reversed: whole file") << QByteArray("bytes=10-5") << 200 << qint64(0) << qint64(-1);
        QTest::newRow("several ranges: whole file")
            << QByteArray("bytes=0-1,5-6") << 200 << qint64(0) << qint64(-1);
        QTest::newRow("other unit: whole file") << QByteArray("items=0-1") << 200 << qint64(0) << qint64(-1);
        QTest::newRow("garbage: whole file") << QByteArray("bytes=a-b") << 200 << qint64(0) << qint64(-1);
    }
    void ranges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        const QString path = QStringLiteral("videolar/soru-5.webm");
        const QByteArray disk = readFile(QDir(m_files).filePath(path));
        const qint64 size = disk.size();
        const Fetched f = fetch(m_server->fileUrl(path), {{"Range", range}});
        QCOMPARE(f.status, status);
        if (status == 416) {
            // A 416 reply names the file's size, so the client can ask again within it. The row
            // has no first and last to compare, hence the early return.
            QCOMPARE(f.header("Content-Range"), "bytes */" + QByteArray::number(size));
            return;
        }
        // In a file of 5000 bytes "bytes=-16" has first -16 and last -1, which become 4984 and
        // 4999.
        if (first < 0)
            first += size;
        if (last < 0)
            last = size - 1;
        // Both ends are included, so the length is last - first + 1: 4999 - 4984 + 1 = 16.
        QCOMPARE(f.header("Content-Length"), QByteArray::number(last - first + 1));
        QVERIFY(f.body == disk.mid(first, last - first + 1));
        if (status == 206)
            QCOMPARE(f.header("Content-Range"), "bytes " + QByteArray::number(first) + '-' +
                                                    QByteArray::number(last) + '/' +
                                                    QByteArray::number(size));
    }

    // Validators: an ETag and Last-Modified on every file reply; a range with If-Range is served only
    // while the file is the version named (the ETag compared strongly, the date exactly).
    void ifRange_data()
    {
        // The file's validators are known only once the server has sent them, so the rows hold the
        // words "etag" and "date", which ifRange() replaces.
        QTest::addColumn<QByteArray>("ifRange"); // "etag" and "date": the file's own validators
        QTest::addColumn<int>("status");
        QTest::newRow("its ETag") << QByteArray("etag") << 206;
        QTest::newRow("its date") << QByteArray("date") << 206;
        QTest::newRow("another ETag") << QByteArray("\"1-2\"") << 200;
        // Becomes W/ followed by the file's own tag. A weak tag never matches in a strong
        // comparison, so the whole file is sent although the tag is the same.
        QTest::newRow("weak ETag") << QByteArray("W/etag") << 200;
        QTest::newRow("another date") << QByteArray("Thu, 01 Jan 1970 00:00:00 GMT") << 200;
    }
    void ifRange()
    {
        QFETCH(QByteArray, ifRange);
        QFETCH(int, status);
        const QString path = QStringLiteral("videolar/soru-5.webm");
        const QByteArray disk = readFile(QDir(m_files).filePath(path));
        const Fetched plain = fetch(m_server->fileUrl(path));
        const QByteArray etag = plain.header("ETag");
        const QByteArray date = plain.header("Last-Modified");
        // A tag is quoted text; more than two characters means that something stands between the
        // quotes.
        QVERIFY(etag.startsWith('"') && etag.endsWith('"') && etag.size() > 2);
        // The C locale reads the English day and month names whatever the language of the machine.
        QVERIFY(QLocale::c()
                    .toDateTime(QString::fromLatin1(date), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                    .isValid());
        ifRange.replace("etag", etag).replace("date", date);
        const Fetched f = fetch(m_server->fileUrl(path), {{"Range", "bytes=10-"}, {"If-Range", ifRange}});
        QCOMPARE(f.status, status);
        // A match sends the part from byte 10 on; a mismatch drops the range and sends everything,
        // so a client never joins pieces of two versions.
        QVERIFY(f.body == (status == 206 ? disk.mid(10) : disk));
        // The tag comes with both outcomes, so a client whose version was outdated learns the
        // current one.
        QCOMPARE(f.header("ETag"), etag);
    }

    void missing_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("no such file") << QByteArray("/files/kapaklar/yok.png");
        QTest::newRow("a folder") << QByteArray("/files/kapaklar");
        QTest::newRow("the root") << QByteArray("/files/");
        // The data folder lies beside files/ in the content folder, and its files have no address
        // of their own.
        QTest::newRow("outside files/") << QByteArray("/data/sources.json");
    }
    void missing()
    {
        QFETCH(QByteArray, target);
        QCOMPARE(statusOf(rawExchange(m_server->port(), get(target))), 404);
    }

    // Targets that a browser would normalise: sent raw, as a hostile client would.
    void traversalIsRefused_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("dot dot") << QByteArray("/files/../data/sources.json");
        QTest::newRow("deep dot dot") << QByteArray("/files/kapaklar/../../data/sources.json");
        QTest::newRow("encoded dots") << QByteArray("/files/%2e%2e/data/sources.json");
        // The slashes appear only after decoding, so a check of the undecoded path would see one
        // odd file name here.
        QTest::newRow("encoded slash") << QByteArray("/files/kapaklar/..%2f..%2fdata%2fsources.json");
        QTest::newRow("backslash") << QByteArray("/files/..%5cdata%5csources.json");
        QTest::newRow("absolute after files/") << QByteArray("/files//etc/passwd");
        QTest::newRow("encoded absolute") << QByteArray("/files/%2Fetc%2Fpasswd");
        // Code that takes the path as a C string would stop at the NUL and serve 11.png, a file
        // that exists.
        QTest::newRow("NUL") << QByteArray("/files/kapaklar/11.png%00.txt");
        // This would lead to an existing file inside the folder. It is refused all the same: a dot
        // segment is not tidied up but answered with 404.
        QTest::newRow("single dot") << QByteArray("/files/./kapaklar/11.png");
    }
    void traversalIsRefused()
    {
        QFETCH(QByteArray, target);
        const QByteArray raw = rawExchange(m_server->port(), get(target));
        QCOMPARE(statusOf(raw), 404);
        QVERIFY(!raw.contains("LGS"));
        // An entry of /etc/passwd begins with "root:", so this catches a reply that has the right
        // status but carries the file anyway.
        QVERIFY(!raw.contains("root:"));
    }

    void linksOutOfTheFolderAreRefused()
    {
        // The tree is made here so that its links can point where the test needs them. It is
        // declared before the server and therefore removed after the server has stopped.
        QTemporaryDir content;
        const QDir root(content.path());
        QVERIFY(root.mkpath(QStringLiteral("data")) && root.mkpath(QStringLiteral("files/ic")));
        for (const char *name : {"data/sources.json", "data/contents.json"}) {
            QFile f(root.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{}");
        }
        QFile ok(root.filePath(QStringLiteral("files/ic/tamam.txt")));
        QVERIFY(ok.open(QIODevice::WriteOnly));
        ok.write("tamam");
        // Writes the buffered text to disk; the server would otherwise find an empty file.
        ok.close();
        // Three links with different ends: "veri" leads to a folder inside the content but outside
        // files/, "makine" leaves the content altogether, and "kisayol" stays within files/. What
        // counts is where a link ends, not that it is one.
        QVERIFY(
            QFile::link(root.filePath(QStringLiteral("data")), root.filePath(QStringLiteral("files/veri"))));
        QVERIFY(QFile::link(QStringLiteral("/etc/hostname"), root.filePath(QStringLiteral("files/makine"))));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("files/ic/tamam.txt")),
                            root.filePath(QStringLiteral("files/kisayol"))));

        const ContentServer server(content.path());
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        QCOMPARE(fetch(server.fileUrl(QStringLiteral("ic/tamam.txt"))).body, QByteArray("tamam"));
        QCOMPARE(fetch(server.fileUrl(QStringLiteral("kisayol"))).body,
                 QByteArray("tamam")); // a link inside stays usable
        // Here the link is a folder in the middle of the path and the file at its end is an
        // ordinary one, so looking at the last part alone would not be enough.
        QCOMPARE(fetch(server.fileUrl(QStringLiteral("veri/sources.json"))).status, 404);
        QCOMPARE(fetch(server.fileUrl(QStringLiteral("makine"))).status, 404);
    }

    // Every address that the sample's answers hold is served, with the size the record gives.
    void everyAddressOfTheSampleResolves()
    {
        QHash<QString, qint64> addresses;
        // The closing slash ends the port number: without it an address on port 8080 would also
        // match a server on port 80.
        const QString prefix = m_server->host() + QLatin1Char('/');
        // Ids still to be opened, beginning with the root, "-1". Each reply adds its inner nodes
        // here and its end nodes to leaves. Ids already taken are not remembered, so the loop
        // relies on the sources forming a tree.
        QStringList levels{QStringLiteral("-1")};
        QSet<QString> leaves;
        while (!levels.isEmpty()) {
            const QString id = levels.takeFirst();
            const QJsonObject reply =
                fetch(m_server->actionUrl(QStringLiteral("source_list")) +
                      QStringLiteral("&code=MAVI2026&id=") + QString::fromLatin1(QUrl::toPercentEncoding(id)))
                    .json()
                    .object();
            collectAddresses(reply, prefix, &addresses);
            for (const QJsonValue &v : reply.value(QStringLiteral("sources")).toArray()) {
                const QJsonObject node = v.toObject();
                const QJsonValue nid = node.value(QStringLiteral("id"));
                // Ids come as numbers or as text; both are brought to text so that they can go
                // into an address and into one set.
                const QString text = nid.isDouble() ? QString::number(nid.toInteger()) : nid.toString();
                // The flag is the text "true", not a JSON boolean.
                if (node.value(QStringLiteral("parent")).toString() == QLatin1String("true"))
                    levels.append(text);
                else
                    leaves.insert(text);
            }
        }
        // Guards against an empty walk: with no leaves the loop below would pass without checking
        // anything.
        QVERIFY(leaves.size() >= 10);
        for (const QString &leaf : leaves) {
            const QJsonObject reply =
                fetch(m_server->actionUrl(QStringLiteral("content_list")) + QStringLiteral("&id=") + leaf)
                    .json()
                    .object();
            // A leaf may answer with contents or with a "hata" field; a reply with neither fails
            // and names the leaf.
            QVERIFY2(reply.contains(QStringLiteral("contents")) || reply.contains(QStringLiteral("hata")),
                     qPrintable(leaf));
            collectAddresses(reply, prefix, &addresses);
        }
        // These replies lie outside the source tree but hold addresses too, as do those for the
        // codes below.
        for (const char *action : {"check_ads", "banner"})
            collectAddresses(fetch(m_server->actionUrl(QLatin1String(action))).json().object(), prefix,
                             &addresses);
        for (const char *code : {"MVK-WEB", "MVK-SERI", "MVK-CIFT"})
            collectAddresses(fetch(m_server->actionUrl(QStringLiteral("qr_read")) + QStringLiteral("&qr=") +
                                   QLatin1String(code))
                                 .json()
                                 .object(),
                             prefix, &addresses);

        // The drawn lessons are made by the lesson tool; checked once they are there.
        const bool lessonsThere =
            QFileInfo::exists(QDir(m_files).filePath(QStringLiteral("lessons/kisa.xml")));
        int checked = 0;
        for (auto it = addresses.begin(); it != addresses.end(); ++it) {
            // Lesson addresses are left out, and not counted, while the lesson tool has not made
            // its files.
            if (!lessonsThere && it.key().contains(QLatin1String("/files/lessons/")))
                continue;
            const Fetched f = fetch(it.key());
            QVERIFY2(f.status == 200, qPrintable(it.key()));
            // The size is compared only where a record gave one; the other addresses just have to
            // answer 200.
            if (it.value() >= 0)
                QVERIFY2(f.body.size() == it.value(), qPrintable(it.key()));
            ++checked;
        }
        // Keeps the test from passing because hardly any addresses were collected.
        QVERIFY(checked >= 30);
    }

    // Each QR code image of the sample decodes to the code its file is named after; the lookup
    // knows every code but the one made for the unknown outcome.
    void qrImagesHoldTheirCodes()
    {
        const QDir dir(QDir(m_files).filePath(QStringLiteral("karekodlar")));
        const QStringList images = dir.entryList({QStringLiteral("*.png")});
        QCOMPARE(images.size(), 6);
        // Asks for a code that does not exist to learn the server's wording for it, so the test
        // does not repeat that text.
        const QString unknown =
            fetch(m_server->actionUrl(QStringLiteral("qr_read")) + QStringLiteral("&qr=YOK-BOYLE-KOD"))
                .json()
                .object()
                .value(QStringLiteral("error"))
                .toString();
        for (const QString &name : images) {
            // One byte per pixel is what the Lum format below expects. An image that could not be
            // loaded stays null through the conversion and is caught on the next line.
            const QImage image = QImage(dir.filePath(name)).convertToFormat(QImage::Format_Grayscale8);
            QVERIFY2(!image.isNull(), qPrintable(name));
            // The row length is passed because QImage pads each row to a multiple of four bytes: a
            // row of 29 pixels takes 32. The view only points at the pixels, so image has to
            // outlive the call.
            const ZXing::Result result =
                ZXing::ReadBarcode(ZXing::ImageView(image.constBits(), image.width(), image.height(),
                                                    ZXing::ImageFormat::Lum, int(image.bytesPerLine())),
                                   ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
            QVERIFY2(result.isValid(), qPrintable(name));
            const QString code = QString::fromStdString(result.text());
            // MVK-WEB, for example, has to be in mvk-web.png.
            QCOMPARE(code.toLower() + QStringLiteral(".png"), name);
            const QJsonObject reply =
                fetch(m_server->actionUrl(QStringLiteral("qr_read")) + QStringLiteral("&qr=") + code)
                    .json()
                    .object();
            // Compares two yes-or-no answers, so it works both ways: MVK-YOK must give the
            // unknown-code text, and every other code must not, though it may give another error.
            QCOMPARE(reply.value(QStringLiteral("error")).toString() == unknown,
                     code == QLatin1String("MVK-YOK"));
        }
    }
};

QTEST_GUILESS_MAIN(TestServedFiles)
#include "tst_servedfiles.moc"
