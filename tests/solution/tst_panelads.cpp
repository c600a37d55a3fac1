/*
 * Runs PanelADS and StartAdvertisement against files of the content server and checks when a panel
 * shows its close button, opens its redirect and finishes. The tests call start() and then play
 * the view's part with imageLoaded(), imageFailed(), touchEnded() and closePressed(). All panels
 * share the rig, the counting browser and the finish counter, which init() resets before each test
 * together with the image cache and the server's faults.
 */
#include "controls/imageloaderwithcache.h"
#include "device/qorstageorientation.h"
#include "solution/panelads.h"
#include "solution/startadvertisement.h"
#include "solutionrig.h"

#include <QDir>
#include <QFile>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The advertisement panel on real files of the content server: the image through the cached
// loader, the video through Qt Multimedia. Only the image display's own "loaded"/"ioError" are
// played by the test (the view reports them).
class TestPanelAds : public QObject
{
    Q_OBJECT

    std::unique_ptr<SolutionRig> m_rig;
    CountingBrowser m_browser;
    int m_finishes = 0;

    std::unique_ptr<PanelADS> panel(const QJsonObject &ad)
    {
        // Adds 1 for a finish with true and 100 for one with false, so a single number shows both
        // count and kind: 1 is one proper finish, 2 is a double one, 100 is one with false.
        return std::make_unique<PanelADS>(ad, PanelADS::Services{&m_rig->network, &m_browser, false},
                                          [this](bool done) { m_finishes += done ? 1 : 100; });
    }
    // The size 34798 goes with the default image. damagedCachedImageFinishesAtOnce() writes a file
    // of the same length and has to change with it.
    QJsonObject imageAd(const QString &file = u"reklamlar/reklam-1.png"_s) const
    {
        return {{u"type"_s, u"image"_s}, {u"url"_s, m_rig->file(file)}, {u"image_size"_s, 34798}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_rig = std::make_unique<SolutionRig>();
        QString error;
        QVERIFY2(m_rig->isValid(&error), qPrintable(error));
    }
    void init()
    {
        m_finishes = 0;
        m_browser.opened.clear();
        // Without this, an image cached by an earlier test would be used, and the download faults
        // would never come into play.
        QDir(ImageLoaderWithCache::cacheFolder()).removeRecursively();
        m_rig->server->clearFaults();
    }

    // Only the boolean true and the number 1 give a button; the text "true" does not.
    void closeButtonRule_data()
    {
        QTest::addColumn<QJsonValue>("pass");
        QTest::addColumn<bool>("button");
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("1") << QJsonValue(1) << true;
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("absent") << QJsonValue() << false;
        QTest::newRow("text") << QJsonValue(u"true"_s) << false;
    }
    void closeButtonRule()
    {
        QFETCH(QJsonValue, pass);
        QJsonObject ad = imageAd();
        // The "absent" row holds a null value, which means that the key is left out, not that null
        // is sent.
        if (!pass.isNull())
            ad.insert(u"pass"_s, pass);
        auto p = panel(ad);
        p->start();
        QTRY_VERIFY(!p->image()->source().isEmpty());
        // Even with "pass" set, there is no button until the view has reported the image as
        // loaded.
        QVERIFY(!p->closeButton());
        p->imageLoaded();
        QTEST(p->closeButton(), "button");
        p->closePressed();
        // Pressing where there is no button must not finish the panel, so the counter stays 0 in
        // those rows.
        QCOMPARE(m_finishes, p->closeButton() ? 1 : 0);
    }

    void imageShowsForItsTimeThenFinishesOnce()
    {
        QJsonObject ad = imageAd();
        ad.insert(u"time"_s, 1);
        ad.insert(u"pass"_s, true);
        auto p = panel(ad);
        QElapsedTimer clock;
        clock.start();
        p->start();
        QTRY_VERIFY(!p->image()->source().isEmpty());
        p->imageLoaded();
        QSignalSpy finished(p.get(), &PanelADS::finished);
        QVERIFY(finished.wait(3000));
        // "time" is in seconds. The clock started before the panel did, so a finish before 1000 ms
        // would be too early.
        QVERIFY(clock.elapsed() >= 1000);
        QCOMPARE(m_finishes, 1);
        QVERIFY(!p->image());
        // A second ending after the first changes nothing.
        p->closePressed();
        p->imageFailed();
        QCOMPARE(m_finishes, 1);
    }

    void redirectOpensOnTouchAndThePanelStays()
    {
        QJsonObject ad = imageAd();
        ad.insert(u"pass"_s, true);
        ad.insert(u"redirect"_s, m_rig->file(u"sayfalar/kampanya.html"_s));
        auto p = panel(ad);
        p->start();
        // Touches work before the image is loaded, and each one opens the page again without
        // finishing the panel.
        p->touchEnded();
        p->touchEnded();
        QCOMPARE(m_browser.opened.size(), 2);
        QCOMPARE(m_browser.opened[0], QUrl(m_rig->file(u"sayfalar/kampanya.html"_s)));
        QCOMPARE(m_finishes, 0);
        p->imageLoaded();
        p->closePressed();
        QCOMPARE(m_finishes, 1);
        QCOMPARE(m_browser.opened.size(), 2);
        // Without a redirect, touches open nothing.
        auto plain = panel(imageAd());
        plain->start();
        plain->touchEnded();
        QCOMPARE(m_browser.opened.size(), 2);
    }

    void imageThatCannotBeShownFinishesAtOnce_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("fault");
        QTest::newRow("missing file") << u"reklamlar/yok.png"_s << int(ContentServer::NoFault);
        QTest::newRow("dropped download") << u"reklamlar/reklam-1.png"_s << int(ContentServer::Drop);
        QTest::newRow("short download") << u"reklamlar/reklam-1.png"_s << int(ContentServer::Short);
        QTest::newRow("no file name") << u""_s << int(ContentServer::NoFault);
    }
    void imageThatCannotBeShownFinishesAtOnce()
    {
        QFETCH(QString, file);
        QFETCH(int, fault);
        if (fault != ContentServer::NoFault)
            m_rig->server->setFault(u"/files/reklamlar/"_s, ContentServer::Fault(fault));
        QJsonObject ad = imageAd(file);
        // An address that ends in "/files/" leaves no file name for the loader to use.
        if (file.isEmpty())
            ad.insert(u"url"_s, m_rig->host() + u"/files/"_s);
        auto p = panel(ad);
        QSignalSpy finished(p.get(), &PanelADS::finished);
        p->start();
        // Well before the panel's own limit.
        QVERIFY(finished.wait(5000));
        QCOMPARE(m_finishes, 1);
    }

