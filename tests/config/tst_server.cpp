/*
 * Checks how a publisher's configuration turns into the app's settings and service addresses, and
 * how the install folder and the screen scale are found. Most tests change a complete sample
 * configuration in one place, hand it to Server::setPublisher() and compare Server's static values
 * and the list of problems it returns. The os and scale have to be set before that call, because
 * the addresses are put together inside it. Since these values outlive a test, init() puts them
 * back first. The file tests go the longer way: an environment variable names the folder, QORJSON
 * reads publisher.json from it, and the parsed object goes to setPublisher().
 */
#include "config/contentscale.h"
#include "config/installfolder.h"
#include "config/qoros.h"
#include "config/server.h"
#include "fakeappextension.h"
#include "net/qorjson.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

// The base already has a query, so whatever is added to it has to start with & and not with a
// question mark.
const QString kBase = QStringLiteral("http://127.0.0.1:18480/mobile_solved/mobile_watch.php?ver=3");

// A complete configuration as a publisher's build carries it.
QJsonObject fullConfig()
{
    // The values have types and forms that setPublisher() takes without reporting a problem, so a
    // test that changes one setting can put a problem down to that change. The share host and the
    // document key are left out on purpose of the optional settings: their absence is no problem,
    // and the defaults apply.
    return QJsonObject{
        {QStringLiteral("STATUS_QR"), false},
        {QStringLiteral("STATUS_QR_APP"), false},
        {QStringLiteral("STATUS_CODE_APP"), QStringLiteral("none")},
        {QStringLiteral("STATUS_SHARE"), false},
        {QStringLiteral("STATUS_DOWNLOAD"), false},
        {QStringLiteral("STATUS_PUSH"), false},
        {QStringLiteral("STATUS_COMMENT"), false},
        {QStringLiteral("STATUS_CLOSE_BUTTON"), false},
        {QStringLiteral("SECOND_PLUMORA_APP_PREFIX"), QStringLiteral("none")},
        {QStringLiteral("SECOND_PLUMORA_APP_BUNDLE"), QStringLiteral("none")},
        {QStringLiteral("SECOND_PLUMORA_APP_BUTTON"), QStringLiteral("none")},
        {QStringLiteral("COLOR"), QStringLiteral("0xDE5D3A")},
        {QStringLiteral("APP"), QStringLiteral("com.tamiro.plumora.orvanta")},
        {QStringLiteral("PUBLISHER"), QStringLiteral("Orvanta")},
        {QStringLiteral("SHARE_PREFIX"), QStringLiteral("orvanta")},
        {QStringLiteral("BASE"), kBase},
    };
}

// Returns a changed copy and leaves the caller's object alone. An undefined value stands for a
// missing key, so a data row can test absence with the same column.
QJsonObject with(QJsonObject o, const QString &key, const QJsonValue &v)
{
    if (v.isUndefined())
        o.remove(key);
    else
        o.insert(key, v);
    return o;
}

// The order matters: osAndScaleInEveryAddress() pairs these by index with its list of actions, so
// a change here needs the same change there.
QStringList addresses()
{
    return {Server::LIST,         Server::QUESTION,   Server::QR,  Server::CHECK_UPDATE,
            Server::GET_QUESTION, Server::UPDATE_FCM, Server::LOG, Server::CHECK_ADS,
            Server::COMMENT,      Server::BANNER};
}

} // namespace

class TestServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no row sees the os, scale
    // or settings left by the one before.
    void init()
    {
        // The tests pass in an extension that lives on their stack, so the static pointer must not
        // be carried into the next row.
        QOROs::setExtension(nullptr);
        ContentScale::setFactor(1);
        Server::resetDefaults();
    }

    void placeholdersBeforeTheFileIsRead()
    {
        QVERIFY(!Server::STATUS_QR && !Server::STATUS_QR_APP && !Server::STATUS_SHARE);
        QVERIFY(!Server::STATUS_DOWNLOAD && !Server::STATUS_PUSH && !Server::STATUS_COMMENT);
        QVERIFY(!Server::STATUS_CLOSE_BUTTON);
        QCOMPARE(Server::STATUS_CODE_APP, QStringLiteral("none"));
        // 14572858 is 0xDE5D3A: 222 * 65536 + 93 * 256 + 58.
        QCOMPARE(Server::COLOR, 14572858u);
        QCOMPARE(Server::APP, QStringLiteral("qor"));
        QCOMPARE(Server::PUBLISHER, QStringLiteral("qor"));
        QCOMPARE(Server::BASE, QStringLiteral("qor"));
        QCOMPARE(Server::SECOND_PLUMORA_APP_BUTTON, QStringLiteral("none"));
        QCOMPARE(Server::FOLDER, QStringLiteral("qor/"));
        // The placeholder addresses have no os and s parts yet; those come in with setPublisher().
        QCOMPARE(Server::LIST, QStringLiteral("qor&action=source_list"));
        QCOMPARE(Server::LOG, QStringLiteral("qor&log"));
        QCOMPARE(Server::DOCUMENT_KEY, Server::defaultDocumentKey());
        QVERIFY(!Server::DOCUMENT_KEY.isEmpty());
        QVERIFY(!Server::SHARE_HOST.isEmpty());
    }

    void flagsAndModes_data()
    {
        // The value column holds raw JSON values, because the rule under test is how types turn
        // into a flag: a text counts when it is not empty, a number when it is not zero, and null
        // or a missing key is off.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << "STATUS_QR" << QJsonValue(true) << true;
        QTest::newRow("false") << "STATUS_QR" << QJsonValue(false) << false;
        // The content of the text is not read, so the word "false" switches the flag on.
        QTest::newRow("text false is a non-empty text")
            << "STATUS_SHARE" << QJsonValue(QStringLiteral("false")) << true;
        QTest::newRow("empty text") << "STATUS_PUSH" << QJsonValue(QString()) << false;
        QTest::newRow("zero") << "STATUS_COMMENT" << QJsonValue(0) << false;
        QTest::newRow("one") << "STATUS_DOWNLOAD" << QJsonValue(1) << true;
        QTest::newRow("null") << "STATUS_CLOSE_BUTTON" << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("missing") << "STATUS_QR_APP" << QJsonValue(QJsonValue::Undefined) << false;
    }

    void flagsAndModes()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, on);
        // Every flag true first, so that a flag left untouched would show.
        QJsonObject config = fullConfig();
        for (const char *k : {"STATUS_QR", "STATUS_QR_APP", "STATUS_SHARE", "STATUS_DOWNLOAD", "STATUS_PUSH",
                              "STATUS_COMMENT", "STATUS_CLOSE_BUTTON"})
            config.insert(QString::fromLatin1(k), true);
        // The row's own value replaces one of the flags set above, or removes its key.
        Server::setPublisher(with(config, key, value));
        const QHash<QString, bool> flags{
            {QStringLiteral("STATUS_QR"), Server::STATUS_QR},
            {QStringLiteral("STATUS_QR_APP"), Server::STATUS_QR_APP},
            {QStringLiteral("STATUS_SHARE"), Server::STATUS_SHARE},
            {QStringLiteral("STATUS_DOWNLOAD"), Server::STATUS_DOWNLOAD},
            {QStringLiteral("STATUS_PUSH"), Server::STATUS_PUSH},
            {QStringLiteral("STATUS_COMMENT"), Server::STATUS_COMMENT},
            {QStringLiteral("STATUS_CLOSE_BUTTON"), Server::STATUS_CLOSE_BUTTON},
        };
        // Besides the flag of the row, the other six must still be true, which shows that no key
        // is read into another key's flag. With an empty STATUS_PUSH, for example, STATUS_PUSH is
        // off and the rest stay on.
        for (auto it = flags.begin(); it != flags.end(); ++it)
            QCOMPARE(it.value(), it.key() == key ? on : true);
    }

    void codeMode_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("mode");
        // A JSON false and the text "false" both end up as the mode "none", unlike the flags,
        // where the text would count as on.
        QTest::newRow("false") << QJsonValue(false) << "none";
        QTest::newRow("text false") << QJsonValue(QStringLiteral("false")) << "none";
        QTest::newRow("none") << QJsonValue(QStringLiteral("none")) << "none";
        QTest::newRow("filter") << QJsonValue(QStringLiteral("filter")) << "filter";
        QTest::newRow("filter-single") << QJsonValue(QStringLiteral("filter-single")) << "filter-single";
    }

    void codeMode()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, mode);
        const QStringList problems =
            Server::setPublisher(with(fullConfig(), QStringLiteral("STATUS_CODE_APP"), value));
        QCOMPARE(Server::STATUS_CODE_APP, mode);
        // The forms that are turned into "none" are accepted ones and must not show up as
        // problems.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char(';'))));
    }

    void colour_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<quint32>("colour");
        // The prefix decides the base: with 0x the digits are read as hex, without it as decimal,
        // so this row and the decimal one give the same number.
        QTest::newRow("hex") << QJsonValue(QStringLiteral("0xDE5D3A")) << 14572858u;
        QTest::newRow("hex lower case") << QJsonValue(QStringLiteral("0xde5d3a")) << 14572858u;
        QTest::newRow("decimal") << QJsonValue(QStringLiteral("14572858")) << 14572858u;
        QTest::newRow("sample") << QJsonValue(QStringLiteral("0x2E7D9A")) << 0x2E7D9Au;
        QTest::newRow("number instead of text") << QJsonValue(14572858) << 14572858u;
        // Text that is no number gives 0, not the placeholder colour, and so do a bare prefix and
        // the css form.
        QTest::newRow("no number") << QJsonValue(QStringLiteral("blue")) << 0u;
        QTest::newRow("hex without digits") << QJsonValue(QStringLiteral("0x")) << 0u;
        QTest::newRow("css form") << QJsonValue(QStringLiteral("#DE5D3A")) << 0u;
        QTest::newRow("white") << QJsonValue(QStringLiteral("0xFFFFFF")) << 0xFFFFFFu;
    }

    void colour()
    {
        QFETCH(QJsonValue, value);
        QFETCH(quint32, colour);
        Server::setPublisher(with(fullConfig(), QStringLiteral("COLOR"), value));
        QCOMPARE(Server::COLOR, colour);
    }

    void osAndScaleInEveryAddress_data()
    {
        QTest::addColumn<bool>("extension");
        QTest::addColumn<QString>("deviceOs");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("s");
        // The os is recognised inside a longer device text and whatever its case: "Android 13" and
        // "ANDROID" both become "android".
        QTest::newRow("android at 2") << true << "Android 13" << 2.0 << "android"
                                      << "2";
        QTest::newRow("ios at 3") << true << "iPhone OS" << 3.0 << "ios"
                                  << "3";
        QTest::newRow("android at 1.5") << true << "ANDROID" << 1.5 << "android"
                                        << "1.5";
        // The os is empty here although the device text says Android, and the address must still
        // carry an empty os part.
        QTest::newRow("no extension") << false << "Android" << 1.0 << ""
                                      << "1";
    }

    void osAndScaleInEveryAddress()
    {
        QFETCH(bool, extension);
        QFETCH(QString, deviceOs);
        QFETCH(double, scale);
        QFETCH(QString, os);
        QFETCH(QString, s);
        FakeAppExtension ext(extension, deviceOs);
        QOROs::setExtension(&ext);
        // Both the extension and the factor have to be in place before setPublisher(), which
        // writes them into the addresses.
        ContentScale::setFactor(scale);
        QCOMPARE(QOROs::os(), os);
        Server::setPublisher(fullConfig());
        // The addresses keep the os they were built with, so the extension can be taken off before
        // they are checked.
        QOROs::setExtension(nullptr);

        // One entry for each address, in the order of addresses(). The empty one belongs to LOG,
        // which carries a bare "log" item instead of an action.
        const QStringList actions{QStringLiteral("source_list"),
                                  QStringLiteral("content_list"),
                                  QStringLiteral("qr_read"),
                                  QStringLiteral("check_update"),
                                  QStringLiteral("get_question"),
                                  QStringLiteral("update_fcm"),
                                  QString(),
                                  QStringLiteral("check_ads"),
                                  QStringLiteral("comment"),
                                  QStringLiteral("banner")};
        const QStringList all = addresses();
        for (int i = 0; i < all.size(); ++i) {
            const QString &address = all.at(i);
            // The closing & pins the end of the scale as well: without it, an expected s=1 would
            // also match an address with s=1.5.
            QVERIFY2(address.startsWith(kBase + QStringLiteral("&os=") + os + QStringLiteral("&s=") + s +
                                        QLatin1Char('&')),
                     qPrintable(address));
            const QUrlQuery query(QUrl(address, QUrl::StrictMode));
            // queryItemValue() gives an empty text both for an empty item and for a missing one,
            // so the row that expects an empty os needs this check first.
            QVERIFY(query.hasQueryItem(QStringLiteral("os")));
            QCOMPARE(query.queryItemValue(QStringLiteral("os")), os);
            QCOMPARE(query.queryItemValue(QStringLiteral("s")), s);
            // The base's own item must survive next to the added ones.
            QCOMPARE(query.queryItemValue(QStringLiteral("ver")), QStringLiteral("3"));
            if (actions.at(i).isEmpty())
                QVERIFY(query.hasQueryItem(QStringLiteral("log")));
            else
                QCOMPARE(query.queryItemValue(QStringLiteral("action")), actions.at(i));
        }
    }

    void baseIsTakenUntrimmed()
    {
        // The os and the scale are passed in directly here, so the expected text does not depend
        // on the device.
        Server::setPublisher(with(fullConfig(), QStringLiteral("BASE"), kBase + QLatin1Char(' ')), QString(),
                             QStringLiteral("1"));
        // The blank at the end of the base stays where it was, and the added parts follow it.
        QCOMPARE(Server::BASE, kBase + QStringLiteral(" &os=&s=1"));
    }

    void nameAndVersionChangeNothing()
    {
        Server::setPublisher(fullConfig());
        // The ten addresses plus two further settings, taken before the extra keys go in, serve as
        // the expected values.
        const QStringList before = addresses() << Server::SHARE << Server::PUBLISHER;
        QJsonObject config = fullConfig();
        config.insert(QStringLiteral("NAME"), QStringLiteral("Orvanta Video Çözüm"));
        config.insert(QStringLiteral("VERSION"), QStringLiteral("1.0.0"));
        // Keys that setPublisher() has no use for are not reported as problems either.
        QVERIFY(Server::setPublisher(config).isEmpty());
        QCOMPARE(addresses() << Server::SHARE << Server::PUBLISHER, before);
    }

    void shareAddresses()
    {
        QJsonObject config = fullConfig();
        config.insert(QStringLiteral("SHARE_HOST"), QStringLiteral("paylas.mavikus.example"));
        config.insert(QStringLiteral("SECOND_PLUMORA_APP_PREFIX"), QStringLiteral("ikinci"));
        config.insert(QStringLiteral("SECOND_PLUMORA_APP_BUNDLE"), QStringLiteral("com.ikinci.app"));
        Server::setPublisher(config);
        // The share prefix is used twice, as the start of the folder name and as p, while {0}
        // keeps the place for the id that shareAddress() fills in.
        QCOMPARE(Server::SHARE, QStringLiteral("https://paylas.mavikus.example/orvantaplumora/share.php"
                                               "?action=open_plumora_app&p=orvanta"
                                               "&app=com.tamiro.plumora.orvanta&id={0}"));
        // Built in the same way from the second app's prefix and bundle, but without an id.
        QCOMPARE(Server::SECOND_PLUMORA_APP,
                 QStringLiteral("https://paylas.mavikus.example/ikinciplumora/share.php"
                                "?action=open_plumora_app&p=ikinci&app=com.ikinci.app"));
        QCOMPARE(Server::shareAddress(QStringLiteral("123")),
                 QString(Server::SHARE).replace(QStringLiteral("{0}"), QStringLiteral("123")));
        // The id is percent-encoded: & becomes %26 and = becomes %3D, so an id of "1&x=2" stays
        // one value and adds no item x to the query.
        QVERIFY(Server::shareAddress(QStringLiteral("1&x=2")).endsWith(QStringLiteral("id=1%26x%3D2")));
    }

    void optionalSettings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("taken");
        QTest::newRow("key") << "DOCUMENT_KEY" << QJsonValue(QStringLiteral("21|07|A|Z")) << true;
        // Four parts split by bars are not enough: with one-digit numbers the key is refused,
        // while the two-digit form above is taken.
        QTest::newRow("key of another form")
            << "DOCUMENT_KEY" << QJsonValue(QStringLiteral("1|2|A|B")) << false;
        QTest::newRow("key as a number") << "DOCUMENT_KEY" << QJsonValue(13) << false;
        QTest::newRow("host") << "SHARE_HOST" << QJsonValue(QStringLiteral("paylas.example.org")) << true;
        QTest::newRow("host with a path")
            << "SHARE_HOST" << QJsonValue(QStringLiteral("evil.example/x?y=")) << false;
        QTest::newRow("empty host") << "SHARE_HOST" << QJsonValue(QString()) << false;
    }

    void optionalSettings()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, taken);
        const QStringList problems = Server::setPublisher(with(fullConfig(), key, value));
        const QString actual =
            key == QLatin1String("DOCUMENT_KEY") ? Server::DOCUMENT_KEY : Server::SHARE_HOST;
        const QString fallback =
            key == QLatin1String("DOCUMENT_KEY") ? Server::defaultDocumentKey() : Server::defaultShareHost();
        // A refused value leaves the default in place instead of an empty or half-read setting.
        QCOMPARE(actual, taken ? value.toString() : fallback);
        // Refusal and report go together: a refused value must be named as a problem, and a taken
        // one must not.
        QCOMPARE(problems.isEmpty(), taken);
        // Holds in both cases, since the share address is built from the host finally chosen, be
        // it the given one or the default.
        QVERIFY(Server::SHARE.startsWith(QStringLiteral("https://") + Server::SHARE_HOST + QLatin1Char('/')));
    }

    void missingKeysAndWrongTypes()
    {
        QJsonObject config = fullConfig();
        config.remove(QStringLiteral("BASE"));
        config.remove(QStringLiteral("STATUS_QR"));
        config.insert(QStringLiteral("PUBLISHER"), 42);
        config.insert(QStringLiteral("APP"), QJsonObject{});
        const QStringList problems = Server::setPublisher(config, QString(), QStringLiteral("1"));
        // Two keys are removed and two get a wrong type, which makes four problems. PUBLISHER is
        // among them even though its number is used as text.
        QCOMPARE(problems.size(), 4);
        QVERIFY(problems.join(QLatin1Char(';')).contains(QLatin1String("BASE: missing")));
        QCOMPARE(Server::PUBLISHER, QStringLiteral("42"));     // taken in its text form
        QCOMPARE(Server::APP, QStringLiteral("qor"));          // unusable: the placeholder stays
        QCOMPARE(Server::BASE, QStringLiteral("qor&os=&s=1")); // no request can reach a service
        QVERIFY(!Server::STATUS_QR);
        QCOMPARE(Server::SHARE_PREFIX, QStringLiteral("orvanta"));
    }

    void installFolderFollowsTheEnvironment()
    {
        // The variable may be set in the environment the suite is started from, so it is cleared
        // to see the fallback, the folder of the executable.
        qunsetenv("QOR_INSTALL_DIR");
        QCOMPARE(InstallFolder::path(), QCoreApplication::applicationDirPath());
        QTemporaryDir dir;
        qputenv("QOR_INSTALL_DIR", dir.path().toUtf8());
        QCOMPARE(InstallFolder::filePath(QStringLiteral("publisher.json")),
                 dir.filePath(QStringLiteral("publisher.json")));
        // The temporary folder is deleted with dir, so the variable must not go on naming it for
        // the tests that follow.
        qunsetenv("QOR_INSTALL_DIR");
    }

    // The sample installation folder next to the executables, read as the app reads it.
    void samplePublisherFromTheInstallFolder()
    {
        qputenv("QOR_INSTALL_DIR", TestPaths::binDir().toUtf8());
        QNetworkAccessManager network;
        // Passed true, the object deletes itself when it is done; the test never deletes it and
        // instead waits for destroyed().
        auto *json = new QORJSON(&network, QORRequest(InstallFolder::publisherFile()), true);
        // The spies are attached before start(), so no signal can be missed.
        QSignalSpy done(json, &QORJSON::completed);
        QSignalSpy gone(json, &QObject::destroyed);
        json->start();
        QVERIFY(done.wait(5000));
        // wait() looks for a new signal, so the deletion has to come in a later turn of the event
        // loop than completed().
        QVERIFY(gone.wait(5000));
        qunsetenv("QOR_INSTALL_DIR");

        // The object is gone by now; the result is read from the spy, which kept the first
        // argument of the first signal.
        const QJsonValue value = done.first().first().value<QJsonValue>();
        QVERIFY(value.isObject());
        // The sample file has to be free of problems, and the fixed os and scale make the address
        // below predictable.
        QVERIFY(Server::setPublisher(value.toObject(), QString(), QStringLiteral("1")).isEmpty());
        QCOMPARE(Server::PUBLISHER, QStringLiteral("Mavikuş Yayınları"));
        QCOMPARE(Server::SHARE_PREFIX, QStringLiteral("mavikus"));
        QCOMPARE(Server::APP, QStringLiteral("com.mavikus.cozum"));
        QCOMPARE(Server::COLOR, 0x2E7D9Au);
        QCOMPARE(Server::DOCUMENT_KEY, QStringLiteral("13|29|K|M"));
        QCOMPARE(Server::SHARE_HOST, QStringLiteral("paylas.mavikus.example"));
        QCOMPARE(Server::LIST, kBase + QStringLiteral("&os=&s=1&action=source_list"));
    }

    void anotherPublisherFile()
    {
        QTemporaryDir dir;
        // Write a complete configuration that differs from the sample in the publisher's name. Its
        // non-ASCII letters also show that the text survives the way through the file.
        QFile file(dir.filePath(QStringLiteral("publisher.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QJsonDocument(with(fullConfig(), QStringLiteral("PUBLISHER"), QStringLiteral("Başka Yayınevi")))
                .toJson());
        // Closing writes out what is still buffered, so the reader finds the whole file.
        file.close();
        qputenv("QOR_INSTALL_DIR", dir.path().toUtf8());
        QNetworkAccessManager network;
        // This one lives on the stack, so the self-deletion argument of the test above is left
        // out.
        QORJSON json(&network, QORRequest(InstallFolder::publisherFile()));
        QSignalSpy done(&json, &QORJSON::completed);
        json.start();
        QVERIFY(done.wait(5000));
        qunsetenv("QOR_INSTALL_DIR");
        Server::setPublisher(done.first().first().value<QJsonValue>().toObject());
        QCOMPARE(Server::PUBLISHER, QStringLiteral("Başka Yayınevi"));
    }

    void missingPublisherFileFails()
    {
        // The folder exists but is empty, so it is the file itself that cannot be read.
        QTemporaryDir dir;
        qputenv("QOR_INSTALL_DIR", dir.path().toUtf8());
        QNetworkAccessManager network;
        QORJSON json(&network, QORRequest(InstallFolder::publisherFile()));
        QSignalSpy failed(&json, &QORJSON::failed);
        json.start();
        // A missing file has to be announced by the failed signal, so that a caller waiting for
        // the configuration gets an answer.
        QVERIFY(failed.wait(5000));
        qunsetenv("QOR_INSTALL_DIR");
    }

    void scaleText_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1.0 << "1";
        // The ratio passed in is 1.2, which lies nearer to 1 than to 1.5.
        QTest::newRow("1.25 snaps to 1") << 1.2 << "1";
        QTest::newRow("1.5") << 1.5 << "1.5";
        QTest::newRow("2") << 2.0 << "2";
        // 2.625 lies 0.375 below 3 and 0.625 above 2, and gives 3.
        QTest::newRow("2.625 snaps to 3") << 2.625 << "3";
        // A ratio that makes no sense must still give a usable scale.
        QTest::newRow("nonsense") << -1.0 << "1";
    }

    void scaleText()
    {
        QFETCH(double, ratio);
        QFETCH(QString, text);
        // Two steps are checked together: the ratio is snapped to a scale, and that is written
        // without needless decimals, so 2.0 becomes "2".
        QCOMPARE(ContentScale::textFor(ContentScale::forDevicePixelRatio(ratio)), text);
    }
};

QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
