#include "lesson/canvasrenderer.h"
#include "lesson/lessondocument.h"
#include "lesson/lessonreplay.h"
#include "lesson/shapestore.h"
#include "lesson/viewswf.h"
#include "movie/imagemovie.h"
#include "player/lessonpreview.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

QString lessonFile(const QString &name)
{
    return QDir(TestPaths::sourceDir())
        .filePath(QStringLiteral("tools/content-server/sample-content/files/lessons/") + name);
}

QByteArray bytesOf(const QString &name)
{
    QFile f(lessonFile(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

LessonDocument load(const QString &name)
{
    return LessonDocument::fromTransport(bytesOf(name), QStringLiteral("13|29|K|M"));
}

// Share of pixels whose channels differ by more than tolerance.
double differingShare(const QImage &a, const QImage &b, int tolerance = 32)
{
    if (a.size() != b.size())
        return 1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 differ = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (std::abs(qRed(p[col]) - qRed(q[col])) > tolerance ||
                std::abs(qGreen(p[col]) - qGreen(q[col])) > tolerance ||
                std::abs(qBlue(p[col]) - qBlue(q[col])) > tolerance)
                ++differ;
        }
    }
    return double(differ) / double(x.width() * x.height());
}

double nonWhiteShare(const QImage &image)
{
    const QImage x = image.convertToFormat(QImage::Format_ARGB32);
    qint64 n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            n += qRed(p[col]) < 200 || qGreen(p[col]) < 200 || qBlue(p[col]) < 200;
    }
    return double(n) / double(x.width() * x.height());
}

// The lesson at narration time t drawn anew in one go, at the preview's own scale.
QImage freshRender(const LessonDocument &doc, const QList<MovieEntry> &movies, double t, double scale)
{
    QList<LessonAction> actions = doc.actions;
    ViewSWF canvas(movies, doc.info, doc.mobile);
    canvas.setClocked(1);
    LessonReplay::drawBefore(canvas, actions, t);
    CanvasRenderer renderer(&canvas, scale);
    renderer.render();
    return renderer.image().copy();
}

// The seconds reported ready, as the GUI thread receives them (queued from the worker).
struct ReadyLog : QObject
{
    explicit ReadyLog(LessonPreview &preview)
    {
        connect(&preview, &LessonPreview::ready, this, [this](int second) { seconds.append(second); });
    }
    QList<int> seconds;
};

bool waitFor(LessonPreview &preview, int second)
{
    ReadyLog log(preview);
    preview.request(second + 0.5);
    return QTest::qWaitFor([&] { return log.seconds.contains(second); }, 20000);
}

} // namespace

// The progress bar's previews on the committed sample lessons: each one the lesson at its second
// as a fresh render shows it, whichever way the preview's canvas got there.
class TestLessonPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void equalsAFreshRender_data();
    void equalsAFreshRender();
    void cachedPerSecond();
    void budgetBoundsTheCache();
    void evictionKeepsEveryPictureRight();
    void takesTheLessonCanvasShapes();
};

void TestLessonPreview::equalsAFreshRender_data()
{
    QTest::addColumn<QString>("lesson");
    QTest::addColumn<QList<int>>("seconds");
    QTest::addColumn<bool>("movies");
    QTest::addColumn<bool>("warmUp");
    // Forward is the canvas walking on; backwards and scattered clear it and replay.
    QTest::newRow("long, forward") << QStringLiteral("uzun.xml") << QList<int>{5, 6, 7, 30, 31, 60, 120, 179}
                                   << false << false;
    QTest::newRow("long, backwards") << QStringLiteral("uzun.xml") << QList<int>{170, 90, 12, 3} << false
                                     << false;
    QTest::newRow("long, after the warm-up")
        << QStringLiteral("uzun.xml") << QList<int>{150, 2, 77, 178} << false << true;
    QTest::newRow("every kind, over movies")
        << QStringLiteral("eylemler.xml") << QList<int>{1, 3, 5, 8, 11, 14, 4, 0} << true << false;
}

