#include "config/server.h"
#include "overlays/overlays.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The app-wide overlays and the OVERLAY_STATUS value that the lesson canvas follows.
class TestOverlays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Server::resetDefaults(); }

    void overlayStatusFollowsTheLatestOperation()
    {
        Overlays overlays;
        QSignalSpy status(&overlays, &Overlays::overlayStatus);
        QSignalSpy alerts(&overlays, &Overlays::alertAdded);
        overlays.hideLoading(); // nothing shown: still false
        QCOMPARE(status.takeFirst().at(0).toBool(), false);
        overlays.showLoading();
        overlays.showLoading(); // already shown: no event
        QCOMPARE(status.count(), 1);
        overlays.showAlert(u"Bir uyarı"_s);
        overlays.hideLoading();
        QCOMPARE(status.last().at(0).toBool(), false);
        QVERIFY(overlays.overlayShown() == false);
        QCOMPARE(overlays.alerts().size(), 1); // the alert is still up
        QCOMPARE(alerts.last().at(1).toString(), Server::PUBLISHER);
        QCOMPARE(alerts.last().at(2).toString(), u"Bir uyarı"_s);

        // Closing the alert by its button raises false; hiding with none up still raises false.
        status.clear();
        overlays.alertClosed(alerts.last().at(0).toInt());
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.last().at(0).toBool(), false);
        overlays.hideAlert();
        QCOMPARE(status.count(), 2);

        // hideAlert removes the most recent one.
        QSignalSpy removed(&overlays, &Overlays::alertRemoved);
        overlays.showAlert(u"bir"_s);
        overlays.showAlert(u"iki"_s);
        overlays.hideAlert();
        QCOMPARE(removed.last().at(0).toInt(), alerts.last().at(0).toInt());
        QCOMPARE(overlays.alerts().size(), 1);

        // Once the user has closed the latest alert, hideAlert leaves the older one up.
        const int older = overlays.alerts().first();
        overlays.showAlert(u"üç"_s);
        overlays.alertClosed(alerts.last().at(0).toInt());
        removed.clear();
        overlays.hideAlert();
        QCOMPARE(removed.count(), 0);
        QCOMPARE(overlays.alerts(), QList<int>{older});
        QCOMPARE(status.last().at(0).toBool(), false);

        // Pop-ups: shown raises true; hiding an unknown one raises false and frees nothing.
        QSignalSpy popUps(&overlays, &Overlays::popUpRemoved);
        QPointer<QObject> popUp = new QObject;
        QObject stranger;
        QSignalSpy popUpsAdded(&overlays, &Overlays::popUpAdded);
        overlays.showPopUp(popUp);
        QCOMPARE(status.last().at(0).toBool(), true);
        // Shown again while up: still one pop-up, which one hide removes.
        status.clear();
        overlays.showPopUp(popUp);
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.last().at(0).toBool(), true);
        QCOMPARE(popUpsAdded.count(), 1);
        overlays.hidePopUp(&stranger);
        QCOMPARE(status.last().at(0).toBool(), false);
        QCOMPARE(popUps.count(), 0);
        overlays.hidePopUp(popUp);
        QCOMPARE(popUps.count(), 1);
        QTRY_VERIFY(popUp.isNull()); // freed when asked
    }
};

QTEST_GUILESS_MAIN(TestOverlays)
#include "tst_overlays.moc"
