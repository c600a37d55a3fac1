/*
 * Tests how QORPermission settles a permission: at once with granted or refused, or by asking the
 * user and waiting. The fake extension reports a chosen status, records the requests made to it
 * and plays the user's later reply through answer(). The platform is passed in as an OS name and
 * API level, so the tests run the same on any machine. A reply ends the wait and is reported once,
 * whatever the extension says afterwards.
 */
#include "device/qorpermission.h"
#include "device/qorpermissiondesktop.h"
#include "device/qorpermissionfake.h"

#include <QSignalSpy>
#include <QTest>

class TestQORPermission : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstAnswer_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("os");
        QTest::addColumn<int>("api");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("answer"); // "granted", "refused" or "asks"
        // The rows up to API 20 carry the status "denied" and are still granted, which shows that
        // the status has no say there. It counts in the Android 19 rows below.
        QTest::newRow("no extension support") << false << "android" << 19 << "denied"
                                              << "granted";
        QTest::newRow("ios") << true << "ios" << 0 << "denied"
                             << "granted";
        QTest::newRow("desktop") << true << "" << 0 << "denied"
                                 << "granted";
        QTest::newRow("android 20") << true << "android" << 20 << "denied"
                                    << "granted";
        QTest::newRow("android 19 authorised") << true << "android" << 19 << "authorised"
                                               << "granted";
        QTest::newRow("android 19 denied") << true << "android" << 19 << "denied"
                                           << "refused";
        // An unknown status refuses at once instead of asking, so the app is not left waiting.
        QTest::newRow("android 19 unknown") << true << "android" << 19 << "unknown"
                                            << "refused";
        QTest::newRow("android 19 restricted") << true << "android" << 19 << "restricted"
                                               << "refused";
        // This status and should_explain are the two that lead to a question. The others settle
        // the matter without one.
        QTest::newRow("android 19 not determined") << true << "android" << 19 << "not_determined"
                                                   << "asks";
        QTest::newRow("android 19 should explain") << true << "android" << 19 << "should_explain"
                                                   << "asks";
    }
    void firstAnswer()
    {
        QFETCH(bool, supported);
        QFETCH(QString, os);
        QFETCH(int, api);
        QFETCH(QString, status);
        QFETCH(QString, answer);
        FakePermissionsExtension ext(status);
        ext.setSupported(supported);
        QORPermission permission(&ext, {os, api});
        QSignalSpy granted(&permission, &QORPermission::granted);
        QSignalSpy refused(&permission, &QORPermission::refused);
        // The answer comes during this call, not later through the event loop. The spies must be
        // connected before it, and the counts can be read right after it.
        permission.checkPermission(QORPermission::WRITE_EXTERNAL_STORAGE);
        QCOMPARE(granted.count(), answer == QLatin1String("granted") ? 1 : 0);
        QCOMPARE(refused.count(), answer == QLatin1String("refused") ? 1 : 0);
        // The request carries Android's full permission name. In the rows that do not ask, the
        // list must stay empty: a needless question would be a failure even with the right signal.
        QCOMPARE(ext.requests(),
                 answer == QLatin1String("asks")
                     ? QStringList{QStringLiteral("android.permission.WRITE_EXTERNAL_STORAGE")}
                     : QStringList{});
        QCOMPARE(permission.isWaiting(), answer == QLatin1String("asks"));
    }

    void userAnswer_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("granted");
        QTest::newRow("authorised") << "authorised" << true;
        QTest::newRow("denied") << "denied" << false;
        QTest::newRow("restricted") << "restricted" << false;
        // On the first check this status leads to a question, but as a reply it refuses. Asking
        // again here could go round without end.
        QTest::newRow("should explain") << "should_explain" << false;
        // Start-up waits for an answer, so the statuses without a meaning here refuse too.
        QTest::newRow("not determined again") << "not_determined" << false;
        QTest::newRow("unknown") << "unknown" << false;
    }
    void userAnswer()
    {
        QFETCH(QString, status);
        QFETCH(bool, granted);
        // Begins with a status that makes checkPermission ask, so that the row's own status
        // arrives as the reply.
        FakePermissionsExtension ext(QStringLiteral("not_determined"));
        QORPermission permission(&ext, {QStringLiteral("android"), 16});
        QSignalSpy grantedSpy(&permission, &QORPermission::granted);
        QSignalSpy refusedSpy(&permission, &QORPermission::refused);
        permission.checkPermission(QORPermission::WRITE_EXTERNAL_STORAGE);
        // Until the user replies neither signal may come, or start-up would go on too early.
        QCOMPARE(grantedSpy.count() + refusedSpy.count(), 0);
        QCOMPARE(permission.permission(), QORPermission::WRITE_EXTERNAL_STORAGE);
        ext.answer(status);
        QCOMPARE(grantedSpy.count(), granted ? 1 : 0);
        QCOMPARE(refusedSpy.count(), granted ? 0 : 1);
        // The subscription is gone: a later change is not a second answer.
        ext.answer(QStringLiteral("authorised"));
        // The late "authorised" must not turn a refusal into a grant: the sum stays at 1 in each
        // row.
        QCOMPARE(grantedSpy.count() + refusedSpy.count(), 1);
    }

    void askingAgainSubscribesOnce()
    {
        FakePermissionsExtension ext(QStringLiteral("should_explain"));
        QORPermission permission(&ext, {QStringLiteral("android"), 19});
        QSignalSpy granted(&permission, &QORPermission::granted);
        permission.checkPermission(QORPermission::WRITE_EXTERNAL_STORAGE);
        permission.checkPermission(QORPermission::WRITE_EXTERNAL_STORAGE);
        // Both calls reach the extension, but they share one subscription. With two, the single
        // reply below would raise granted twice.
        QCOMPARE(ext.requests().size(), 2);
        ext.answer(QStringLiteral("authorised"));
        QCOMPARE(granted.count(), 1);
    }

    void desktopGrantsAtOnce()
    {
        // The real desktop extension, not the fake, with an empty OS name and level 0: the grant
        // has to come within the call, with no reply to wait for.
        DesktopPermissionsExtension ext;
        QORPermission permission(&ext, {QString(), 0});
        QSignalSpy granted(&permission, &QORPermission::granted);
        permission.checkPermission(QORPermission::WRITE_EXTERNAL_STORAGE);
        QCOMPARE(granted.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestQORPermission)
#include "tst_qorpermission.moc"