void TestLessonPreview::equalsAFreshRender()
{
    QFETCH(QString, lesson);
    QFETCH(QList<int>, seconds);
    QFETCH(bool, movies);
    QFETCH(bool, warmUp);
    const LessonDocument doc = load(lesson);
    QVERIFY2(doc.isValid(), qPrintable(doc.error));
    // Background pictures: the sample's real PNG, for each movie the document may switch to.
    std::vector<std::unique_ptr<ImageMovie>> owned;
    QList<MovieEntry> list;
    if (movies) {
        for (int i = 0; i < 2; ++i) {
            owned.push_back(std::make_unique<ImageMovie>());
            QVERIFY(owned.back()->load(bytesOf(QStringLiteral("arka-plan-2.png"))));
            list.append(MovieEntry{QString(), owned.back().get()});
        }
    }
    double end = 0;
    for (const LessonAction &a : doc.actions)
        end = std::max(end, a.startTime + a.duration);
    LessonPreview preview(doc.actions, doc.info, doc.mobile, int(list.size()), end + 1);
    preview.setMovies(list);
    preview.setWarmUp(warmUp);
    QCOMPARE(preview.pictureSize().width(), LessonPreview::defaultWidth);
    QCOMPARE(preview.pictureSize().height(),
             qRound(LessonPreview::defaultWidth * doc.info.height() / doc.info.width()));
    if (warmUp) {
        preview.waitIdle();
        QVERIFY(preview.isWarm());
        QCOMPARE(preview.drawnCount(), preview.secondCount());
    }
    double drawn = 0;
    for (int s : std::as_const(seconds)) {
        QVERIFY2(waitFor(preview, s), qPrintable(QStringLiteral("second %1").arg(s)));
        const QImage shown = preview.image(s);
        const QImage fresh = freshRender(doc, list, s, preview.scale());
        QCOMPARE(shown.size(), fresh.size());
        const double differ = differingShare(shown, fresh);
        if (differ > 0.01) {
            shown.save(QDir::temp().filePath(QStringLiteral("preview-%1.png").arg(s)));
            fresh.save(QDir::temp().filePath(QStringLiteral("fresh-%1.png").arg(s)));
        }
        QVERIFY2(differ <= 0.01,
                 qPrintable(QStringLiteral("second %1: %2 of pixels differ").arg(s).arg(differ)));
        drawn = std::max(drawn, nonWhiteShare(fresh));
    }
    // Not a comparison of two blank pictures.
    QVERIFY2(drawn > 0.01, qPrintable(QString::number(drawn)));
}

void TestLessonPreview::cachedPerSecond()
{
    const LessonDocument doc = load(QStringLiteral("uzun.xml"));
    QVERIFY(doc.isValid());
    LessonPreview preview(doc.actions, doc.info, doc.mobile, 0, 180);
    preview.setWarmUp(false);
    QCOMPARE(preview.secondCount(), 180);
    ReadyLog ready(preview);
    preview.request(12.2);
    QTRY_COMPARE_WITH_TIMEOUT(ready.seconds, QList<int>{12}, 10000);
    QCOMPARE(preview.drawnCount(), 1);
    // The same second again is answered at once, from the cache, not drawn again.
    QSignalSpy direct(&preview, &LessonPreview::ready);
    preview.request(12.95);
    QCOMPARE(direct.size(), 1);
    QCOMPARE(direct.first().at(0).toInt(), 12);
    preview.waitIdle();
    QCOMPARE(preview.drawnCount(), 1);
    // The next second is a picture of its own.
    QVERIFY(!preview.isCached(13));
    preview.request(13.0);
    QTRY_VERIFY_WITH_TIMEOUT(ready.seconds.contains(13), 10000);
    QCOMPARE(preview.drawnCount(), 2);
    // Out of the lesson: its first and its last second.
    QCOMPARE(preview.secondOf(-4), 0);
    QCOMPARE(preview.secondOf(qQNaN()), 0);
    QCOMPARE(preview.secondOf(1e9), 179);
    QVERIFY(preview.cacheBytes() > 0);
}

void TestLessonPreview::budgetBoundsTheCache()
{
    const LessonDocument doc = load(QStringLiteral("uzun.xml"));
    QVERIFY(doc.isValid());
    LessonPreview preview(doc.actions, doc.info, doc.mobile, 0, 180);
    preview.setWarmUp(false);
    QVERIFY(waitFor(preview, 179));
    const qsizetype one = preview.cacheBytes();
    QVERIFY(one > 0);
    // Room for about four full pictures: the warm-up stops there, a request still gets its own.
    const qsizetype budget = one * 4;
    preview.setBudget(budget);
    preview.setWarmUp(true);
    preview.waitIdle();
    QVERIFY(preview.cacheBytes() <= budget);
    QVERIFY(preview.drawnCount() < preview.secondCount());
    QVERIFY(waitFor(preview, 100));
    QVERIFY(preview.isCached(100));
    QVERIFY(preview.cacheBytes() <= budget);
}

