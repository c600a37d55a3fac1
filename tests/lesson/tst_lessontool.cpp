/*
 * Runs the built qor-lesson program as a separate process and judges it by its exit code, its two
 * output streams and the pictures it writes. The pack command turns a readable XML fixture into a
 * scrambled document; inspect, render and bench read such documents back. The helpers pack and
 * inspect return something empty when the program fails, and files made on the way go to one
 * temporary folder. Rendered pictures are checked at single points, not against stored images.
 */
#include "testpaths.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

// Used for scrambling and for reading alike. It has to stay the key that fits the ready-made
// fields.txt, which no test here writes.
const QString kKey = QStringLiteral("13|29|K|M");

// What one run of the program left behind. An exit code of -1 means that it did not end normally
// by itself.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks until the program ends, for at most 60 seconds.
Run lesson(const QStringList &args)
{
    QProcess p;
    p.start(QDir(TestPaths::binDir()).filePath(QStringLiteral("qor-lesson")), args);
    Run r;
    // False also when the program could not be started. The result then keeps -1 and empty output,
    // so a check for a real exit code fails instead of the test hanging.
    if (!p.waitForFinished(60000)) {
        p.kill();
        return r;
    }
    // exitCode means something only after a normal exit. A crash is turned into -1, which cannot
    // be mistaken for the codes 1 and 2 that the error test expects.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString fixture(const QString &name)
{
    return QDir(TestPaths::sourceDir()).filePath(QStringLiteral("tests/data/lesson/") + name);
}

// A probe of a rendered picture: the colour expected at a canvas point.
struct Probe
{
    // In canvas units; render multiplies them by the scale to find the pixel.
    double x, y;
    QString expect; // "ink" (not white), "white", or a colour name
};

} // namespace

// Lets the list serve as a column of test data. The macro has to stand outside any namespace and
// after the definition of Probe.
Q_DECLARE_METATYPE(QList<Probe>)

class TestLessonTool : public QObject
{
    Q_OBJECT
private:
    // Shared by all tests of the run and removed with the test object, so files of different tests
    // need different names.
    QTemporaryDir m_tmp;

    // Scrambles a fixture and returns the path of the result, for example dashed.xml.txt for
    // dashed.xml. The path is empty when the program fails, because QVERIFY cannot be used in a
    // function that returns a value; callers check for it.
    QString pack(const QString &xmlFixture)
    {
        const Run r = lesson({QStringLiteral("pack"), fixture(xmlFixture), QStringLiteral("--key"), kKey});
        if (r.exitCode != 0)
            return {};
        const QString path = m_tmp.filePath(xmlFixture + QStringLiteral(".txt"));
        // The file is closed when f goes out of scope at the return, so the next run of the
        // program finds all the bytes on disk.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(r.out);
        return path;
    }

    // Returns the JSON that the program prints, or an empty object when it fails. The extra
    // arguments are put after the key.
    QJsonObject inspect(const QString &doc, const QStringList &extra = {})
    {
        const Run r =
            lesson(QStringList{QStringLiteral("inspect"), doc, QStringLiteral("--key"), kKey} + extra);
        if (r.exitCode != 0)
            return {};
        return QJsonDocument::fromJson(r.out).object();
    }

private Q_SLOTS:
    // Reads a document that this program did not pack itself. If only its own output were read
    // back, an error made alike in packing and reading would cancel out.
    void inspectReadsAnIndependentlyScrambledDocument()
    {
        const QJsonObject root = inspect(fixture(QStringLiteral("fields.txt")));
        QVERIFY(!root.isEmpty());
        // The info values stay text, in their order in the document, so "0.5" is compared as a
        // string and not as a number.
        QCOMPARE(
            root.value(QStringLiteral("info")).toArray(),
            QJsonArray::fromStringList({QStringLiteral("640"), QStringLiteral("360"), QStringLiteral("0.5"),
                                        QStringLiteral("12"), QStringLiteral("8"), QStringLiteral("1")}));
        QCOMPARE(root.value(QStringLiteral("mobile")).toBool(), true);
        const QJsonArray actions = root.value(QStringLiteral("actions")).toArray();
        QStringList order;
        for (const QJsonValue &a : actions)
            order << a.toObject().value(QStringLiteral("id")).toString();
        // 250,5 ms is 0.2505 s; 900 before 1000; the unreadable start time last.
        QCOMPARE(order,
                 (QStringList{QStringLiteral("unknown"), QStringLiteral("earlier"), QStringLiteral("later"),
                              QStringLiteral("switch"), QStringLiteral("bad")}));
        // An action of an unknown type is not thrown away: it keeps its place by start time and
        // its type name, and has no points.
        const QJsonObject unknown = actions.at(0).toObject();
        QCOMPARE(unknown.value(QStringLiteral("startTime")).toDouble(), 0.2505);
        QCOMPARE(unknown.value(QStringLiteral("type")).toString(), QStringLiteral("spiral"));
        QCOMPARE(unknown.value(QStringLiteral("points")).toArray().size(), 0);
        const QJsonObject later = actions.at(2).toObject();
        // The text is passed on as written, capitals included.
        QCOMPARE(later.value(QStringLiteral("highlight")).toString(), QStringLiteral("TRUE"));
        QCOMPARE(later.value(QStringLiteral("color")).toDouble(), 255.0);
        QCOMPARE(later.value(QStringLiteral("points")).toArray(),
                 (QJsonArray{QJsonArray{1, 2}, QJsonArray{3, 4}}));
        QCOMPARE(actions.at(3).toObject().value(QStringLiteral("objectID")).toString(),
                 QStringLiteral("sw1-0.75"));
        const QJsonObject bad = actions.at(4).toObject();
        QVERIFY(bad.value(QStringLiteral("startTime")).isNull());
        QVERIFY(bad.value(QStringLiteral("duration")).isNull());
        QVERIFY(bad.value(QStringLiteral("size")).isNull());
        QCOMPARE(bad.value(QStringLiteral("color")).toDouble(), 0.0);
        // Each part of the rectangle stands for itself: the first one stays readable although the
        // last two are not.
        const QJsonArray rect = bad.value(QStringLiteral("rectangle")).toArray();
        QCOMPARE(rect.at(0).toDouble(), 1.0);
        QVERIFY(rect.at(2).isNull() && rect.at(3).isNull());
    }

