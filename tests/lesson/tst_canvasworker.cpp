#include "canvasprobe.h"
#include "lesson/canvasrenderer.h"
#include "lesson/canvasworker.h"
#include "lesson/lessonreplay.h"
#include "lesson/viewswf.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

// The canvas on its worker thread against a fresh canvas drawn to the same time in one go: what
// playing frame by frame shows, what a seek shows and what a speed change in between shows must
// be one picture. The lessons are random, with actions that overlap, deletes and adds of earlier
// and of later actions.
class TestCanvasWorker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void playEqualsSeek_data();
    void playEqualsSeek();
    void newerSeekSupersedes();
    void addOfLaterActionDrawnOnce();
    void newScaleRendersInBackground();
    void warmUpServesLaterSeeks();
    void warmStatesFollowDeletes();
};

namespace {

const CanvasInfo kInfo = CanvasProbe::info(800, 450);
constexpr double kScale = 1.5;

// Starts on a 10 ms grid over about 20 s; durations up to 3 s, so most actions are cut by the
// next one.
QList<LessonAction> randomLesson(quint32 seed, int count = 48)
{
    QRandomGenerator rng(seed);
    QList<LessonAction> list;
    double t = 0.1;
    const QStringList kinds{QStringLiteral("line"),   QStringLiteral("line"),     QStringLiteral("eraser"),
                            QStringLiteral("arrow"),  QStringLiteral("triangle"), QStringLiteral("rectangle"),
                            QStringLiteral("circle"), QStringLiteral("delete"),   QStringLiteral("add")};
    auto point = [&] { return QPointF(rng.bounded(800.0), rng.bounded(450.0)); };
    for (int i = 0; i < count; ++i) {
        LessonAction a;
        a.setType(kinds.at(int(rng.bounded(int(kinds.size())))));
        a.id = QStringLiteral("s%1").arg(i);
        a.startTime = t;
        a.duration = rng.bounded(4) == 0 ? 0 : std::round(rng.bounded(3000.0)) / 1000;
        a.color = rng.generate() & 0xFFFFFF;
        a.size = 1 + rng.bounded(12.0);
        a.highlight = rng.bounded(4) == 0 ? QStringLiteral("true") : QString();
        a.fill = rng.bounded(3) == 0 ? QStringLiteral("true") : QString();
        switch (a.kind) {
        case LessonAction::Kind::Line:
            a.dashed = rng.bounded(4) == 0 ? QStringLiteral("true") : QString();
            for (int k = 0, n = 2 + int(rng.bounded(10)); k < n; ++k)
                a.points << point();
            break;
        case LessonAction::Kind::Eraser:
            a.size = 15 + rng.bounded(20.0);
            for (int k = 0, n = 2 + int(rng.bounded(8)); k < n; ++k)
                a.points << point();
            break;
        case LessonAction::Kind::Arrow:
            a.points << point() << point();
            break;
        case LessonAction::Kind::Triangle: {
            const QPointF p = point();
            a.points << p << point() << point() << p;
            break;
        }
        case LessonAction::Kind::Rectangle: {
            const QPointF p = point(), q = point();
            a.points << p << QPointF(q.x(), p.y()) << q << QPointF(p.x(), q.y()) << p;
            break;
        }
        case LessonAction::Kind::Circle:
            a.rectangle = QRectF(point(), QSizeF(20 + rng.bounded(200.0), 20 + rng.bounded(150.0)));
            break;
        case LessonAction::Kind::Delete:
        case LessonAction::Kind::Add:
            // Of any action, earlier or later.
            a.objectID = QStringLiteral("s%1").arg(rng.bounded(count));
            break;
        default:
            break;
        }
        list.append(a);
        t += 0.01 * (10 + rng.bounded(70));
    }
    return list;
}

QList<LessonAction> atTempo(QList<LessonAction> list, double tempo)
{
    for (LessonAction &a : list)
        a.duration /= tempo;
    return list;
}

// The strokes as the view shows them, over white (so that transparency counts as a difference).
QImage overWhite(const QImage &strokes)
{
    QImage out(strokes.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, strokes);
    return out;
}

double differing(const QImage &a, const QImage &b)
{
    return CanvasProbe::differingShare(overWhite(a), overWhite(b), 32);
}

// A fresh clocked canvas with every action before t replayed at once, rendered.
QImage freshPicture(const QList<LessonAction> &parsed, double t, double tempo)
{
    QList<LessonAction> list = atTempo(parsed, tempo);
    ViewSWF canvas({}, kInfo, false);
    canvas.setClocked(tempo);
    LessonReplay::drawBefore(canvas, list, t);
    CanvasRenderer renderer(&canvas, kScale);
    renderer.setBackground(false);
    renderer.render();
    return renderer.image();
}

// The content of every finished shape, layer by layer: equal lists let the renderer's stored
// states serve either way of getting there.
QList<quint64> shapeHashes(CanvasWorker &worker)
{
    QList<quint64> hashes;
    worker.inspect([&](const ViewSWF &c, const CanvasRenderer &) {
        for (const CanvasLayer *layer : {&c.layerGraphics(), &c.layerDrawing()}) {
            for (const auto &shape : layer->shapes())
                hashes << (shape->isFinished() ? shape->contentHash() : 0);
            hashes << 0xFFFF;
        }
    });
    return hashes;
}

// Frames of 16 ms of real time on the narration clock, as the panel fires them, up to t exactly;
// with a speed change at switchAt to tempo2.
void playTo(CanvasWorker &worker, QList<LessonAction> &list, const QList<LessonAction> &parsed, double t,
            double tempo, double switchAt = -1, double tempo2 = 1)
{
    double now = 0;
    while (now < t) {
        if (switchAt >= 0 && now >= switchAt) {
            tempo = tempo2;
            list = [&] {
                QList<LessonAction> l = atTempo(parsed, tempo);
                for (qsizetype i = 0; i < l.size(); ++i)
                    l[i].status = list.at(i).status;
                return l;
            }();
            worker.setTempo(tempo);
            switchAt = -1;
        }
        now = std::min(t, now + 0.016 * tempo);
        QList<LessonReplay::Fire> fires;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!list.at(i).status && list.at(i).startTime <= now)
                fires << LessonReplay::fire(list, int(i));
        }
        worker.play(fires, now);
    }
}

} // namespace

