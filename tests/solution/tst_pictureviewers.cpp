/*
 * Exercises the image viewer, the movie viewer and the static fit of the movie layer directly,
 * with no solution screen around them. One rig, built before the first test, supplies file
 * addresses and the network object; each test builds its own viewer, so pan, zoom and full-screen
 * state do not pass between tests. The image tests feed in gestures and turns and read the
 * transform back, while the movie tests wait for ready or failed from a real load.
 */
#include "movie/movie.h"
#include "solution/lumimageloader.h"
#include "solution/lumswf.h"
#include "solution/panelswf.h"
#include "solutionrig.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The movie and image viewers: pan and zoom by the gesture rule, full screen, turns, and the
// movie layer's placement of a real movie from the content server.
class TestPictureViewers : public QObject
{
    Q_OBJECT

    std::unique_ptr<SolutionRig> m_rig;

private Q_SLOTS:
    void initTestCase()
    {
        m_rig = std::make_unique<SolutionRig>();
        QString error;
        QVERIFY2(m_rig->isValid(&error), qPrintable(error));
    }

    void panAndZoomByTheGestureRule_data()
    {
        QTest::addColumn<qreal>("contentScale");
        QTest::addColumn<QPointF>("mapped"); // where the area's (10, 10) lands
        // Pan 20,10 device pixels, then zoom 2x about (100, 100) device pixels.
        QTest::newRow("factor 1") << 1.0 << QPointF((10 + 20 - 100) * 2 + 100, (10 + 10 - 100) * 2 + 100);
        // 1.5 has the whole part 1.
        QTest::newRow("factor 1.5") << 1.5 << QPointF((10 + 20 - 100) * 2 + 100, (10 + 10 - 100) * 2 + 100);
        // At factor 2 the same device pixels are half as many units: a pan of 10, 5 and a centre
        // of 50, 50. So (10, 10) moves to (20, 15), and doubling about the centre lands it on
        // (-10, -20).
        QTest::newRow("factor 2") << 2.0 << QPointF((10 + 10 - 50) * 2 + 50, (10 + 5 - 50) * 2 + 50);
    }
    void panAndZoomByTheGestureRule()
    {
        QFETCH(qreal, contentScale);
        LumImageLoader viewer(QUrl(m_rig->file(u"cozumler/soru-9.png"_s)), contentScale);
        // Two separate steps fix the order: the pan is in place before the zoom, so the zoom
        // doubles the panned distance as well.
        viewer.gestureStep(20, 10, 1, 0, QPointF(100, 100));
        viewer.gestureStep(0, 0, 2, 0, QPointF(100, 100));
        QTEST(viewer.transform().map(QPointF(10, 10)), "mapped");
        // Rotation is never applied.
        viewer.gestureStep(0, 0, 1, 30, QPointF(0, 0));
        QCOMPARE(viewer.transform().m12(), 0.0);
        QCOMPARE(viewer.transform().m21(), 0.0);
    }

    void zoomedImageAfterATurnReturnsToItsPlace()
    {
        LumImageLoader viewer(QUrl(m_rig->file(u"cozumler/soru-9.png"_s)), 1);
        viewer.gestureStep(0, 0, 2, 0, QPointF(50, 80));
        // Proves that the zoom took hold; otherwise the identity check after the turn would pass
        // without testing anything.
        QCOMPARE(viewer.transform().m11(), 2.0);
        viewer.changeOrientation();
        QVERIFY(viewer.transform().isIdentity());
    }

    void fullScreenResetsZoomBothWays()
    {
        LumImageLoader viewer(QUrl(m_rig->file(u"cozumler/soru-9.png"_s)), 1);
        QSignalSpy show(&viewer, &PictureViewer::showPopUpRequested);
        QSignalSpy hide(&viewer, &PictureViewer::hidePopUpRequested);
        QCOMPARE(viewer.buttonLabel(), u"TAM EKRAN"_s);
        viewer.gestureStep(5, 5, 3, 0, QPointF(10, 10));
        viewer.toggleFullScreen();
        QVERIFY(viewer.fullScreen());
        QCOMPARE(show.size(), 1);
        QVERIFY(viewer.transform().isIdentity());
        QCOMPARE(viewer.buttonLabel(), u"KAPAT"_s);
        // Zooms again inside full screen, so that the way back also has something to reset.
        viewer.gestureStep(5, 5, 3, 0, QPointF(10, 10));
        viewer.toggleFullScreen();
        QVERIFY(viewer.transform().isIdentity());
        QCOMPARE(hide.size(), 1);
        QCOMPARE(viewer.buttonLabel(), u"TAM EKRAN"_s);
    }

