/*
 * Hands SwfMovie cut, damaged, oversized and contradictory movies and checks that each load either
 * works or fails with a reason. The bytes come from SwfWriter, or from small helpers that build
 * little-endian numbers, zlib data, bit fields and file headers where the writer alone cannot
 * produce the wrong value. Slots ending in _data supply the rows for the slot of the same name.
 * Many cases keep everything except one value plausible, so that the reason found in errorString()
 * belongs to the limit being tested. Edge coordinates are tested below that level, straight
 * through SwfReader and readSwfEdge.
 */
#include "movie/swfmovie.h"
#include "movie/swfpathbuilder.h"
#include "movie/swfreader.h"
#include "swfwriter.h"

// QTest::addColumn and QFETCH carry values by meta-type, and the declaration has to stand outside
// any namespace or class.
Q_DECLARE_METATYPE(SwfWriter::Compression)

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <zlib.h>

namespace {
// Low byte first: 60000 is 0xEA60 and becomes the bytes 60 EA. Taking an int lets callers pass
// values up to 65535 without a cast.
QByteArray u16(int v)
{
    return QByteArray(1, char(v & 0xff)) + QByteArray(1, char((v >> 8) & 0xff));
}

// The low half goes first, so the result is little-endian throughout. The shift on an unsigned
// value brings in zeros, which keeps 0xffffffff at four ff bytes.
QByteArray u32(quint32 v)
{
    return u16(int(v & 0xffff)) + u16(int(v >> 16));
}

QByteArray deflate(const QByteArray &data)
{
    // compressBound gives the worst-case size for the buffer. compress2 then overwrites size with
    // the length really used, and the resize below cuts the unused zeros off the end.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

// A movie using most tag kinds, to cut and damage.
QByteArray richMovie(SwfWriter::Compression c)
{
    SwfWriter w(QSizeF(80, 60), 12);
    w.setBackground(Qt::gray);
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30, 128));
    w.defineLossless(1, picture);
    // JPEG has no alpha channel, so the half-transparent picture is made opaque first.
    w.defineJpeg(2, picture.convertToFormat(QImage::Format_RGB32));
    w.defineBitmapRect(3, 1, QRectF(0, 0, 16, 16));
    w.defineRect(4, QRectF(5, 5, 30, 20), Qt::red, 2, Qt::blue);
    // Place takes a depth, then a character id. The sprite has two frames of its own and uses
    // characters 3 and 4, defined just above, so the damaged files also reach nested timelines.
    w.beginSprite(5);
    w.place(1, 4);
    w.showFrame();
    w.place(2, 3, QTransform::fromTranslate(10, 10));
    w.showFrame();
    w.endSprite();
    w.place(1, 5);
    w.place(2, 4, QTransform::fromTranslate(20, 20), 3);
    w.place(3, 3);
    w.showFrame();
    w.remove(3);
    w.stopAction();
    w.showFrame();
    return w.finish(c);
}

// Bits written most significant first, as SWF bit fields are read.
QByteArray bitField(const QVector<QPair<qint64, int>> &fields)
{
    QByteArray out;
    int count = 0;
    quint8 acc = 0;
    for (const auto &[value, n] : fields) {
        for (int i = n - 1; i >= 0; --i) {
            // Going through quint64 gives negative values their two's complement bits, of which
            // the low n are kept: -3 in 17 bits is fifteen ones followed by 01.
            acc = quint8((acc << 1) | ((quint64(value) >> i) & 1));
            if (++count == 8) {
                out.append(char(acc));
                count = 0;
                acc = 0;
            }
        }
    }
    // Left-over bits move to the high end of a last byte, with zeros below. The curve row further
    // down has 1 + 4 + 4 * 17 = 73 bits, so its tenth byte holds one bit, shifted up by 7.
    if (count)
        out.append(char(acc << (8 - count)));
    return out;
}

// Makes the eight bytes before the movie body. The length is the one declared for the whole
// uncompressed file, these eight bytes included, and need not be true.
QByteArray header(const char *sig, quint32 length)
{
    return QByteArray(sig) + char(10) + u32(length);
}
} // namespace

class TestMovieBadInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every prefix of a good file either loads or fails with a reason; none crashes.
    void truncatedAnywhere_data()
    {
        QTest::addColumn<SwfWriter::Compression>("compression");
        QTest::newRow("FWS") << SwfWriter::Compression::None;
        QTest::newRow("CWS") << SwfWriter::Compression::Zlib;
        QTest::newRow("ZWS") << SwfWriter::Compression::Lzma;
    }

    void truncatedAnywhere()
    {
        QFETCH(SwfWriter::Compression, compression);
        const QByteArray good = richMovie(compression);
        {
            // The whole file must load and draw first; otherwise the failures of its prefixes
            // would prove nothing about the cuts.
            SwfMovie movie;
            QVERIFY2(movie.load(good), qPrintable(movie.errorString()));
            movie.advance(3);
            QVERIFY(!movie.renderFrame(1).isNull());
        }
        int failed = 0;
        for (int n = 0; n < good.size(); ++n) {
            SwfMovie movie;
            if (movie.load(good.left(n))) {
                movie.advance(2);
                movie.renderFrame(0.5);
            } else {
                QVERIFY2(!movie.errorString().isEmpty(), qPrintable(QString::number(n)));
                ++failed;
            }
        }
        // Some prefixes may load, such as one that lost only its last bytes, but a loader that
        // accepted most of them would not be noticing the cuts at all.
        QVERIFY(failed > good.size() / 2);
    }

    // Flipping bytes anywhere in the tag stream must never crash or hang.
    void corruptedBytes()
    {
        // Uncompressed, so a changed byte reaches the tag parser itself rather than being caught
        // by the decompressor.
        const QByteArray good = richMovie(SwfWriter::Compression::None);
        // Starts behind the signature, version and length, which take bytes 0 to 7.
        for (int i = 8; i < good.size(); ++i) {
            // The byte is replaced, not combined with the old one. In the low byte of a tag
            // header, 0x3f sets the six length bits to 63, which announces a separate four-byte
            // length.
            for (char v : {char(0x00), char(0xff), char(0x3f)}) {
                QByteArray bad = good;
                bad[i] = v;
                SwfMovie movie;
                if (movie.load(bad)) {
                    movie.advance(3);
                    movie.renderFrame(1);
                } else {
                    QVERIFY(!movie.errorString().isEmpty());
                }
            }
        }
    }

    void refused_data()
    {
        // Each row pairs the bytes with a fragment of the expected message, so a file refused for
        // another reason fails the test.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        QTest::newRow("header only") << QByteArray("FWS\x0a", 4) << QStringLiteral("truncated");
        QTest::newRow("zlib garbage")
            << header("CWS", 1000) + QByteArray(64, '\x55') << QStringLiteral("zlib");
        QTest::newRow("lzma garbage")
            << header("ZWS", 1000) + QByteArray(64, '\x55') << QStringLiteral("LZMA");
        // The zlib data is valid and tiny, which leaves the declared length as the thing to
        // refuse.
        QTest::newRow("claims 4 GB") << header("CWS", 0xffffffffu) + deflate(QByteArray(100, '\0'))
                                     << QStringLiteral("exceeds the limit");
        {
            SwfWriter w(QSizeF(100000, 100000));
            w.showFrame();
            QTest::newRow("stage of 100000 px") << w.finish() << QStringLiteral("exceeds the limit");
        }
        {
            SwfWriter w(QSizeF(0, 0));
            w.showFrame();
            QTest::newRow("empty stage") << w.finish() << QStringLiteral("empty");
        }
        {
            SwfWriter w;
            w.beginSprite(7);
            w.place(1, 7);
            w.showFrame();
            w.endSprite();
            w.place(1, 7);
            w.showFrame();
            QTest::newRow("sprite containing itself") << w.finish() << QStringLiteral("contains itself");
        }
        {
            // Neither sprite places itself directly; the loop 7, 8, 7 shows only when the
            // placements are followed from sprite to sprite.
            SwfWriter w;
            w.beginSprite(7);
            w.place(1, 8);
            w.showFrame();
            w.endSprite();
            w.beginSprite(8);
            w.place(1, 7);
            w.showFrame();
            w.endSprite();
            w.place(1, 8);
            w.showFrame();
            QTest::newRow("two sprites containing each other")
                << w.finish() << QStringLiteral("contains itself");
        }
        {
            // Three levels of a hundred copies each: a million objects from a few kilobytes.
            SwfWriter w;
            w.defineRect(1, QRectF(0, 0, 1, 1), Qt::red);
            int child = 1;
            for (int id = 2; id <= 4; ++id) {
                w.beginSprite(id);
                for (int d = 1; d <= 100; ++d)
                    w.place(d, child);
                w.showFrame();
                w.endSprite();
                // Each sprite holds a hundred copies of the one before: 2 holds shape 1, 3 holds
                // 2, and 4 holds 3. The single placement of 4 therefore asks for 100 * 100 * 100
                // shapes plus 1 + 100 + 10000 sprites.
                child = id;
            }
            w.place(1, 4);
            w.showFrame();
            QTest::newRow("a million objects") << w.finish() << QStringLiteral("more than");
        }
        {
            // At four bytes a pixel the announced picture would need 14.4 GB, so the dimensions
            // must be refused before memory is set aside for them.
            SwfWriter w;
            // DefineBitsLossless2 of 60000 x 60000 pixels in a few bytes.
            w.rawTag(36, u16(1) + char(5) + u16(60000) + u16(60000) + deflate(QByteArray(1000, '\0')));
            w.showFrame();
            QTest::newRow("bitmap of 60000 x 60000") << w.finish() << QStringLiteral("exceeds the limit");
        }
        {
            // The first ff switches to a 16-bit count and the next two bytes make it 65535. The
            // explicit length of 4 keeps the final zero byte in the data.
            SwfWriter w;
            // A shape announcing 65535 fill styles and ending after two bytes of them.
            w.rawTag(32, u16(1) + SwfWriter::rect(QRectF(0, 0, 20, 20)) + QByteArray("\xff\xff\xff\x00", 4));
            w.showFrame();
            QTest::newRow("fill styles cut short") << w.finish() << QStringLiteral("truncated");
        }
        {
            // Two million vertical edges of one twip in 2.5 MB: each would become path elements
            // many times its size.
            QByteArray records;
            const QByteArray four = QByteArray::fromHex("c1705c1705");
            // One block is 40 bits, four records of ten bits, and ends on a byte boundary, so
            // blocks can simply be joined. 500001 blocks make 2000004 edges, four over the limit.
            for (int i = 0; i < 500001; ++i)
                records += four;
            SwfWriter w;
            w.rawTag(32, u16(1) + SwfWriter::rect(QRectF(0, 0, 20, 20)) + QByteArray("\0\0\0", 3) + records +
                             QByteArray(4, '\0'));
            w.showFrame();
            QTest::newRow("two million edges")
                << w.finish(SwfWriter::Compression::Zlib) << QStringLiteral("limit of 2000000 edges");
        }
        {
            SwfWriter w;
            // One more than the limit. Nothing lies at depth 1, yet each removal still counts as a
            // command.
            for (int i = 0; i < 500001; ++i)
                w.remove(1);
            w.showFrame();
            QTest::newRow("half a million commands")
                << w.finish(SwfWriter::Compression::Zlib) << QStringLiteral("more than 500000 commands");
        }
        {
            SwfWriter w;
            for (int i = 0; i < 70000; ++i)
                w.showFrame();
            QTest::newRow("70000 frames") << w.finish() << QStringLiteral("too many frames");
        }
        {
            SwfWriter w;
            w.showFrame();
            QByteArray bytes = w.finish();
            // A tag that says it is longer than the file.
            bytes.insert(bytes.size() - 2, u16((32 << 6) | 63) + u32(1u << 30));
            // The insertion added six bytes, so the length at offset 4 is rewritten. Without that
            // the file would also disagree with its own header, and the reason could be a
            // different one.
            bytes.replace(4, 4, u32(quint32(bytes.size())));
            QTest::newRow("tag past the end") << bytes << QStringLiteral("past the end");
        }
        {
            SwfWriter w;
            // The data opens with a JPEG signature but cannot be decoded. The expected "bitmap 1"
            // names the character id written in front of it.
            w.rawTag(21, u16(1) + QByteArray("\xff\xd8\xff\xe0 not really a jpeg"));
            w.showFrame();
            QTest::newRow("broken JPEG") << w.finish() << QStringLiteral("bitmap 1");
        }
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        SwfMovie movie;
        QVERIFY(!movie.load(bytes));
        QVERIFY2(movie.errorString().contains(reason), qPrintable(movie.errorString()));
        // A failed load must leave no frames behind, whatever had been read before the error.
        QCOMPARE(movie.frameCount(), 0);
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        movie.paint(&p); // a movie that failed draws nothing
    }

    // Coordinates that a crafted edge pushes past the int range stay pinned at its end instead of
    // wrapping round to the other side of the plane.
    void edgesAtTheEndOfTheCoordinateRange_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QByteArray>("bits"); // the edge record after its type flag
        QTest::addColumn<QPoint>("control");
        QTest::addColumn<QPoint>("to");
        // A straight edge's control point is the midpoint between its start and its pinned end. In
        // the first row x runs from top - 5 to top, midpoint top - 2.5, and y from 7 to 4,
        // midpoint 5.5; the expected values are top - 2 and 6.
        const int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
        // straight (1), 17 bits (15), general (1), dx, dy
        QTest::newRow("straight, past the top")
            << QPoint(top - 5, 7) << bitField({{1, 1}, {15, 4}, {1, 1}, {65535, 17}, {-3, 17}})
            << QPoint(top - 2, 6) << QPoint(top, 4);
        // -65536 is the lowest value 17 signed bits can hold. The midpoint, bottom + 2.5, is
        // expected at bottom + 2: here and in the row above, halves round away from zero.
        QTest::newRow("vertical, past the bottom")
            << QPoint(0, bottom + 5) << bitField({{1, 1}, {15, 4}, {0, 1}, {1, 1}, {-65536, 17}})
            << QPoint(0, bottom + 2) << QPoint(0, bottom);
        // Nothing is pinned here. The edge starts in a corner of the range and moves inwards, so
        // both coordinates must come out exact.
        QTest::newRow("straight, from end to end")
            << QPoint(top, bottom) << bitField({{1, 1}, {15, 4}, {1, 1}, {-65536, 17}, {65534, 17}})
            << QPoint(top - 32768, bottom + 32767) << QPoint(top - 65536, bottom + 65534);
        // curve (0), 17 bits, control dx dy, anchor dx dy
        QTest::newRow("curve, control and anchor past the top")
            << QPoint(top - 100, top - 100)
            << bitField({{0, 1}, {15, 4}, {65535, 17}, {50, 17}, {65535, 17}, {100, 17}})
            << QPoint(top, top - 50) << QPoint(top, top);
    }

    // A curve's anchor counts from its control point, after pinning: in the last row y goes from
    // top - 100 to top - 50, and 100 more would pass the top, so it stays there.
    void edgesAtTheEndOfTheCoordinateRange()
    {
        QFETCH(QPoint, from);
        QFETCH(QByteArray, bits);
        QFETCH(QPoint, control);
        QFETCH(QPoint, to);
        SwfReader r(bits);
        const SwfEdge e = readSwfEdge(r, from);
        // Reading past the end of the bits would clear ok(), so this also checks that the row's
        // fields were long enough.
        QVERIFY(r.ok());
        QCOMPARE(e.from, from);
        QCOMPARE(e.control, control);
        QCOMPARE(e.to, to);
    }

    void fileTooLarge()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("huge.swf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("FWS\x0a");
        QVERIFY(f.resize(200ll * 1024 * 1024)); // sparse: no disk space is used
        f.close();
        QString error;
        // The size limit must be reported both by the general factory and by SwfMovie::loadFile
        // below.
        QVERIFY(!Movie::createFromFile(f.fileName(), &error));
        QVERIFY2(error.contains(QLatin1String("larger than")), qPrintable(error));
        SwfMovie movie;
        QVERIFY(!movie.loadFile(f.fileName()));
        QVERIFY(movie.errorString().contains(QLatin1String("larger than")));
    }

    // A small file that inflates to far more than it declares: only the declared length is
    // ever produced, so memory stays at the declared (capped) size.
    void decompressionBomb()
    {
        SwfWriter w;
        w.defineRect(1, QRectF(0, 0, 10, 10), Qt::red);
        w.place(1, 1);
        w.showFrame();
        const QByteArray good = w.finish();
        // Drops the eight header bytes, so the body can be extended and wrapped again under a
        // header of its own.
        QByteArray body = good.mid(8);
        body += QByteArray(80 * 1024 * 1024, '\0');
        // Declares the length of the good movie, without the 80 MB of zeros that follow it in the
        // stream.
        const QByteArray bomb = header("CWS", quint32(good.size())) + deflate(body);
        // Zeros deflate to roughly a thousandth of their size, which makes the 80 MB fit easily
        // below this bound.
        QVERIFY(bomb.size() < 200 * 1024);
        SwfMovie movie;
        QVERIFY2(movie.load(bomb), qPrintable(movie.errorString()));
        QVERIFY(movie.renderFrame(1).pixelColor(5, 5) == QColor(Qt::red));
        // The same body with its true length declared: now the header itself goes over the limit
        // and the load must fail, even on an object that has just loaded a movie.
        const QByteArray claimed = header("CWS", quint32(body.size() + 8)) + deflate(body);
        QVERIFY(!movie.load(claimed));
        QVERIFY(movie.errorString().contains(QLatin1String("exceeds the limit")));
    }
};

QTEST_MAIN(TestMovieBadInput)
#include "tst_moviebadinput.moc"
