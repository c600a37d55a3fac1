// cmake --install into a temporary prefix (with a space in its path, which the desktop entry must
// quote): the app with its installation folder, the desktop entry and its icons; the installed app
// then starts from its own folder and passes its self-test.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An unreadable file gives an empty digest. A missing installed copy therefore differs from the 32
// bytes of its source and fails the comparison.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// The installation runs once, in initTestCase(), and the three tests only read or start what it
// laid down. If it fails, Qt Test skips them.
class TestInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void laysTheAppWithItsFolder();
    void laysTheDesktopEntry();
    void installedAppStartsFromItsFolder();

private:
    // The template puts a space into the path on purpose, for the quoting check in
    // laysTheDesktopEntry(). The folder is removed along with the test object.
    QTemporaryDir m_root{QDir::tempPath() + QStringLiteral("/qor install XXXXXX")};
    QString m_prefix;
    QString m_publisherDir;
    QString m_app;
    QString m_appDir;
};

// Depends on four environment variables: QOR_PUBLISHER_DIR, QOR_INSTALL_LIBDIR, QOR_CMAKE and
// QOR_BUILD_DIR. The build directory must already be built, as this step only installs.
void TestInstall::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_prefix = m_root.filePath(QStringLiteral("prefix"));
    m_publisherDir = qEnvironmentVariable("QOR_PUBLISHER_DIR");
    QFile f(m_publisherDir + QStringLiteral("/publisher.json"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // This one value names the app's folder, the desktop entry and the icon files, so an empty one
    // would make every later path wrong.
    m_app = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("APP")).toString();
    QVERIFY(!m_app.isEmpty());
    m_appDir =
        m_prefix + QLatin1Char('/') + qEnvironmentVariable("QOR_INSTALL_LIBDIR") + QLatin1Char('/') + m_app;

    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(qEnvironmentVariable("QOR_CMAKE"),
                {QStringLiteral("--install"), qEnvironmentVariable("QOR_BUILD_DIR"),
                 QStringLiteral("--prefix"), m_prefix});
    // False if the program couldn't be started or is still running after two minutes. The exit
    // code is checked only afterwards, when there is one.
    QVERIFY(cmake.waitForFinished(120000));
    QVERIFY2(cmake.exitCode() == 0, cmake.readAll().constData());
}

void TestInstall::laysTheAppWithItsFolder()
{
    const QFileInfo app(m_appDir + QStringLiteral("/qor"));
    QVERIFY2(app.isFile() && app.isExecutable(), qPrintable(app.filePath()));
    // The installation folder beside it, file for file.
    QDir source(m_publisherDir);
    int files = 0;
    // A failed comparison leaves only this lambda: the failure is recorded, the file isn't counted
    // and the loops go on to the next one.
    const auto check = [&](const QString &rel) {
        QCOMPARE(digest(m_appDir + QLatin1Char('/') + rel), digest(source.filePath(rel)));
        ++files;
    };
    check(QStringLiteral("publisher.json"));
    const QDir textures(source.filePath(QStringLiteral("textures")));
    for (const QString &scale : textures.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString &png : QDir(textures.filePath(scale)).entryList({QStringLiteral("*.png")}))
            check(QStringLiteral("textures/") + scale + QLatin1Char('/') + png);
    // Guards against an empty or missing textures folder, where the loops would do nothing and the
    // test would pass on publisher.json alone. At least five images must have matched too.
    QVERIFY(files > 5);
}

void TestInstall::laysTheDesktopEntry()
{
    QFile entry(m_prefix + QStringLiteral("/share/applications/") + m_app + QStringLiteral(".desktop"));
    QVERIFY2(entry.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(entry.fileName()));
    // Split into lines so that the checks below match whole lines; an Icon entry with something
    // added to the name would not pass.
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
    // The program of the prefix installed to, quoted for the space in it.
    QVERIFY(lines.contains(QStringLiteral("Exec=\"") + m_appDir + QStringLiteral("/qor\" %u")));
    QVERIFY(lines.contains(QStringLiteral("Icon=") + m_app));
    QFile config(m_publisherDir + QStringLiteral("/publisher.json"));
    QVERIFY(config.open(QIODevice::ReadOnly));
    const QString publisher =
        QJsonDocument::fromJson(config.readAll()).object().value(QStringLiteral("PUBLISHER")).toString();
    QVERIFY(lines.contains(QStringLiteral("Name=") + publisher));
    // An icon that is missing or can't be read loads as a null image of size 0x0, so the size
    // comparison covers that case as well.
    for (int px : {48, 64, 128, 256}) {
        const QString size = QStringLiteral("%1x%1").arg(px);
        const QImage icon(m_prefix + QStringLiteral("/share/icons/hicolor/") + size +
                          QStringLiteral("/apps/") + m_app + QStringLiteral(".png"));
        QCOMPARE(icon.size(), QSize(px, px));
    }
}

void TestInstall::installedAppStartsFromItsFolder()
{
    QProcess app;
    app.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QOR_INSTALL_DIR")); // the folder is the executable's own
    // Lets the app start on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(m_appDir + QStringLiteral("/qor"), {QStringLiteral("--self-test")});
    QVERIFY(app.waitForFinished(120000));
    const QByteArray out = app.readAll();
    // Both are needed, since the exit code means nothing after a crash. The app's merged output
    // serves as the failure message.
    QVERIFY2(app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0, out.constData());
}

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