    void turnInFullScreenLeavesIt()
    {
        LumImageLoader viewer(QUrl(m_rig->file(u"cozumler/soru-9.png"_s)), 1);
        viewer.setFullScreen(true);
        viewer.changeOrientation();
        QVERIFY(!viewer.fullScreen());
        QCOMPARE(viewer.buttonLabel(), u"TAM EKRAN"_s);
    }

    void fitScalesAndCentres_data()
    {
        QTest::addColumn<QSizeF>("frame");
        QTest::addColumn<QSizeF>("bounds");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QPointF>("offset");
        // The smaller ratio wins: 400/800 is 0.5 and 600/200 is 3. The scaled frame is 400 by 100,
        // and half of the 500 left over gives the offset 250.
        QTest::newRow("wider than the area")
            << QSizeF(800, 200) << QSizeF(400, 600) << 0.5 << QPointF(0, 250);
        // Here the height decides: 600/300 is 2 against 400/100, which is 4. The width becomes 200
        // and leaves 100 on either side.
        QTest::newRow("taller") << QSizeF(100, 300) << QSizeF(400, 600) << 2.0 << QPointF(100, 0);
        // An empty frame gives no ratio to divide by, so scale 1 without an offset is expected.
        QTest::newRow("empty frame") << QSizeF(0, 0) << QSizeF(400, 600) << 1.0 << QPointF(0, 0);
    }
    void fitScalesAndCentres()
    {
        QFETCH(QSizeF, frame);
        QFETCH(QSizeF, bounds);
        const PanelSWF::Fit fit = PanelSWF::fit(frame, bounds);
        QTEST(fit.scale, "scale");
        QTEST(fit.offset, "offset");
    }

    void movieLayerPlacesTheLoadedMovie()
    {
        LumSWF viewer(QUrl(m_rig->file(u"hareketli/soru-8.swf"_s)), &m_rig->network, 1);
        QSignalSpy ready(&viewer, &PictureViewer::ready);
        QSignalSpy asked(&viewer, &LumSWF::boundsRequested);
        viewer.setAreaBounds(QRectF(0, 64, 400, 500));
        QVERIFY(ready.wait(10000));
        PanelSWF *layer = viewer.layer();
        QVERIFY(layer->movie());
        // A movie of a single frame has nothing to play, so it may stand still.
        QVERIFY(layer->movie()->isPlaying() || layer->movie()->frameCount() <= 1);
        QVERIFY(layer->placed());
        QCOMPARE(layer->mask(), QRectF(0, 64, 400, 500));
        // The fit takes only the size of the bounds. Their top edge of 64 appears in the
        // container's transform below, not in the movie's offset.
        const PanelSWF::Fit fit = PanelSWF::fit(layer->frameSize(), QSizeF(400, 500));
        QCOMPARE(layer->movieScale(), fit.scale);
        QCOMPARE(layer->movieOffset(), fit.offset);
        QCOMPARE(layer->containerTransform().map(QPointF(0, 0)), QPointF(0, 64));
        // The container follows the area's pan and zoom on the screen.
        viewer.gestureStep(10, 0, 1, 0, QPointF());
        QCOMPARE(layer->containerTransform().map(QPointF(0, 0)), QPointF(10, 64));
        // Full screen asks the view for the new bounds; a turn resets the pan.
        viewer.setFullScreen(true);
        QCOMPARE(asked.size(), 1);
        viewer.setAreaBounds(QRectF(0, 0, 400, 700));
        QCOMPARE(layer->mask(), QRectF(0, 0, 400, 700));
        viewer.changeOrientation();
        QVERIFY(!viewer.fullScreen());
        viewer.dispose();
        // Polled, because the layer need not be gone by the time dispose returns.
        QTRY_VERIFY(!viewer.layer());
    }

    void movieThatCannotLoadFails_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("missing") << u"hareketli/yok.swf"_s;
        QTest::newRow("no movie") << u"sayfalar/cozum-7.html"_s;
    }
    void movieThatCannotLoadFails()
    {
        QFETCH(QString, file);
        LumSWF viewer(QUrl(m_rig->file(file)), &m_rig->network, 1);
        QSignalSpy failed(&viewer, &PictureViewer::failed);
        // The spy is attached after construction, so the failure has to be reported later, from
        // the event loop.
        QVERIFY(failed.wait(10000));
        QVERIFY(!viewer.isReady());
        QVERIFY(viewer.hasFailed());
    }

    void imageWithoutAddressFails()
    {
        LumImageLoader viewer(QUrl(), 1);
        QSignalSpy failed(&viewer, &PictureViewer::failed);
        QVERIFY(failed.wait(1000));
        // A late report of a loaded picture must not turn a failed viewer into a ready one.
        viewer.imageLoaded();
        QVERIFY(!viewer.isReady());
    }
};

QTEST_MAIN(TestPictureViewers)
#include "tst_pictureviewers.moc"