void TestLessonPreview::evictionKeepsEveryPictureRight()
{
    // Seconds drawn one after another are kept as chains of differences. Pushed out for far
    // requests, from either end of a chain, no second left may lose a picture it is built on.
    const LessonDocument doc = load(QStringLiteral("uzun.xml"));
    QVERIFY(doc.isValid());
    LessonPreview preview(doc.actions, doc.info, doc.mobile, 0, 180);
    preview.setWarmUp(false);
    for (int s = 20; s < 100; ++s)
        QVERIFY2(waitFor(preview, s), qPrintable(QStringLiteral("second %1").arg(s)));
    const qsizetype budget = preview.cacheBytes();
    preview.setBudget(budget);
    for (int s : {170, 0, 120})
        QVERIFY2(waitFor(preview, s), qPrintable(QStringLiteral("second %1").arg(s)));
    QVERIFY(preview.cacheBytes() <= budget);
    int kept = 0, gone = 0;
    for (int s = 20; s < 100; ++s)
        (preview.isCached(s) ? kept : gone) += 1;
    QVERIFY2(kept > 0 && gone > 0, qPrintable(QStringLiteral("%1 kept, %2 gone").arg(kept).arg(gone)));
    for (int s = 0; s < preview.secondCount(); ++s) {
        if (!preview.isCached(s))
            continue;
        const QImage shown = preview.image(s);
        QVERIFY2(!shown.isNull(), qPrintable(QStringLiteral("second %1").arg(s)));
        const double differ = differingShare(shown, freshRender(doc, {}, s, preview.scale()));
        QVERIFY2(differ <= 0.01,
                 qPrintable(QStringLiteral("second %1: %2 of pixels differ").arg(s).arg(differ)));
    }
}

QTEST_MAIN(TestLessonPreview)
#include "tst_lessonpreview.moc"

void TestLessonPreview::takesTheLessonCanvasShapes()
{
    // The lesson's canvas, at a tenth of a 1080p pixel, has drawn everything at once into the
    // store the preview is given: the preview builds none of those shapes again, on its own
    // thread, and still shows what a fresh render does.
    const LessonDocument doc = load(QStringLiteral("uzun.xml"));
    QVERIFY(doc.isValid());
    auto store = std::make_shared<ShapeStore>();
    QList<LessonAction> actions = doc.actions;
    ViewSWF lesson({}, doc.info, doc.mobile);
    lesson.setClocked(1);
    lesson.setShapeStore(store);
    lesson.setFlatness(0.1 * doc.info.width() / 1920);
    store->setFlatness(lesson.flatness());
    LessonReplay::drawBefore(lesson, actions, 1e9);
    const qsizetype built = store->size();
    QVERIFY2(built > 100, qPrintable(QString::number(built)));

    LessonPreview preview(doc.actions, doc.info, doc.mobile, 0, 180, store);
    preview.setWarmUp(false);
    for (int s : {40, 120, 179, 10}) {
        QVERIFY2(waitFor(preview, s), qPrintable(QStringLiteral("second %1").arg(s)));
        const double differ = differingShare(preview.image(s), freshRender(doc, {}, s, preview.scale()));
        QVERIFY2(differ <= 0.01,
                 qPrintable(QStringLiteral("second %1: %2 of pixels differ").arg(s).arg(differ)));
    }
    QCOMPARE(store->size(), built);
    // A lesson canvas at another flatness: its store keeps only those, and the preview, whose
    // own would be finer, builds its own again.
    store->setFlatness(lesson.flatness() * 4);
    QCOMPARE(store->size(), 0);
    QVERIFY(waitFor(preview, 150));
    QVERIFY(store->size() > 0);
    const double differ = differingShare(preview.image(150), freshRender(doc, {}, 150, preview.scale()));
    QVERIFY2(differ <= 0.01, qPrintable(QString::number(differ)));
}
