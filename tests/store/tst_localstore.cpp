/*
 * Exercises a JSON key-value store against real files. Each case but the last makes its own
 * temporary folder and passes it, or a path inside it, to the store, so no case sees another's
 * data. A case then judges the result by the file on disk, by a second instance on the same folder
 * or by the path the store reports, because the store has to hold up across instances and
 * restarts.
 */
#include "store/localstore.h"
#include "store/storenames.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestLocalStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Test mode moves the standard locations to test folders, so the case that uses the default
    // folder never points at the user's real data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void writtenThroughAtOnce()
    {
        QTemporaryDir dir;
        LocalStore code(StoreNames::code(), dir.path());
        QVERIFY(!QFile::exists(code.filePath()));
        QVERIFY(code.setValue(QStringLiteral("code"), QStringLiteral("ABC123")));
        // The file on disk holds the value at once: a crash right now loses nothing.
        QFile file(code.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("code")),
                 QJsonValue(QStringLiteral("ABC123")));
        // Another instance of the same store, as after a restart, reads it back.
        QCOMPARE(LocalStore(StoreNames::code(), dir.path()).text(QStringLiteral("code")),
                 QStringLiteral("ABC123"));
    }

    void instancesOfOneNameAgree()
    {
        QTemporaryDir dir;
        LocalStore a(StoreNames::fcm(), dir.path());
        LocalStore b(StoreNames::fcm(), dir.path());
        // Both instances exist before this write, so b can only pass if it does not depend on what
        // it knew when it was constructed.
        a.setValue(QStringLiteral("fcm"), QStringLiteral("token-1"));
        QCOMPARE(b.text(QStringLiteral("fcm")), QStringLiteral("token-1"));
        b.setValue(QStringLiteral("other"), 3);
        QCOMPARE(a.value(QStringLiteral("other")).toInt(), 3);
        // The write through b must keep the key that a wrote; saving only b's own keys would lose
        // the token.
        QCOMPARE(a.text(QStringLiteral("fcm")), QStringLiteral("token-1"));
        QVERIFY(a.remove(QStringLiteral("fcm")));
        QVERIFY(!b.contains(QStringLiteral("fcm")));
    }

    void storesAreSeparate()
    {
        QTemporaryDir dir;
        LocalStore id(StoreNames::deviceId(), dir.path());
        LocalStore code(StoreNames::code(), dir.path());
        id.setValue(QStringLiteral("id"), QStringLiteral("x"));
        QVERIFY(!code.contains(QStringLiteral("id")));
        QVERIFY(id.filePath() != code.filePath());
    }

    void damagedFileReadsEmptyAndIsReplaced()
    {
        QTemporaryDir dir;
        LocalStore store(StoreNames::fcm(), dir.path());
        QDir().mkpath(dir.path());
        QFile file(store.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The text stops inside a string, as a write cut short would leave it, so it does not
        // parse as JSON.
        file.write("{\"fcm\": \"trun");
        file.close();
        QCOMPARE(store.value(QStringLiteral("fcm")), QJsonValue(QJsonValue::Undefined));
        QVERIFY(store.setValue(QStringLiteral("fcm"), QStringLiteral("t")));
        QCOMPARE(LocalStore(StoreNames::fcm(), dir.path()).text(QStringLiteral("fcm")), QStringLiteral("t"));
    }

    void unwritableFolderKeepsContent()
    {
        QTemporaryDir dir;
        // A file where the store's folder should be: nothing can be written there.
        const QString blocked = dir.filePath(QStringLiteral("blocked"));
        // Opening for writing creates a regular file, and no folder can then be made at that path.
        QFile f(blocked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        LocalStore store(StoreNames::code(), blocked);
        QVERIFY(!store.setValue(QStringLiteral("code"), QStringLiteral("X")));
        // A refused write must not linger in memory either, or the store would report a value that
        // is gone after a restart.
        QVERIFY(!store.contains(QStringLiteral("code")));
    }

    void nameCannotLeaveTheFolder()
    {
        QTemporaryDir dir;
        LocalStore store(QStringLiteral("../../etc/x"), dir.path());
        // Only the folder is compared: the separators and dots in the name may change the file's
        // name but not where it lies.
        QCOMPARE(QFileInfo(store.filePath()).absolutePath(), QDir(dir.path()).absolutePath());
    }

    void defaultFolderIsTheAppDataFolder()
    {
        LocalStore store(StoreNames::deviceId());
        QVERIFY(
            store.filePath().startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    }
};

QTEST_GUILESS_MAIN(TestLocalStore)
#include "tst_localstore.moc"