    void damagedCachedImageFinishesAtOnce()
    {
        // The cached copy has the expected size but is no image: the display reports an error.
        QDir().mkpath(ImageLoaderWithCache::cacheFolder());
        QFile damaged(ImageLoaderWithCache::cacheFile(m_rig->file(u"reklamlar/reklam-1.png"_s)));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(34798, 'x'));
        // Closing writes the buffered bytes out, so that the file has its full size when start()
        // looks at it.
        damaged.close();
        auto p = panel(imageAd());
        p->start();
        // Compared without waiting: a cached copy of the expected size is taken within start()
        // itself.
        QCOMPARE(p->image()->source(), QUrl::fromLocalFile(damaged.fileName()));
        p->imageFailed();
        QCOMPARE(m_finishes, 1);
    }

    void videoReadyShowsTheCloseButtonAndItsEndFinishes()
    {
        QJsonObject ad{{u"type"_s, u"video"_s},
                       {u"url"_s, m_rig->file(u"reklamlar/reklam-video.webm"_s)},
                       {u"pass"_s, true}};
        auto p = panel(ad);
        p->start();
        QVERIFY(p->player());
        QTRY_VERIFY_WITH_TIMEOUT(p->isReady(), 10000);
        QVERIFY(p->closeButton());
        // Once the video is ready no timer runs, so the finish awaited below comes from the end of
        // the video.
        QVERIFY(!p->finishTimerActive());
        QSignalSpy finished(p.get(), &PanelADS::finished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(m_finishes, 1);
        QVERIFY(!p->player());
    }

    void videoThatCannotPlayFinishes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("missing") << u"reklamlar/yok.webm"_s;
        QTest::newRow("no video") << u"sayfalar/kampanya.html"_s;
    }
    void videoThatCannotPlayFinishes()
    {
        QFETCH(QString, file);
        auto p = panel({{u"type"_s, u"video"_s}, {u"url"_s, m_rig->file(file)}});
        QSignalSpy finished(p.get(), &PanelADS::finished);
        p->start();
        // Waits longer than the panel's own load limit, so the test passes whether the player
        // reports an error or the limit runs out.
        QVERIFY(finished.wait(PanelADS::LOAD_LIMIT_MS + 5000));
        QCOMPARE(m_finishes, 1);
    }

    void clearCancelsTheTimer()
    {
        QJsonObject ad = imageAd();
        ad.insert(u"time"_s, 1);
        auto p = panel(ad);
        p->start();
        QVERIFY(p->finishTimerActive());
        p->clear();
        QVERIFY(!p->finishTimerActive());
        QVERIFY(!p->image());
        p->touchEnded();
        // 1300 ms is past the one second set in "time", when the timer would have fired.
        QTest::qWait(1300); // proves an absence: the cancelled timer never finishes the panel
        QCOMPARE(m_finishes, 0);
    }

    // The test emits the two orientation signals itself. The first must take the panel away, and
    // the second must build a new one from the same record, until the advertisement has been
    // closed.
    void startAdvertisementRebuiltOnTurnsUntilDone()
    {
        StartAdvertisement start(PanelADS::Services{&m_rig->network, &m_browser, false});
        QJsonObject ad = imageAd();
        ad.insert(u"status"_s, true);
        ad.insert(u"pass"_s, true);
        start.show(ad);
        QPointer<PanelADS> first = start.panel();
        QVERIFY(first);
        first->start();
        Q_EMIT QORStageOrientation::instance()->orientationChanging();
        QVERIFY(!start.panel());
        // Accepts a panel that is already deleted, where the QPointer is null, as well as one that
        // still exists but is inactive.
        QVERIFY(!first || !first->isActive());
        Q_EMIT QORStageOrientation::instance()->orientationChanged();
        QPointer<PanelADS> second = start.panel();
        QVERIFY(second && second != first);
        QCOMPARE(second->record(), ad);
        second->start();
        second->imageLoaded();
        second->closePressed();
        // Retried through the event loop, as the panel may be let go only after closePressed() has
        // returned.
        QTRY_VERIFY(!start.panel());
        QVERIFY(start.advertisement().isEmpty());
        // Once done, turns bring nothing back.
        Q_EMIT QORStageOrientation::instance()->orientationChanging();
        Q_EMIT QORStageOrientation::instance()->orientationChanged();
        QVERIFY(!start.panel());
    }
};

QTEST_MAIN(TestPanelAds)
#include "tst_panelads.moc"
