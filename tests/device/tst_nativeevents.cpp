/*
 * Tests how NativeEvents reduces an extension's state events to changes between active and
 * inactive, and how Network decides whether the service can be reached. A fake extension raises
 * the events and records the idle modes and remedies asked of it, while a spy counts systemStatus.
 * NativeEvents, Network and Server keep state shared by the whole process, so each test sets up
 * what it reads before reading it. The desktop tests put DesktopAppExtension::eventsFor in front
 * of the same chain.
 */
#include "config/server.h"
#include "device/desktopappextension.h"
#include "device/nativeevents.h"
#include "device/network.h"
#include "fakeappextension.h"

#include <QSignalSpy>
#include <QTest>

using E = AppExtension::StateEvent;
// The list has to be a known metatype before it can serve as a test data column.
Q_DECLARE_METATYPE(QList<AppExtension::StateEvent>)

class TestNativeEvents : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void trips_data()
    {
        QTest::addColumn<QList<E>>("events");
        // Counts changes in both directions, so a completed trip away and back adds 2, while the
        // remedies column counts only the returns.
        QTest::addColumn<int>("raised");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("remedies");
        QTest::newRow("deactivate, background") << QList<E>{E::Deactivate, E::Background} << 1 << false << 0;
        // Deactivate makes the first change and Foreground the second. Background and Activate
        // only confirm the state already reached, so they raise nothing.
        QTest::newRow("one trip, all four events")
            << QList<E>{E::Deactivate, E::Background, E::Foreground, E::Activate} << 2 << true << 1;
        QTest::newRow("activate while active") << QList<E>{E::Activate} << 0 << true << 0;
        QTest::newRow("foreground while active") << QList<E>{E::Foreground} << 0 << true << 0;
        QTest::newRow("background only") << QList<E>{E::Background, E::Activate} << 2 << true << 1;
        QTest::newRow("repeated deactivations")
            << QList<E>{E::Deactivate, E::Deactivate, E::Background, E::Activate, E::Activate} << 2 << true
            << 1;
        // Either event of a pair is enough by itself: Background with Foreground is one trip,
        // Deactivate with Activate the next, giving 2 + 2 changes.
        QTest::newRow("two trips") << QList<E>{E::Background, E::Foreground, E::Deactivate, E::Activate} << 4
                                   << true << 2;
    }

    void trips()
    {
        QFETCH(QList<E>, events);
        QFETCH(int, raised);
        QFETCH(bool, active);
        QFETCH(int, remedies);
        FakeAppExtension ext;
        // Starts the shared instance as active again. The first row leaves it inactive, and
        // without this the next row's Deactivate would change nothing.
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
        // One change on leaving and one on returning: setting up the extension does not count as a
        // change.
        QCOMPARE(ext.idleChanges, 2);
    }

    void reinitDropsTheOldExtension()
    {
        FakeAppExtension first;
        FakeAppExtension second;
        NativeEvents::init(&first);
        NativeEvents::init(&second);
        QSignalSpy spy(NativeEvents::instance(), &NativeEvents::systemStatus);
        // The second init must have cut the link to the first extension, or its events would still
        // move the shared state.
        first.raise(E::Deactivate);
        QCOMPARE(spy.count(), 0);
        second.raise(E::Deactivate);
        QCOMPARE(spy.count(), 1);
    }

    // The desktop's application states, as state events, through NativeEvents.
    void desktopStates_data()
    {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<int>("raised");
        QTest::addColumn<bool>("active");
        QTest::newRow("focus lost") << QList<int>{Qt::ApplicationInactive} << 1 << false;
        QTest::newRow("focus lost and back")
            << QList<int>{Qt::ApplicationInactive, Qt::ApplicationActive} << 2 << true;
        // Going from inactive to hidden is still the same absence, so the three states make 2
        // changes, not 3.
        QTest::newRow("hidden through inactive, back")
            << QList<int>{Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationActive} << 2 << true;
        QTest::newRow("suspended at once")
            << QList<int>{Qt::ApplicationSuspended, Qt::ApplicationActive} << 2 << true;
    }

    void desktopStates()
    {
        QFETCH(QList<int>, states);
        QFETCH(int, raised);
        QFETCH(bool, active);
        FakeAppExtension ext;
        NativeEvents::init(&ext);
        QSignalSpy spy(NativeEvents::instance(), &NativeEvents::systemStatus);
        // Matches the active state that init starts with. eventsFor needs both ends of each step,
        // so the previous state is carried along.
        Qt::ApplicationState from = Qt::ApplicationActive;
        for (int s : states) {
            const auto to = Qt::ApplicationState(s);
            for (E e : DesktopAppExtension::eventsFor(from, to))
                ext.raise(e);
            from = to;
        }
        QCOMPARE(int(spy.count()), raised);
        QCOMPARE(NativeEvents::active(), active);
        // One remedy for each completed trip: 2 changes give 1, and the single change of "focus
        // lost" gives 1 / 2 = 0 in integer division.
        QCOMPARE(ext.remedies, raised / 2);
    }

    void networkStatusIsReadAtEachCall()
    {
        Server::resetDefaults();
        // The base address is a remote one, so the function given to Network::init decides the
        // answer.
        Server::setPublisher(
            QJsonObject{{QStringLiteral("BASE"), QStringLiteral("https://icerik.example/m.php?ver=3")}},
            QString(), QStringLiteral("1"));
        std::optional<bool> reachable = false;
        // The lambda refers to the local variable, so assigning to it changes the next answer. It
        // must not be called once this test has returned: a later test has to install its own
        // function before it asks for the status.
        Network::init([&] { return reachable; });
        QVERIFY(!Network::status());
        reachable = true; // the network comes back: no event, the next read sees it
        QVERIFY(Network::status());
        reachable = std::nullopt; // the backend cannot tell: count as reachable
        QVERIFY(Network::status());
    }

    void serviceOnThisMachineNeedsNoNetwork_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:18480/mobile_solved/mobile_watch.php?ver=3" << true;
        // Host names are compared without regard to case.
        QTest::newRow("localhost") << "http://LocalHost:8080/m.php?ver=3" << true;
        QTest::newRow("::1") << "http://[::1]:8080/m.php?ver=3" << true;
        QTest::newRow("remote") << "https://icerik.example/m.php?ver=3" << false;
        QTest::newRow("look-alike") << "http://127.0.0.1.example/m.php?ver=3" << false;
    }

    void serviceOnThisMachineNeedsNoNetwork()
    {
        QFETCH(QString, base);
        QFETCH(bool, reachable);
        Server::resetDefaults();
        Server::setPublisher(QJsonObject{{QStringLiteral("BASE"), base}}, QString(), QStringLiteral("1"));
        // The backend always reports no network, so a true status can only come from the address.
        Network::init([] { return std::optional<bool>(false); });
        QCOMPARE(Network::status(), reachable);
        Server::resetDefaults();
    }
};

QTEST_GUILESS_MAIN(TestNativeEvents)
#include "tst_nativeevents.moc"
