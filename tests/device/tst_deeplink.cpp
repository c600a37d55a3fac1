/*
 * Tests DeepLink from three sides: taking the id out of a link, keeping one pending id in an
 * instance, and passing a link between two processes over a local socket. The first two call
 * DeepLink directly, while the hand-over tests start a helper program through runSecond and judge
 * it by its exit code. What the helper delivers shows up as signals on the first instance, which
 * lives in this thread, so the tests have to run the event loop while they wait.
 */
#include "device/deeplink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString shareLink =
    u"https://paylas.mavikus.example/mavikusplumora/share.php?action=open_plumora_app&p=mavikus&app=com.mavikus.cozum&id=812"_s;
}

// Share links taken apart, the launch link and links handed over by a later start in a process of
// its own.
class TestDeepLink : public QObject
{
    Q_OBJECT
    QTemporaryDir m_runtime;

    // Sockets lie in the temporary directory, so they cannot meet those of an installed app. Each
    // test uses its own tag to keep clear of the others.
    QString socketName(const QString &tag) const { return m_runtime.filePath(u"qor-"_s + tag); }

    // Runs the helper to its end and returns its exit code, or -1 if it does not start within 5
    // seconds or finish within 10. The helper's own codes are 0, 2 and 3, so -1 cannot be mistaken
    // for one of them. Its executable must lie beside this test's.
    int runSecond(const QString &name, const QStringList &arguments)
    {
        QProcess second;
        second.start(QDir(QCoreApplication::applicationDirPath()).filePath(u"deeplink-second"_s),
                     QStringList{name} + arguments);
        if (!second.waitForStarted(5000))
            return -1;
        // The hand-over needs this process's event loop: wait on its signal, not by blocking.
        QSignalSpy finished(&second, &QProcess::finished);
        if (!finished.wait(10000))
            return -1;
        return second.exitCode();
    }

private Q_SLOTS:
    void idFromLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("id");
        QTest::newRow("share address") << shareLink << true << u"812"_s;
        QTest::newRow("further parameters stay in the id")
            << u"https://h/xplumora/share.php?id=812&utm=kitap&x=1"_s << true << u"812&utm=kitap&x=1"_s;
        // The id is what stands between the first "id=" and the next one. The "&" before the
        // second is not a separator here, so it stays: "5&".
        QTest::newRow("up to the next id=") << u"https://h/share?id=5&id=6"_s << true << u"5&"_s;
        // Only the first ":/" goes: "8:/1:/2" becomes "81:/2".
        QTest::newRow(":/ removed once") << u"mavikus://h/share?id=8:/1:/2"_s << true << u"81:/2"_s;
        QTest::newRow("no /share") << u"https://h/page.php?id=812"_s << false << QString();
        QTest::newRow("no id=") << u"https://h/share.php?q=812"_s << false << QString();
        QTest::newRow("empty") << QString() << false << QString();
    }
    void idFromLink()
    {
        QFETCH(QString, link);
        QFETCH(bool, found);
        QFETCH(QString, id);
        const std::optional<QString> got = DeepLink::idFromLink(link);
        // Presence is compared before the text, so a link without an id is told apart from one
        // whose id is empty, and *got is read only when there is a value.
        QCOMPARE(got.has_value(), found);
        if (found)
            QCOMPARE(*got, id);
    }

    void invokeKeepsOrReplaces()
    {
        DeepLink link;
        QSignalSpy opened(&link, &DeepLink::opened);
        link.invoke({shareLink});
        QCOMPARE(opened.size(), 1);
        QCOMPARE(link.pendingId(), u"812"_s);
        // Nothing usable: the pending link stays and nothing is raised.
        link.invoke({});
        // The empty first argument decides: the good link behind it is not picked up.
        link.invoke({QString(), shareLink});
        link.invoke({u"https://h/page?id=9"_s});
        QCOMPARE(opened.size(), 1);
        QCOMPARE(link.pendingId(), u"812"_s);
        // A second link before the first is handled replaces it.
        link.invoke({u"https://h/share?id=900"_s});
        QCOMPARE(opened.size(), 2);
        QCOMPARE(link.data(), std::optional<QString>(u"900"_s));
        link.clearPending();
        QVERIFY(!link.hasPending());
    }

    void launchLinkIsPending()
    {
        DeepLink link;
        // Becoming the instance and taking its own launch link happen in the same init call, so
        // the id must be readable as soon as it returns.
        QCOMPARE(link.init(socketName(u"launch"_s), {shareLink}), DeepLink::Start::Primary);
        QVERIFY(link.isListening());
        QCOMPARE(link.pendingId(), u"812"_s);
    }

    void secondStartHandsItsLinkOver()
    {
        const QString name = socketName(u"handover"_s);
        DeepLink first;
        QCOMPARE(first.init(name, {}), DeepLink::Start::Primary);
        QVERIFY(!first.hasPending());
        QSignalSpy opened(&first, &DeepLink::opened);
        QSignalSpy activation(&first, &DeepLink::activationRequested);

        QCOMPARE(runSecond(name, {u"https://h/xplumora/share.php?id=77"_s}), 0);
        // The helper's exit shows that it has sent its link, not that this process has read it,
        // hence the polling.
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 5000);
        QCOMPARE(first.pendingId(), u"77"_s);
        // A hand-over with a link asks for activation too, so the count already stands at 1 before
        // the start without a link adds another.
        QCOMPARE(activation.size(), 1);

        // A start without a link still ends, bringing the window forward, and leaves the link.
        QCOMPARE(runSecond(name, {}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(activation.size(), 2, 5000);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(first.pendingId(), u"77"_s);
    }

    void leftoverSocketIsTakenOver()
    {
        const QString name = socketName(u"stale"_s);
        {
            // An instance that ended abruptly leaves its socket file behind; nobody answers on it.
            QFile leftover(name);
            QVERIFY(leftover.open(QIODevice::WriteOnly));
        }
        // Nobody listens behind the plain file, so the helper has no one to hand its link to and
        // answers 3 instead of 0.
        QCOMPARE(runSecond(name, {shareLink}), 3);
    }

    void malformedHandOverIsDropped()
    {
        const QString name = socketName(u"malformed"_s);
        DeepLink first;
        QCOMPARE(first.init(name, {}), DeepLink::Start::Primary);
        QSignalSpy opened(&first, &DeepLink::opened);
        QSignalSpy activation(&first, &DeepLink::activationRequested);
        // Three ways to be wrong: a JSON object, an array of numbers instead of strings, and a
        // message 10 bytes over the limit that never sends its newline.
        for (const QByteArray &bytes : {QByteArray("{\"id\": 1}\n"), QByteArray("[1, 2]\n"),
                                        QByteArray(DeepLink::MAX_MESSAGE_BYTES + 10, 'a')}) {
            QLocalSocket socket;
            socket.connectToServer(name);
            QVERIFY(socket.waitForConnected(2000));
            // The listening side runs in this same thread, so it can read and close only while
            // closed.wait() runs the event loop. The spy has to exist before that.
            QSignalSpy closed(&socket, &QLocalSocket::disconnected);
            socket.write(bytes);
            QVERIFY(socket.waitForBytesWritten(2000));
            QVERIFY(closed.wait(5000));
        }
        QCOMPARE(opened.size(), 0);
        // A dropped message does not even bring the window forward, unlike a proper hand-over with
        // no arguments.
        QCOMPARE(activation.size(), 0);
        // The instance still takes a proper hand-over afterwards.
        QCOMPARE(runSecond(name, {shareLink}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 5000);
    }
};

QTEST_GUILESS_MAIN(TestDeepLink)
#include "tst_deeplink.moc"