    // Both rows rest on a duration of 0.8 s: 0.8 / 2 = 0.4 and 0.8 / 0.5 = 1.6.
    void inspectDividesDurationsBySpeed_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<double>("duration");
        QTest::newRow("2") << QStringLiteral("2") << 0.4;
        QTest::newRow("0.5") << QStringLiteral("0.5") << 1.6;
    }
    void inspectDividesDurationsBySpeed()
    {
        QFETCH(QString, speed);
        QFETCH(double, duration);
        const QJsonObject root =
            inspect(fixture(QStringLiteral("fields.txt")), {QStringLiteral("--speed"), speed});
        const QJsonObject later = root.value(QStringLiteral("actions")).toArray().at(2).toObject();
        QCOMPARE(later.value(QStringLiteral("duration")).toDouble(), duration);
        // Only the duration is divided; the start time stays at 1 s whatever the speed.
        QCOMPARE(later.value(QStringLiteral("startTime")).toDouble(), 1.0);
    }

    // Compares what inspect reads from both documents, not their bytes, so the two may differ in
    // form as long as the lesson is the same.
    void packIsTheInverse()
    {
        const QString packed = pack(QStringLiteral("fields.xml"));
        QVERIFY(!packed.isEmpty());
        QCOMPARE(inspect(packed), inspect(fixture(QStringLiteral("fields.txt"))));
    }

    void render_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QList<Probe>>("probes");
        const QString ink = QStringLiteral("ink");
        const QString white = QStringLiteral("white");
        // Dashes of 3 over periods of 7; the last partial period solid.
        QTest::newRow("dashed line") << QStringLiteral("dashed.xml") << 10.0
                                     << QList<Probe>{{1.5, 10, ink},  {5, 10, white},  {8.5, 10, ink},
                                                     {12, 10, white}, {15, 10, ink},   {17.5, 10, ink},
                                                     {19.5, 10, ink}, {22, 10, white}, {5, 12, white}};
        // Barbs of length 10 at 45 degrees: ends near (92.93, 10 +- 7.07).
        QTest::newRow("arrow") << QStringLiteral("arrow.xml") << 10.0
                               << QList<Probe>{{50, 10, ink},        {96.46, 13.54, ink},
                                               {96.46, 6.46, ink},   {93.3, 16.7, ink},
                                               {93.3, 3.3, ink},     {91.16, 18.84, white},
                                               {91.16, 1.16, white}, {90, 14, white}};
        // This row and the next probe the same point. The red stays there when the lesson is not
        // mobile and is wiped to white when it is, while red beside the erased spot remains.
        QTest::newRow("eraser, not mobile")
            << QStringLiteral("eraser-web.xml") << 4.0 << QList<Probe>{{30, 20, QStringLiteral("#ff0000")}};
        QTest::newRow("eraser, mobile") << QStringLiteral("eraser-air.xml") << 4.0
                                        << QList<Probe>{{30, 20, white}, {10, 20, QStringLiteral("#ff0000")}};
        // The red that renderBeforeAnActionLeavesItOut finds at y 5 is gone after the delete; the
        // blue at y 15 stays.
        QTest::newRow("delete of a shared name")
            << QStringLiteral("delete.xml") << 4.0
            << QList<Probe>{{20, 5, white}, {20, 15, QStringLiteral("#0000ff")}};
        // A stroke of a single point still leaves a mark, and a small one: 4 units below its
        // centre the canvas is white.
        QTest::newRow("one point") << QStringLiteral("dot.xml") << 8.0
                                   << QList<Probe>{{10, 10, QStringLiteral("#000000")}, {10, 14, white}};
        // #ff8080 is red at half strength over white: green and blue come to 255 x 0.5, about 128,
        // which is 80 in hex. The second line keeps its full red.
        QTest::newRow("highlight only when true")
            << QStringLiteral("highlight.xml") << 4.0
            << QList<Probe>{{20, 5, QStringLiteral("#ff8080")}, {20, 15, QStringLiteral("#ff0000")}};
    }
    // Packs the fixture, renders it to a PNG and looks at single pixels, which leaves room for
    // small differences in how edges are drawn.
    void render()
    {
        QFETCH(QString, doc);
        QFETCH(double, scale);
        QFETCH(QList<Probe>, probes);
        const QString packed = pack(doc);
        QVERIFY(!packed.isEmpty());
        const QString png = m_tmp.filePath(doc + QStringLiteral(".png"));
        // The time is far into the lesson, so the probes see the picture after the deletes and
        // erasers have done their work.
        const Run r = lesson({QStringLiteral("render"), packed, QStringLiteral("--key"), kKey,
                              QStringLiteral("--at"), QStringLiteral("100"), QStringLiteral("--out"), png,
                              QStringLiteral("--scale"), QString::number(scale)});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QImage image(png);
        QVERIFY(!image.isNull());
        for (const Probe &p : probes) {
            // The product is cut to a whole pixel: x 96.46 at scale 10 is 964.6 and reads pixel
            // 964.
            const QColor c = image.pixelColor(int(p.x * scale), int(p.y * scale));
            const QString at = QStringLiteral("%1 at (%2, %3)").arg(c.name()).arg(p.x).arg(p.y);
            // Lightness runs from 0 to 255. White needs more than 245 and ink less than 128, so a
            // grey between the two fails either way.
            if (p.expect == QLatin1String("white"))
                QVERIFY2(c.lightness() > 245, qPrintable(at));
            else if (p.expect == QLatin1String("ink"))
                QVERIFY2(c.lightness() < 128, qPrintable(at));
            else {
                const QColor want(p.expect);
                // Each channel may be off by 3, which allows for rounding when colours are
                // blended, as in the half-strength red.
                QVERIFY2(std::abs(c.red() - want.red()) <= 3 && std::abs(c.green() - want.green()) <= 3 &&
                             std::abs(c.blue() - want.blue()) <= 3,
                         qPrintable(at + QStringLiteral(", expected ") + p.expect));
            }
        }
    }

    void renderBeforeAnActionLeavesItOut()
    {
        const QString packed = pack(QStringLiteral("delete.xml"));
        const QString png = m_tmp.filePath(QStringLiteral("early.png"));
        // At 0.001 s only the first action (t1 0) has started.
        const Run r =
            lesson({QStringLiteral("render"), packed, QStringLiteral("--key"), kKey, QStringLiteral("--at"),
                    QStringLiteral("0.0005"), QStringLiteral("--out"), png});
        QCOMPARE(r.exitCode, 0);
        const QImage image(png);
        // No scale is given, so one canvas unit is one pixel, and the points of the delete row
        // above can be used as pixel positions directly.
        QCOMPARE(image.size(), QSize(40, 20));
        QCOMPARE(image.pixelColor(20, 5), QColor(Qt::red));
        QVERIFY(image.pixelColor(20, 15).lightness() > 245);
    }

    // Every player measure of any lesson, each with its ratio and goal.
    void benchMeasuresAGivenLesson()
    {
        // Ends in a slash, so file names can simply be added to it.
        const QString player = QDir(TestPaths::sourceDir()).filePath(QStringLiteral("tests/data/player/"));
        // The helper pack is not used because it looks only in the folder of lesson fixtures.
        const Run packed = lesson(
            {QStringLiteral("pack"), player + QStringLiteral("steps.xml"), QStringLiteral("--key"), kKey});
        QCOMPARE(packed.exitCode, 0);
        const QString doc = m_tmp.filePath(QStringLiteral("steps.txt"));
        QFile f(doc);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(packed.out);
        // f lives until the end of the test, so it has to be closed here; otherwise the program
        // could start while bytes are still in the buffer.
        f.close();
        const Run r = lesson({QStringLiteral("bench"), doc, QStringLiteral("--key"), kKey,
                              QStringLiteral("--audio"), player + QStringLiteral("tone12.mp3")});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
        const QStringList measures{QStringLiteral("cold seek to the end"),
                                   QStringLiteral("playback at 1x"),
                                   QStringLiteral("random seeks"),
                                   QStringLiteral("speed change to 1.5x at 25 %"),
                                   QStringLiteral("speed change to 1.5x at 50 %"),
                                   QStringLiteral("speed change to 1.5x at 90 %"),
                                   QStringLiteral("peak resident memory")};
        for (const QString &m : measures) {
            // filter keeps the lines that contain the text. Exactly one must be left, so a measure
            // that is missing and one that is printed twice both fail.
            const QStringList found = lines.filter(m);
            QVERIFY2(found.size() == 1, qPrintable(m));
            // The tag is the base name of the document, steps.txt.
            QVERIFY2(found.first().startsWith(QStringLiteral("[steps] ")), qPrintable(found.first()));
            QVERIFY2(found.first().contains(QStringLiteral("goal")), qPrintable(found.first()));
        }
        // Ratios are figures, not placeholders.
        const QRegularExpression cold(QStringLiteral("cold seek.*: ([0-9.]+) ms CPU.*ratio ([0-9.]+)"));
        const QRegularExpressionMatch m = cold.match(lines.filter(QStringLiteral("cold seek")).first());
        QVERIFY(m.hasMatch());
        QVERIFY(m.captured(1).toDouble() > 0);
        QVERIFY(m.captured(2).toDouble() > 0);
        // Output with this tag must not get mixed into the report on standard output.
        QVERIFY(!r.out.contains("[PanelTamiroVideo]"));
    }

    // Exit code 2 means that the command line itself is wrong; 1 means that it is in order but a
    // file it names is missing or cannot be used.
    void errorsGoToStderr_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        const QString xml = fixture(QStringLiteral("fields.xml")); // readable, not scrambled
        QTest::newRow("no Base64") << QStringList{QStringLiteral("inspect"), xml, QStringLiteral("--key"),
                                                  kKey}
                                   << 1;
        // The document is the good one and only the first part of the key differs, so a wrong key
        // has to be noticed instead of giving a garbled lesson.
        QTest::newRow("wrong key") << QStringList{QStringLiteral("inspect"),
                                                  fixture(QStringLiteral("fields.txt")),
                                                  QStringLiteral("--key"), QStringLiteral("14|29|K|M")}
                                   << 1;
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("inspect"), fixture(QStringLiteral("none.txt")),
                           QStringLiteral("--key"), kKey}
            << 1;
        // This file would fail with 1 if it were read. The expected 2 shows that the command line
        // is checked before the document; the next two rows rely on the same order.
        QTest::newRow("no key") << QStringList{QStringLiteral("inspect"), xml} << 2;
        QTest::newRow("bad speed") << QStringList{QStringLiteral("inspect"), xml,
                                                  QStringLiteral("--key"),   kKey,
                                                  QStringLiteral("--speed"), QStringLiteral("0")}
                                   << 2;
        QTest::newRow("render without out") << QStringList{QStringLiteral("render"), xml,
                                                           QStringLiteral("--key"),  kKey,
                                                           QStringLiteral("--at"),   QStringLiteral("1")}
                                            << 2;
        // The document is good here, so the failure has to come from the XML file given as the
        // movie.
        QTest::newRow("movie that is none")
            << QStringList{QStringLiteral("render"),  fixture(QStringLiteral("fields.txt")),
                           QStringLiteral("--key"),   kKey,
                           QStringLiteral("--at"),    QStringLiteral("1"),
                           QStringLiteral("--out"),   QStringLiteral("/tmp/never.png"),
                           QStringLiteral("--movie"), xml}
            << 1;
        QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")} << 2;
        QTest::newRow("bench without a narration")
            << QStringList{QStringLiteral("bench"), fixture(QStringLiteral("fields.txt")),
                           QStringLiteral("--key"), kKey}
            << 2;
        // The narration is good, so it is the unscrambled document that has to be refused.
        QTest::newRow("bench of no lesson")
            << QStringList{QStringLiteral("bench"),
                           xml,
                           QStringLiteral("--key"),
                           kKey,
                           QStringLiteral("--audio"),
                           QDir(TestPaths::sourceDir())
                               .filePath(QStringLiteral("tests/data/player/tone12.mp3"))}
            << 1;
    }
    // On failure standard output stays empty. Results such as a packed document or JSON are read
    // from there, so a message in it could be taken for a result.
    void errorsGoToStderr()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const Run r = lesson(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.trimmed().isEmpty());
    }
};

// A QCoreApplication is enough: QImage and QColor work without a display, and the drawing itself
// happens in the other process.
QTEST_GUILESS_MAIN(TestLessonTool)
#include "tst_lessontool.moc"
