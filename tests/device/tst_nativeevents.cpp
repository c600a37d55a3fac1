#include "device/nativeevents.h"
#include "device/network.h"
#include "fakeappextension.h"

#include <QSignalSpy>
#include <QTest>

using E = AppExtension::StateEvent;
Q_DECLARE_METATYPE(QList<AppExtension::StateEvent>)

class TestNativeEvents : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void trips_data()
    {
        QTest::addColumn<QList<E>>("events");
        QTest::addColumn<int>("raised");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("remedies");
        QTest::newRow("deactivate, background") << QList<E>{E::Deactivate, E::Background} << 1
                                                << false << 0;
        QTest::newRow("one trip, all four events")
            << QList<E>{E::Deactivate, E::Background, E::Foreground, E::Activate} << 2 << true << 1;
        QTest::newRow("activate while active") << QList<E>{E::Activate} << 0 << true << 0;
        QTest::newRow("foreground while active") << QList<E>{E::Foreground} << 0 << true << 0;
        QTest::newRow("background only") << QList<E>{E::Background, E::Activate} << 2 << true << 1;
        QTest::newRow("repeated deactivations")
            << QList<E>{E::Deactivate, E::Deactivate, E::Background, E::Activate, E::Activate}
            << 2 << true << 1;
        QTest::newRow("two trips")
            << QList<E>{E::Background, E::Foreground, E::Deactivate, E::Activate} << 4 << true
            << 2;
    }

    void trips()
    {
        QFETCH(QList<E>, events);
        QFETCH(int, raised);
        QFETCH(bool, active);
        QFETCH(int, remedies);
        FakeAppExtension ext;
        NativeEvents::init(&ext);
        QSignalSpy spy(NativeEvents::instance(), &NativeEvents::systemStatus);
        for (E e : events)
            ext.raise(e);
        QCOMPARE(int(spy.count()), raised);
        QCOMPARE(NativeEvents::active(), active);
        QCOMPARE(ext.remedies, remedies);
    }

    void idleModeFollowsTheFront()
    {
        FakeAppExtension ext;
        NativeEvents::init(&ext);
        QCOMPARE(ext.idle, AppExtension::IdleMode::Platform); // left alone until a trip
        ext.raise(E::Deactivate);
        QCOMPARE(ext.idle, AppExtension::IdleMode::Normal);
        ext.raise(E::Foreground);
        QCOMPARE(ext.idle, AppExtension::IdleMode::KeepAwake);
        QCOMPARE(ext.idleChanges, 2);
    }

    void reinitDropsTheOldExtension()
    {
        FakeAppExtension first;
        FakeAppExtension second;
        NativeEvents::init(&first);
        NativeEvents::init(&second);
        QSignalSpy spy(NativeEvents::instance(), &NativeEvents::systemStatus);
        first.raise(E::Deactivate);
        QCOMPARE(spy.count(), 0);
        second.raise(E::Deactivate);
        QCOMPARE(spy.count(), 1);
    }

    void networkStatusIsReadAtEachCall()
    {
        std::optional<bool> reachable = false;
        Network::init([&] { return reachable; });
        QVERIFY(!Network::status());
        reachable = true; // the network comes back: no event, the next read sees it
        QVERIFY(Network::status());
        reachable = std::nullopt; // the backend cannot tell: count as reachable
        QVERIFY(Network::status());
    }
};

QTEST_GUILESS_MAIN(TestNativeEvents)
#include "tst_nativeevents.moc"
