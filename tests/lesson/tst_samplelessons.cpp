/*
 * Loads the sample lessons and their media from the source tree and checks that they parse, hold
 * enough content and draw. The data-driven test takes each lesson with its narration and checks
 * minimum action counts and times, then one lesson is searched for the action kinds and styles it
 * has to cover. The last test goes the whole way: movies into a canvas, the canvas through a
 * renderer, the actions replayed, and pixels read before and after. Rendering is explicit, so the
 * image shows a change to the canvas only after another render() call.
 */
#include "lesson/canvasrenderer.h"
#include "lesson/lessondocument.h"
#include "lesson/lessonreplay.h"
#include "lesson/viewswf.h"
#include "movie/movie.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

namespace {

// Resolved from the source directory, so the files in the repository are tested and the working
// directory doesn't matter.
QString lessons(const QString &name)
{
    return QDir(TestPaths::sourceDir())
        .filePath(QStringLiteral("tools/content-server/sample-content/files/lessons/") + name);
}

// A file that can't be opened gives a default document, not a test failure here, so callers have
// to check what they get.
LessonDocument load(const QString &name)
{
    QFile f(lessons(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return LessonDocument::fromTransport(QString::fromUtf8(f.readAll()), QStringLiteral("13|29|K|M"));
}

} // namespace

// The committed sample lessons are what the script makes and what the app can play.
class TestSampleLessons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Action counts and seconds are lower bounds, so a lesson may grow without a change here. The
    // desktop and mobile versions of one lesson share a narration file.
    void documents_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<int>("minActions");
        QTest::addColumn<double>("minSeconds");
        QTest::addColumn<QString>("narration");
        QTest::newRow("short") << QStringLiteral("kisa.xml") << false << 5 << 5.0
                               << QStringLiteral("kisa.mp3");
        QTest::newRow("every kind") << QStringLiteral("eylemler.xml") << false << 15 << 15.0
                                    << QStringLiteral("eylemler.mp3");
        QTest::newRow("every kind, mobile")
            << QStringLiteral("eylemler-mobil.xml") << true << 15 << 15.0 << QStringLiteral("eylemler.mp3");
        QTest::newRow("long") << QStringLiteral("uzun.xml") << false << 3000 << 180.0
                              << QStringLiteral("uzun.mp3");
    }
    void documents()
    {
        QFETCH(QString, name);
        QFETCH(bool, mobile);
        QFETCH(int, minActions);
        QFETCH(double, minSeconds);
        QFETCH(QString, narration);
        const LessonDocument doc = load(name);
        QVERIFY2(doc.isValid(), qPrintable(doc.error));
        QCOMPARE(doc.mobile, mobile);
        // Comes before last() on purpose: a failed check leaves the function, so an empty list is
        // never asked for its last action.
        QVERIFY(doc.actions.size() >= minActions);
        QVERIFY(doc.actions.last().startTime >= minSeconds);
        QFile mp3(lessons(narration));
        QVERIFY(mp3.open(QIODevice::ReadOnly));
        const QByteArray head = mp3.read(3);
        // An MP3 starts with an ID3 tag or directly with a frame, whose first 11 bits are set. A
        // second byte of 0xFB passes, for instance, as 0xFB & 0xE0 is 0xE0.
        QVERIFY(head == "ID3" || (uchar(head.at(0)) == 0xFF && (uchar(head.at(1)) & 0xE0) == 0xE0));
    }

    void everyActionKindIsUsed()
    {
        const LessonDocument doc = load(QStringLiteral("eylemler.xml"));
        QSet<QString> kinds;
        // Each flag is gathered over the whole lesson, so the three styles may come from different
        // actions.
        bool dashed = false, filled = false, highlight = false;
        for (const LessonAction &a : doc.actions) {
            kinds << a.type;
            dashed = dashed || a.dashed == QLatin1String("true");
            filled = filled || a.fill == QLatin1String("true");
            highlight = highlight || a.highlight == QLatin1String("true");
        }
        for (const char *k :
             {"line", "eraser", "arrow", "triangle", "rectangle", "circle", "delete", "add", "scale", "swf"})
            QVERIFY2(kinds.contains(QLatin1String(k)), k);
        QVERIFY(dashed && filled && highlight);
    }

    void moviesLoadAndTheLessonDraws()
    {
        QString error;
        auto swf = Movie::createFromFile(lessons(QStringLiteral("arka-plan-1.swf")), &error);
        QVERIFY2(swf, qPrintable(error));
        auto png = Movie::createFromFile(lessons(QStringLiteral("arka-plan-2.png")), &error);
        QVERIFY2(png, qPrintable(error));
        QCOMPARE(swf->frameSize(), QSizeF(800, 450));
        QCOMPARE(png->frameSize(), QSizeF(800, 450));

        LessonDocument doc = load(QStringLiteral("eylemler.xml"));
        // The canvas is given plain pointers while swf and png keep ownership. They are declared
        // before it and so are destroyed after it and the renderer.
        ViewSWF canvas(
            {MovieEntry{QStringLiteral("0"), swf.get()}, MovieEntry{QStringLiteral("1"), png.get()}},
            doc.info, doc.mobile);
        CanvasRenderer renderer(&canvas);
        renderer.render();
        // The first movie's shape; around it the canvas's white (a loaded movie shows no stage colour).
        QCOMPARE(renderer.image().pixelColor(400, 440), QColor(Qt::white));
        QCOMPARE(renderer.image().pixelColor(400, 400), QColor(0xFF, 0xF8, 0xE1));
        // The time limit is far beyond the lesson's length, so the whole lesson is meant to be
        // replayed, including its switch of movie.
        LessonReplay::drawBefore(canvas, doc.actions, 1e9);
        renderer.render();
        QCOMPARE(canvas.currentMovieIndex(), 1); // the "swf" action switched to the squared paper
        QCOMPARE(renderer.image().pixelColor(50, 50), QColor(0xD6, 0xE6, 0xF5));
    }
};

QTEST_MAIN(TestSampleLessons)
#include "tst_samplelessons.moc"
