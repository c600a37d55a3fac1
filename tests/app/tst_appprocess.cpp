#include "appfixture.h"
#include "contentserver.h"
#include "testpaths.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

// The real executable, pointed by QOR_INSTALL_DIR at a publisher of the test's own and at a content
// service of its own: it reaches its first screen, and the service receives check_ads 3 s later.
class TestAppProcess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstScreenThenStartCheck()
    {
        ContentServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        AppFixture fixture({{u"BASE"_s, server.serviceBase()}, {u"PUBLISHER"_s, u"Deneme Yayınevi"_s}});
        QVERIFY(fixture.isValid());
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QOR_INSTALL_DIR"_s, fixture.installDir());
        for (const char *var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            env.insert(QString::fromLatin1(var), home.filePath(QString::fromLatin1(var)));
        env.insert(u"XDG_RUNTIME_DIR"_s, home.path());
        // Each line stamped on the same clock as the server's received log.
        env.insert(u"TZ"_s, u"UTC"_s);
        env.insert(u"QT_MESSAGE_PATTERN"_s, u"%{time yyyy-MM-ddTHH:mm:ss.zzz} %{message}"_s);
        if (!env.contains(u"DISPLAY"_s))
            env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        else
            env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);

        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        QDateTime firstScreen;
        connect(&app, &QProcess::readyRead, &app, [&] {
            output += app.readAll();
            const qsizetype at = output.indexOf(" [Main] first screen SCREEN_LIST");
            if (!firstScreen.isValid() && at >= 23) {
                firstScreen =
                    QDateTime::fromString(QString::fromLatin1(output.mid(at - 23, 23)), Qt::ISODateWithMs);
                firstScreen.setTimeZone(QTimeZone::utc());
            }
        });
        app.start(QDir(TestPaths::binDir()).filePath(u"qor"_s), {});
        QVERIFY2(app.waitForStarted(5000), qPrintable(app.errorString()));
        auto checkAds = [&] {
            for (const QJsonObject &r : server.received(u"requests"_s)) {
                if (r.value(u"action"_s).toString() == QLatin1String("check_ads"))
                    return QDateTime::fromString(r.value(u"time"_s).toString(), Qt::ISODateWithMs);
            }
            return QDateTime();
        };
        QTRY_VERIFY_WITH_TIMEOUT(firstScreen.isValid(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(checkAds().isValid(), 8000);
        const qint64 after = firstScreen.msecsTo(checkAds());
        QVERIFY2(after >= 3000 && after < 7000, qPrintable(QString::number(after)));
        // The configuration came from the test's publisher: the service address and the alert title.
        QVERIFY(output.contains(server.serviceBase().toUtf8()));
        app.kill();
        app.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestAppProcess)
#include "tst_appprocess.moc"