void TestCanvasWorker::playEqualsSeek_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<double>("tempo");
    QTest::addColumn<double>("switchAt"); // a change to speed 2 there; -1: none
    QTest::addColumn<double>("at");
    for (quint32 seed = 1; seed <= 6; ++seed) {
        const double at = 4.0537 + seed * 2.5;
        QTest::addRow("lesson %u at 1x", seed) << seed << 1.0 << -1.0 << at;
        QTest::addRow("lesson %u at 0.75x", seed) << seed << 0.75 << -1.0 << at;
        QTest::addRow("lesson %u at 1x then 2x", seed) << seed << 1.0 << at / 2 << at;
    }
}

void TestCanvasWorker::playEqualsSeek()
{
    QFETCH(quint32, seed);
    QFETCH(double, tempo);
    QFETCH(double, switchAt);
    QFETCH(double, at);
    const QList<LessonAction> parsed = randomLesson(seed);
    const double endTempo = switchAt >= 0 ? 2 : tempo;
    const QImage fresh = freshPicture(parsed, at, endTempo);

    // Played frame by frame on the worker.
    QList<LessonAction> list = atTempo(parsed, tempo);
    CanvasWorker played(list, kInfo, false, 0, tempo);
    played.setDeviceScale(kScale);
    playTo(played, list, parsed, at, tempo, switchAt, 2);
    const QImage byPlay = played.picture();
    QCOMPARE(byPlay.size(), fresh.size());
    const double playShare = differing(byPlay, fresh);
    QVERIFY2(playShare < 0.005, qPrintable(QStringLiteral("played: %1 %").arg(playShare * 100)));
    const QList<quint64> playedShapes = shapeHashes(played);

    // A seek on the worker that played, from elsewhere, to the same time.
    QList<LessonAction> seekList = atTempo(parsed, endTempo);
    played.seek(LessonReplay::firesBefore(seekList, 1.5), 1.5);
    played.seek(LessonReplay::firesBefore(seekList, at), at);
    const QImage bySeek = played.picture();
    const double seekShare = differing(bySeek, fresh);
    QVERIFY2(seekShare < 0.005, qPrintable(QStringLiteral("seek: %1 %").arg(seekShare * 100)));
    QCOMPARE(shapeHashes(played), playedShapes);
    // The same fires in the same order: the same shapes, whatever the way there.
    QCOMPARE(seekList.size(), list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        QCOMPARE(seekList.at(i).status, list.at(i).status);
}

void TestCanvasWorker::newerSeekSupersedes()
{
    const QList<LessonAction> parsed = randomLesson(7);
    QList<LessonAction> list = parsed;
    CanvasWorker worker(list, kInfo, false, 0, 1);
    worker.setDeviceScale(kScale);
    QSignalSpy shown(&worker, &CanvasWorker::seekShown);
    // Seeks given faster than they are drawn: the latest wins, and is the one shown.
    quint64 last = 0;
    for (int i = 1; i <= 12; ++i)
        last = worker.seek(LessonReplay::firesBefore(list, i * 1.7), i * 1.7);
    QTRY_VERIFY(!shown.isEmpty() && shown.last().first().toULongLong() == last);
    QCOMPARE(worker.shownSeek(), last);
    for (const QList<QVariant> &s : std::as_const(shown))
        QVERIFY(s.first().toULongLong() <= last);
    QVERIFY(differing(worker.picture(), freshPicture(parsed, 12 * 1.7, 1)) < 0.005);
}

void TestCanvasWorker::addOfLaterActionDrawnOnce()
{
    // "x" is drawn early by an add, then its own time comes, then a delete removes it.
    QList<LessonAction> list;
    LessonAction add = CanvasProbe::action(QStringLiteral("add"), {}, 2, 0, QStringLiteral("plus"));
    add.startTime = 1;
    add.objectID = QStringLiteral("x");
    LessonAction x = CanvasProbe::action(QStringLiteral("line"), {{100, 100}, {300, 200}}, 8, 0xFF0000,
                                         QStringLiteral("x"));
    x.startTime = 2;
    LessonAction del = CanvasProbe::action(QStringLiteral("delete"), {}, 2, 0, QStringLiteral("minus"));
    del.startTime = 3;
    del.objectID = QStringLiteral("x");
    list << add << x << del;
    CanvasWorker worker(list, kInfo, false, 0, 1);
    worker.setDeviceScale(1);
    auto xShapes = [&] {
        int n = 0;
        worker.inspect([&](const ViewSWF &c, const CanvasRenderer &) {
            for (const auto &s : c.layerDrawing().shapes())
                n += s->name() == QLatin1String("x") ? 1 : 0;
        });
        return n;
    };
    worker.seek(LessonReplay::firesBefore(list, 2.5), 2.5);
    QCOMPARE(xShapes(), 1);
    QVERIFY(list.at(1).status);
    worker.seek(LessonReplay::firesBefore(list, 3.5), 3.5);
    QCOMPARE(xShapes(), 0);
    // Nothing red is left where the line was.
    const QImage picture = worker.picture();
    QCOMPARE(qAlpha(picture.pixel(200, 150)), 0);
}

void TestCanvasWorker::newScaleRendersInBackground()
{
    const QList<LessonAction> parsed = randomLesson(3);
    QList<LessonAction> list = parsed;
    CanvasWorker worker(list, kInfo, false, 0, 1);
    worker.setDeviceScale(1);
    worker.seek(LessonReplay::firesBefore(list, 10), 10);
    worker.waitIdle();
    QCOMPARE(worker.pictureSize(), QSize(800, 450));
    QSignalSpy ready(&worker, &CanvasWorker::pictureReady);
    worker.setDeviceScale(kScale);
    QVERIFY(ready.wait(10000));
    worker.waitIdle();
    QCOMPARE(worker.pictureScale(), kScale);
    QCOMPARE(worker.pictureSize(), QSize(1200, 675));
    QVERIFY(differing(worker.picture(), freshPicture(parsed, 10, 1)) < 0.005);
    // The whole picture is new.
    QCOMPARE(worker.takeChanges(), QRect(0, 0, 1200, 675));
}

void TestCanvasWorker::warmUpServesLaterSeeks()
{
    // Long enough for the renderer to keep many states of it.
    const QList<LessonAction> parsed = randomLesson(11, 700);
    QList<LessonAction> list = parsed;
    CanvasWorker worker(list, kInfo, false, 0, 1);
    worker.setDeviceScale(kScale);
    // Idle, it draws the lesson ahead by itself.
    QTRY_VERIFY_WITH_TIMEOUT(worker.isWarm(), 60000);
    int states = 0;
    worker.inspect([&](const ViewSWF &, const CanvasRenderer &r) { states = r.stats().checkpoints; });
    QVERIFY2(states > 4, qPrintable(QString::number(states)));
    // A seek far into the lesson, never drawn on this canvas, starts from one of those states.
    const double t = 0.8 * list.last().startTime;
    worker.seek(LessonReplay::firesBefore(list, t), t);
    worker.waitIdle();
    CanvasRenderer::Stats stats;
    worker.inspect([&](const ViewSWF &, const CanvasRenderer &r) { stats = r.stats(); });
    QVERIFY2(stats.restoredShapes > 0, qPrintable(QString::number(stats.restoredShapes)));
    const double share = differing(worker.picture(), freshPicture(parsed, t, 1));
    QVERIFY2(share < 0.005, qPrintable(QString::number(share)));
}

// Deletes of random earlier shapes leave no state taken before them a prefix of the scene: the
// warm-up keeps one right after each delete, so a seek between two deletes needs no repair and
// draws little.
void TestCanvasWorker::warmStatesFollowDeletes()
{
    const QList<LessonAction> parsed = randomLesson(5, 400);
    QList<LessonAction> list = parsed;
    CanvasWorker worker(list, kInfo, false, 0, 1);
    worker.setDeviceScale(kScale);
    QTRY_VERIFY_WITH_TIMEOUT(worker.isWarm(), 60000);
    int checked = 0;
    for (qsizetype d = 40; d + 4 < list.size() && checked < 6; ++d) {
        if (list.at(d).kind != LessonAction::Kind::Delete)
            continue;
        // One that takes away a shape drawn before it, not deleted yet.
        const int victim = list.at(d).objectID.mid(1).toInt();
        bool quiet = victim < d && list.at(victim).drawsShape();
        for (qsizetype k = 0; k < d && quiet; ++k)
            quiet = !(list.at(k).kind == LessonAction::Kind::Delete &&
                      list.at(k).objectID == list.at(d).objectID);
        // and no other delete or add right after it.
        for (qsizetype k = d + 1; k <= d + 3; ++k)
            quiet = quiet && list.at(k).kind != LessonAction::Kind::Delete &&
                    list.at(k).kind != LessonAction::Kind::Add;
        if (!quiet)
            continue;
        const double t = (list.at(d + 3).startTime + list.at(d + 4).startTime) / 2;
        worker.seek(LessonReplay::firesBefore(list, t), t);
        worker.waitIdle();
        CanvasRenderer::Stats stats;
        worker.inspect([&](const ViewSWF &, const CanvasRenderer &r) { stats = r.stats(); });
        // At most what a layer draws between two of its states, and no repair.
        QVERIFY2(stats.shapesRepainted == 0 && stats.shapesDrawn <= 60,
                 qPrintable(QStringLiteral("%1 s: %2 drawn, %3 repainted")
                                .arg(t)
                                .arg(stats.shapesDrawn)
                                .arg(stats.shapesRepainted)));
        const double share = differing(worker.picture(), freshPicture(parsed, t, 1));
        QVERIFY2(share < 0.005, qPrintable(QString::number(share)));
        ++checked;
    }
    QCOMPARE(checked, 6);
}

QTEST_GUILESS_MAIN(TestCanvasWorker)
#include "tst_canvasworker.moc"
