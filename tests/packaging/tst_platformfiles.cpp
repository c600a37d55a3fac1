// The platform files that the configure step writes for one publisher, read back with XML and
// property-list parsers and held against what the app itself makes of the same publisher.json:
// the sample publisher of this build, and a second one written by the probe project.

#include "config/server.h"
#include "device/deeplink.h"
#include "device/qor.h"
#include "plistreader.h"
#include "testpaths.h"
#include "xmltree.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

struct Publisher
{
    QString platformDir;
    QJsonObject config;
    QString logo; // the largest texture of the logo
};

// An unset variable gives an empty string, which androidManifestCompiles uses as its sign to skip.
QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// A file that can't be opened and one that isn't valid JSON both end as an empty object, so a
// caller has to check isEmpty() to notice either.
QJsonObject readJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Compares channel by channel and ignores alpha. Negated, it holds as soon as one channel differs
// by more than the tolerance, which is how iosLaunchImages tells the badge from the background.
bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A manifest text as Android reads it: a backslash takes the next character as it stands.
QString androidText(const QString &raw)
{
    QString out;
    // The ++i steps over the backslash, so the character after it is copied without being looked
    // at again: Dal\'ın becomes Dal'ın, and two backslashes become one. A lone backslash at the
    // very end is kept.
    for (qsizetype i = 0; i < raw.size(); ++i)
        out += raw[i] == QLatin1Char('\\') && i + 1 < raw.size() ? raw[++i] : raw[i];
    return out;
}

// One channel of a pixel laid over white.
int overWhite(int channel, int alpha)
{
    // Full transparency gives 255 whatever colour is hidden under it. Channel 100 at alpha 128
    // gives (12800 + 32385) / 255 = 177.
    return (channel * alpha + 255 * (255 - alpha)) / 255;
}

// Mean difference per channel, 0 to 255, of two images of one size laid over white.
double difference(const QImage &a, const QImage &b)
{
    // The second image is read at the coordinates of the first, so both must have the same size,
    // and an empty image would divide zero by zero at the end. launcherIcons compares the size
    // before it calls this.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += qAbs(overWhite(qRed(p), qAlpha(p)) - overWhite(qRed(q), qAlpha(q))) +
                   qAbs(overWhite(qGreen(p), qAlpha(p)) - overWhite(qGreen(q), qAlpha(q))) +
                   qAbs(overWhite(qBlue(p), qAlpha(p)) - overWhite(qBlue(q), qAlpha(q)));
        }
    // Dividing by three channels and the number of pixels makes one limit fit a 48 pixel icon and
    // a 1024 pixel one alike.
    return sum / (3.0 * x.width() * x.height());
}

// Stops at the first pixel that lets anything through. An image without pixels counts as opaque,
// so a failed load has to be ruled out beforehand.
bool opaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

// The values of one group of a desktop entry file.
QHash<QString, QString> readDesktopEntry(const QString &path, QString *error)
{
    // Only failures write to *error, so the caller passes an empty string and takes a still empty
    // one as success.
    QHash<QString, QString> values;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = f.errorString();
        return values;
    }
    QString group;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The brackets stay in the group name, and the comparison below expects them.
        if (line.startsWith(QLatin1Char('['))) {
            group = line;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Catches both a line without an equals sign (-1) and one with an empty key (0). Either
        // one fails the whole file, and the values read so far are dropped.
        if (eq <= 0) {
            *error = QStringLiteral("not a key=value line: ") + line;
            return {};
        }
        // Lines of other groups are checked for their form but not kept. The split is at the first
        // equals sign, so a value may contain more of them.
        if (group == QLatin1String("[Desktop Entry]"))
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

} // namespace

// Qt Test runs initTestCase once, then init and the test function for both rows that publishers()
// adds. A test therefore compares the files of m_current with the values Server holds for the same
// publisher, and never has to set up either.
class TestPlatformFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Server's values are shared by the whole process, so the last publisher set by init must not
    // stay behind.
    void cleanupTestCase() { Server::resetDefaults(); }
    void init();

    // The _data slots all lead to publishers(), so a new test needs one as well: init fetches the
    // publisher column, which exists only if the data function has added it.
    void androidManifest_data() { publishers(); }
    void androidManifest();
    void androidLaunchTheme_data() { publishers(); }
    void androidLaunchTheme();
    void androidManifestCompiles_data() { publishers(); }
    void androidManifestCompiles();
    void launcherIcons_data() { publishers(); }
    void launcherIcons();
    void iosInfoPlist_data() { publishers(); }
    void iosInfoPlist();
    void iosLaunchImages_data() { publishers(); }
    void iosLaunchImages();
    void desktopEntry_data() { publishers(); }
    void desktopEntry();

private:
    void publishers();
    QString dir() const { return m_current.platformDir; }
    // Lower case because QUrl lowers the scheme of a link while Android compares schemes
    // case-sensitively. tr.ornek.AgacDal2 gives tr.ornek.agacdal2.
    QString scheme() const { return Server::APP.toLower(); }
    QString colorText() const
    {
        // The mask drops anything above 24 bits and the padding keeps leading zeros: 0xFFC0FFEE
        // gives C0FFEE, and 0xABCD gives 00ABCD.
        return QStringLiteral("%1").arg(Server::COLOR & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    }
    // The same 24 bits as colorText(), with alpha set to full to make an opaque pixel value.
    QRgb color() const { return 0xFF000000 | (Server::COLOR & 0xFFFFFF); }

    // Filled by initTestCase under the names that publishers() uses for its rows. The two must
    // agree, since init gets an empty Publisher for an unknown name.
    QHash<QString, Publisher> m_publishers;
    Publisher m_current;
    // A member rather than a local, because the files of the second publisher are read by the
    // tests long after initTestCase has returned. The folder goes when the test object does.
    QTemporaryDir m_other;
};

void TestPlatformFiles::initTestCase()
{
    // The build passes its paths in through the environment. If one of the checks in this function
    // fails, Qt Test runs none of the tests.
    const QString sampleDir = env("QOR_PUBLISHER_DIR");
    m_publishers.insert(QStringLiteral("sample"),
                        {env("QOR_PLATFORM_DIR"), readJson(sampleDir + QStringLiteral("/publisher.json")),
                         sampleDir + QStringLiteral("/textures/4/logo@4.png")});
    QVERIFY2(!m_publishers[QStringLiteral("sample")].config.isEmpty(), qPrintable(sampleDir));

    // A second publisher whose texts need escaping, with a colour above 24 bits, a
    // two-part version and no share host of its own.
    QVERIFY(m_other.isValid());
    const QString pubDir = m_other.filePath(QStringLiteral("publisher"));
    QVERIFY(QDir().mkpath(pubDir + QStringLiteral("/textures/2")));
    // Only the scale 2 logo is copied, so the platform files of this publisher have to be made
    // from that one texture.
    QVERIFY(QFile::copy(sampleDir + QStringLiteral("/textures/2/logo@2.png"),
                        pubDir + QStringLiteral("/textures/2/logo@2.png")));
    // Starts from a copy of the sample's settings, so keys not touched below keep their values and
    // the sample itself stays as it was.
    QJsonObject other = m_publishers[QStringLiteral("sample")].config;
    // The capitals matter: they make a scheme that was not put in lower case show up as a
    // difference.
    other.insert(QStringLiteral("APP"), QStringLiteral("tr.ornek.AgacDal2"));
    // The ampersand, angle bracket and double quotes are special in XML, the apostrophe in Android
    // texts, and the Turkish letters show whether UTF-8 survives.
    other.insert(QStringLiteral("PUBLISHER"), QStringLiteral("Ağaç & Dal'ın <\"Yayınları\">"));
    other.insert(QStringLiteral("SHARE_PREFIX"), QStringLiteral("agacdal"));
    other.insert(QStringLiteral("COLOR"), QStringLiteral("0xFFC0FFEE"));
    other.insert(QStringLiteral("VERSION"), QStringLiteral("2.3"));
    other.remove(QStringLiteral("SHARE_HOST"));
    // Without NAME, the desktop entry has to fall back to the publisher's name for its comment.
    other.remove(QStringLiteral("NAME"));
    QFile f(pubDir + QStringLiteral("/publisher.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(other).toJson());
    // Closing writes out what is still buffered. CMake reads this file from another process, so it
    // must be complete before the start below.
    f.close();

    const QString build = m_other.filePath(QStringLiteral("build"));
    QProcess cmake;
    // Puts CMake's error output into the same stream, so that the message of a failed check
    // further down shows it.
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    // Only configures and never builds, since the platform files are already written by the
    // configure step.
    cmake.start(env("QOR_CMAKE"), {QStringLiteral("-S"), env("QOR_PROBE_DIR"), QStringLiteral("-B"), build,
                                   QStringLiteral("-DQOR_PUBLISHER_DIR=") + pubDir});
    // Four minutes instead of QProcess's usual thirty seconds, because a first configure in an
    // empty folder also examines the compiler. A program that could not be started gives false
    // here too.
    QVERIFY(cmake.waitForFinished(240000));
    QVERIFY2(cmake.exitCode() == 0, cmake.readAll().constData());
    m_publishers.insert(QStringLiteral("other"), {build + QStringLiteral("/platform"), other,
                                                  pubDir + QStringLiteral("/textures/2/logo@2.png")});
}

void TestPlatformFiles::publishers()
{
    // The column carries the key into m_publishers. The row label repeats it so that a failure
    // names the publisher.
    QTest::addColumn<QString>("publisher");
    QTest::newRow("sample") << QStringLiteral("sample");
    QTest::newRow("other") << QStringLiteral("other");
}

void TestPlatformFiles::init()
{
    QFETCH(QString, publisher);
    // m_current and Server change together here, before each row. Otherwise the files of one
    // publisher would be compared with the values left over from the other.
    m_current = m_publishers.value(publisher);
    // What the app makes of this publisher.json.
    Server::setPublisher(m_current.config, QStringLiteral("android"), QStringLiteral("2"));
}

void TestPlatformFiles::androidManifest()
{
    QString error;
    // read() leaves error alone when it succeeds, so the empty string is the proof that the file
    // was well-formed.
    const XmlElement manifest =
        XmlElement::read(dir() + QStringLiteral("/android/AndroidManifest.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(manifest.name, QStringLiteral("manifest"));
    QCOMPARE(manifest.attribute(QStringLiteral("package")), Server::APP);
    const QString version = m_current.config.value(QStringLiteral("VERSION")).toString();
    QCOMPARE(manifest.attribute(QStringLiteral("android:versionName")), version);
    const QStringList parts = version.split(QLatin1Char('.'));
    // Two decimal digits each for the second and third part: 2.3 gives 2 * 10000 + 3 * 100 + 0 =
    // 20300. A missing part is an empty string, which toInt() turns into 0. The order of versions
    // holds as long as those parts stay below 100.
    const int code = parts.value(0).toInt() * 10000 + parts.value(1).toInt() * 100 + parts.value(2).toInt();
    QCOMPARE(manifest.attribute(QStringLiteral("android:versionCode")).toInt(), code);

    // An empty value means no upper limit. value() also gives an empty string for a permission
    // that is absent, so contains() is asked first.
    QHash<QString, QString> permissions; // name -> maxSdkVersion
    for (const XmlElement *p : manifest.all(QStringLiteral("uses-permission")))
        permissions.insert(p->attribute(QStringLiteral("android:name")),
                           p->attribute(QStringLiteral("android:maxSdkVersion")));
    QVERIFY(permissions.contains(QStringLiteral("android.permission.CAMERA")));
    QCOMPARE(permissions.value(QStringLiteral("android.permission.CAMERA")), QString());
    QVERIFY(permissions.contains(QStringLiteral("android.permission.INTERNET")));
    // Asked for only below API level 20, so granted no further.
    QVERIFY(permissions.contains(QStringLiteral("android.permission.WRITE_EXTERNAL_STORAGE")));
    QCOMPARE(permissions.value(QStringLiteral("android.permission.WRITE_EXTERNAL_STORAGE")),
             QStringLiteral("19"));
    // A phone without a camera can still install the app and choose codes by hand.
    for (const XmlElement *f : manifest.all(QStringLiteral("uses-feature")))
        QCOMPARE(f->attribute(QStringLiteral("android:required")), QStringLiteral("false"));

    // all() looks at direct children only, so this also checks that the application element sits
    // right below the manifest.
    const auto apps = manifest.all(QStringLiteral("application"));
    QCOMPARE(apps.size(), 1);
    // The label is stored with Android's backslashes, so it has to be unescaped before it equals
    // the plain name.
    QCOMPARE(androidText(apps[0]->attribute(QStringLiteral("android:label"))), Server::PUBLISHER);
    QCOMPARE(apps[0]->attribute(QStringLiteral("android:icon")), QStringLiteral("@mipmap/ic_launcher"));
    const auto activities = apps[0]->all(QStringLiteral("activity"));
    QCOMPARE(activities.size(), 1);
    const XmlElement &activity = *activities[0];
    QCOMPARE(androidText(activity.attribute(QStringLiteral("android:label"))), Server::PUBLISHER);
    QCOMPARE(activity.attribute(QStringLiteral("android:theme")), QStringLiteral("@style/QorLaunch"));
    // The launcher and the browser are other apps and can start the activity only if it is
    // exported. From API level 31 Android also demands that an activity with intent filters states
    // this.
    QCOMPARE(activity.attribute(QStringLiteral("android:exported")), QStringLiteral("true"));

    // The share link the app hands out, and the link by which the share page hands over.
    const QUrl share(Server::shareAddress(QStringLiteral("812")));
    // A round trip: the id put into the share link has to come back out of the app's own link
    // parser.
    QCOMPARE(DeepLink::idFromLink(share.toString()), std::optional<QString>(QStringLiteral("812")));
    const QString handOver = scheme() + QStringLiteral("://share?id=812");
    // Shows that the app identifier makes a valid URL scheme. In strict mode a character that a
    // scheme can't have would leave a different scheme here.
    QCOMPARE(QUrl(handOver, QUrl::StrictMode).scheme(), scheme());
    QCOMPARE(DeepLink::idFromLink(handOver), std::optional<QString>(QStringLiteral("812")));

    // The filters may come in any order, so the loop only notes which kinds it has met and the
    // checks follow after it.
    bool launcher = false, httpsLink = false, schemeLink = false;
    for (const XmlElement *filter : activity.all(QStringLiteral("intent-filter"))) {
        QStringList actions, categories;
        for (const XmlElement *a : filter->all(QStringLiteral("action")))
            actions << a->attribute(QStringLiteral("android:name"));
        for (const XmlElement *c : filter->all(QStringLiteral("category")))
            categories << c->attribute(QStringLiteral("android:name"));
        // Whole lists are compared, so a filter with a further action or category does not count
        // as the launcher entry.
        if (actions == QStringList{QStringLiteral("android.intent.action.MAIN")} &&
            categories == QStringList{QStringLiteral("android.intent.category.LAUNCHER")})
            launcher = true;
        if (!actions.contains(QStringLiteral("android.intent.action.VIEW")))
            continue;
        // BROWSABLE lets a browser follow the link into the app, and DEFAULT is needed for an
        // intent that does not name its activity.
        QVERIFY(categories.contains(QStringLiteral("android.intent.category.BROWSABLE")));
        QVERIFY(categories.contains(QStringLiteral("android.intent.category.DEFAULT")));
        const auto data = filter->all(QStringLiteral("data"));
        // Android combines the attributes of all data elements in a filter, so a second one could
        // match mixtures of scheme and host nobody meant. That is why the two links have a filter
        // each.
        QCOMPARE(data.size(), 1);
        const QString s = data[0]->attribute(QStringLiteral("android:scheme"));
        if (s == QLatin1String("https")) {
            // Verification applies to web hosts only, so it is not asked of the filter for the
            // app's own scheme.
            QCOMPARE(filter->attribute(QStringLiteral("android:autoVerify")), QStringLiteral("true"));
            QCOMPARE(data[0]->attribute(QStringLiteral("android:host")), share.host());
            // path() leaves out the query, and android:path is not matched against a query either.
            QCOMPARE(data[0]->attribute(QStringLiteral("android:path")), share.path());
            httpsLink = true;
        } else {
            QCOMPARE(s, scheme());
            QCOMPARE(data[0]->attribute(QStringLiteral("android:host")), QUrl(handOver).host());
            schemeLink = true;
        }
    }
    QVERIFY(launcher);
    QVERIFY(httpsLink);
    QVERIFY(schemeLink);
}

void TestPlatformFiles::androidLaunchTheme()
{
    QString error;
    const XmlElement styles =
        XmlElement::read(dir() + QStringLiteral("/android/res/values/styles.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Items of other styles are passed over, so a value set only there can't satisfy the
    // comparisons.
    QHash<QString, QString> items;
    for (const XmlElement *style : styles.all(QStringLiteral("style")))
        if (style->attribute(QStringLiteral("name")) == QLatin1String("QorLaunch"))
            for (const XmlElement *item : style->all(QStringLiteral("item")))
                items.insert(item->attribute(QStringLiteral("name")), item->text);
    QCOMPARE(items.value(QStringLiteral("android:windowBackground")), QStringLiteral("@drawable/launch"));
    QCOMPARE(items.value(QStringLiteral("android:statusBarColor")), QStringLiteral("@color/publisher"));
    QCOMPARE(items.value(QStringLiteral("android:colorPrimary")), QStringLiteral("@color/publisher"));

    const XmlElement colors =
        XmlElement::read(dir() + QStringLiteral("/android/res/values/colors.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Stays empty if no colour has that name, and then the comparison fails.
    QString publisher;
    for (const XmlElement *c : colors.all(QStringLiteral("color")))
        if (c->attribute(QStringLiteral("name")) == QLatin1String("publisher"))
            publisher = c->text;
    // Android writes alpha first, so FF makes the colour opaque. The second publisher gives
    // #FFC0FFEE.
    QCOMPARE(publisher, QStringLiteral("#FF") + colorText());

    const XmlElement launch =
        XmlElement::read(dir() + QStringLiteral("/android/res/drawable/launch.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto layers = launch.all(QStringLiteral("item"));
    // Layers are drawn in file order: the colour has to come first, or it would cover the logo.
    QCOMPARE(layers.size(), 2);
    QCOMPARE(layers[0]->attribute(QStringLiteral("android:drawable")), QStringLiteral("@color/publisher"));
    const auto bitmaps = layers[1]->all(QStringLiteral("bitmap"));
    QCOMPARE(bitmaps.size(), 1);
    QCOMPARE(bitmaps[0]->attribute(QStringLiteral("android:src")), QStringLiteral("@drawable/launch_logo"));
    const QImage logo(dir() + QStringLiteral("/android/res/drawable-xxhdpi/launch_logo.png"));
    // At xxhdpi one dp is three pixels, so the logo is 96 dp wide and high. A missing file gives
    // an image of size 0 x 0 and fails here as well.
    QCOMPARE(logo.size(), QSize(288, 288));
}

// The other Android tests read the files as plain XML. This one lets the SDK's own tool resolve
// the references between manifest, resources and framework, then compares what it reads back from
// the package.
void TestPlatformFiles::androidManifestCompiles()
{
    const QString aapt = env("QOR_AAPT");
    const QString framework = env("QOR_ANDROID_FRAMEWORK");
    if (aapt.isEmpty() || framework.isEmpty())
        QSKIP("aapt and the Android framework resources were not found at configure time");
    QTemporaryDir out;
    const QString apk = out.filePath(QStringLiteral("qor.apk"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The framework package given with -I supplies the android: attributes and parents. Without it
    // the manifest and styles could not be resolved.
    p.start(aapt, {QStringLiteral("package"), QStringLiteral("-f"), QStringLiteral("-M"),
                   dir() + QStringLiteral("/android/AndroidManifest.xml"), QStringLiteral("-S"),
                   dir() + QStringLiteral("/android/res"), QStringLiteral("-I"), framework,
                   QStringLiteral("-F"), apk});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAll().constData());

    // The same QProcess can be started again because the first run is known to have finished.
    p.start(aapt, {QStringLiteral("dump"), QStringLiteral("badging"), apk});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString badging = QString::fromUtf8(p.readAll());
    // The pattern is tied to the start of a line, with MultilineOption so that it need not be the
    // first one. Its groups are the package name, the version code and the version name.
    const QRegularExpression package(
        QStringLiteral("^package: name='([^']*)' versionCode='(\\d+)' versionName='([^']*)'"),
        QRegularExpression::MultilineOption);
    const auto m = package.match(badging);
    QVERIFY2(m.hasMatch(), qPrintable(badging));
    QCOMPARE(m.captured(1), Server::APP);
    QCOMPARE(m.captured(3), m_current.config.value(QStringLiteral("VERSION")).toString());
    // aapt writes backslashes and double quotes escaped.
    QString label = Server::PUBLISHER;
    // Backslashes are doubled first. The other way round, the ones added before the quotes would
    // be doubled too. <"Yayınları"> becomes <\"Yayınları\">, and the apostrophe stays as it is.
    label.replace(QLatin1String("\\"), QLatin1String("\\\\"))
        .replace(QLatin1String("\""), QLatin1String("\\\""));
    QVERIFY2(badging.contains(QStringLiteral("application-label:'") + label + QLatin1Char('\'')),
             qPrintable(badging));
    QVERIFY(badging.contains(QStringLiteral("uses-permission: name='android.permission.CAMERA'")));
    QVERIFY(badging.contains(QStringLiteral(
        "uses-permission: name='android.permission.WRITE_EXTERNAL_STORAGE' maxSdkVersion='19'")));
    QVERIFY(badging.contains(
        QStringLiteral("launchable-activity: name='org.qtproject.qt.android.bindings.QtActivity'")));
}

void TestPlatformFiles::launcherIcons()
{
    // Android legacy launcher icons by density, the iOS icons, the desktop's.
    const QList<std::pair<QString, int>> icons{
        {QStringLiteral("android/res/mipmap-mdpi/ic_launcher.png"), 48},
        {QStringLiteral("android/res/mipmap-hdpi/ic_launcher.png"), 72},
        {QStringLiteral("android/res/mipmap-xhdpi/ic_launcher.png"), 96},
        {QStringLiteral("android/res/mipmap-xxhdpi/ic_launcher.png"), 144},
        {QStringLiteral("android/res/mipmap-xxxhdpi/ic_launcher.png"), 192},
        {QStringLiteral("ios/AppIcon60x60@2x.png"), 120},
        {QStringLiteral("ios/AppIcon60x60@3x.png"), 180},
        {QStringLiteral("ios/AppIcon76x76~ipad.png"), 76},
        {QStringLiteral("ios/AppIcon76x76@2x~ipad.png"), 152},
        {QStringLiteral("ios/AppIcon83.5x83.5@2x~ipad.png"), 167},
        {QStringLiteral("ios/AppIcon1024.png"), 1024},
        {QStringLiteral("desktop/icons/48x48/") + Server::APP + QStringLiteral(".png"), 48},
        {QStringLiteral("desktop/icons/256x256/") + Server::APP + QStringLiteral(".png"), 256},
    };
    // Each shows the round badge at the top of the publisher's logo.
    const QImage logo(m_current.logo);
    QVERIFY2(!logo.isNull(), qPrintable(m_current.logo));
    // The badge is taken as the square on the full width of the logo: a logo of 400 x 600 gives
    // its upper 400 x 400 pixels.
    const QImage badge = logo.copy(0, 0, logo.width(), logo.width());
    for (const auto &[file, px] : icons) {
        const QImage icon(dir() + QLatin1Char('/') + file);
        QVERIFY2(!icon.isNull(), qPrintable(file));
        QCOMPARE(icon.size(), QSize(px, px));
        // The logo is scaled to the same size first, so what remains is mostly the difference
        // between two ways of resampling. Laying both over white lets one badge serve for the
        // transparent icons and the opaque iOS ones.
        const double d =
            difference(icon, badge.scaled(px, px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // A mean of 8 out of 255 is about three percent, enough room for resampling.
        QVERIFY2(d < 8,
                 qPrintable(file + QStringLiteral(": differs from the logo by ") + QString::number(d)));
        // iOS refuses icons with transparency; the others keep their round edge.
        if (file.startsWith(QLatin1String("ios/")))
            QVERIFY2(opaque(icon), qPrintable(file));
        else
            QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    }
}

void TestPlatformFiles::iosInfoPlist()
{
    PlistReader reader;
    // If the top level is not a dictionary, toMap() gives an empty map and the comparisons below
    // fail.
    const QVariantMap info = reader.read(dir() + QStringLiteral("/ios/Info.plist")).toMap();
    QVERIFY2(reader.error().isEmpty(), qPrintable(reader.error()));
    QCOMPARE(info.value(QStringLiteral("CFBundleIdentifier")).toString(), Server::APP);
    QCOMPARE(info.value(QStringLiteral("CFBundleDisplayName")).toString(), Server::PUBLISHER);
    QCOMPARE(info.value(QStringLiteral("CFBundleShortVersionString")).toString(),
             m_current.config.value(QStringLiteral("VERSION")).toString());
    QCOMPARE(info.value(QStringLiteral("CFBundleDevelopmentRegion")).toString(), QStringLiteral("tr"));
    QCOMPARE(info.value(QStringLiteral("CFBundleExecutable")).toString(), QStringLiteral("qor"));
    QCOMPARE(info.value(QStringLiteral("LSRequiresIPhoneOS")), QVariant(true));
    const QString camera = info.value(QStringLiteral("NSCameraUsageDescription")).toString();
    // iOS shows this text when it asks for the camera, and ends an app that uses the camera
    // without one.
    QVERIFY2(camera.contains(QStringLiteral("karekod")) && camera.contains(QStringLiteral("kamera")),
             qPrintable(camera));

    const QVariantList urlTypes = info.value(QStringLiteral("CFBundleURLTypes")).toList();
    // One type with one scheme: the lists are compared whole, so an additional scheme fails the
    // test too.
    QCOMPARE(urlTypes.size(), 1);
    const QVariantMap type = urlTypes[0].toMap();
    QCOMPARE(type.value(QStringLiteral("CFBundleURLName")).toString(), Server::APP);
    QCOMPARE(type.value(QStringLiteral("CFBundleURLSchemes")).toList(), QVariantList{scheme()});
    QVERIFY(!info.contains(QStringLiteral("com.apple.developer.associated-domains")));

    // The system takes associated domains from the signed entitlements.
    const QVariantMap entitlements = reader.read(dir() + QStringLiteral("/ios/qor.entitlements")).toMap();
    QVERIFY2(reader.error().isEmpty(), qPrintable(reader.error()));
    // Only the host of the address is used, so the id passed in makes no difference.
    QCOMPARE(
        entitlements.value(QStringLiteral("com.apple.developer.associated-domains")).toList(),
        QVariantList{QStringLiteral("applinks:") + QUrl(Server::shareAddress(QStringLiteral("1"))).host()});

    // Every icon the plist names exists.
    for (const QString &idiom : {QStringLiteral("CFBundleIcons"), QStringLiteral("CFBundleIcons~ipad")}) {
        // A missing key at any level turns into an empty map or list, so the one check for an
        // empty list covers the whole path.
        const QVariantList files = info.value(idiom)
                                       .toMap()
                                       .value(QStringLiteral("CFBundlePrimaryIcon"))
                                       .toMap()
                                       .value(QStringLiteral("CFBundleIconFiles"))
                                       .toList();
        QVERIFY(!files.isEmpty());
        for (const QVariant &name : files) {
            const QStringList found = QDir(dir() + QStringLiteral("/ios"))
                                          .entryList({name.toString() + QStringLiteral("@*.png"),
                                                      name.toString() + QStringLiteral("~*.png")});
            QVERIFY2(!found.isEmpty(), qPrintable(name.toString()));
        }
    }
}

// Checks the launch images from both ends: the file the app picks for a screen, and the files the
// plist's entries lead to. Both sets of names must be equal at the end.
void TestPlatformFiles::iosLaunchImages()
{
    // Every resolution that has a launch image at start finds its file here, at its size.
    const QList<QSize> resolutions{
        {320, 480},   {640, 960},   {640, 1136},  {750, 1334},  {1242, 2208}, {1125, 2436},
        {828, 1792},  {1242, 2688}, {768, 1024},  {1536, 2048}, {1668, 2224}, {1668, 2388},
        {2048, 2732}, {2208, 1242}, {2436, 1125}, {1792, 828},  {2688, 1242}, {1024, 768},
        {2048, 1536}, {2224, 1668}, {2388, 1668}, {2732, 2048},
    };
    // Collects the names the app picks. Being a set, it comes out smaller than the list if two
    // resolutions share a file.
    QSet<QString> files;
    for (const QSize &px : resolutions) {
        const QString name = QOR::launchImageFor(QStringLiteral("Apple iOS"), px);
        QVERIFY2(name.endsWith(QLatin1String(".png")), qPrintable(name));
        files << name;
        const QImage image(dir() + QStringLiteral("/ios/") + name);
        QVERIFY2(!image.isNull(), qPrintable(name));
        QCOMPARE(image.size(), px);
        // The publisher colour with the badge in the middle.
        QVERIFY(near(image.pixel(0, 0), color()));
        QVERIFY(near(image.pixel(px.width() - 1, px.height() - 1), color()));
        // The wider tolerance asks for a clear difference, more than 30 in at least one channel,
        // so a plain coloured image without the badge fails.
        QVERIFY(!near(image.pixel(px.width() / 2, px.height() / 2), color(), 30));
    }
    QCOMPARE(files.size(), resolutions.size());

    // The plist's entries: each names existing files whose size in points and orientation match.
    PlistReader reader;
    const QVariantMap info = reader.read(dir() + QStringLiteral("/ios/Info.plist")).toMap();
    QVERIFY2(reader.error().isEmpty(), qPrintable(reader.error()));
    QSet<QString> named;
    // The plist writes a size as text, such as {414, 736}, and the two groups take its numbers.
    const QRegularExpression sizeForm(QStringLiteral("^\\{(\\d+), (\\d+)\\}$"));
    for (const QString &key : {QStringLiteral("UILaunchImages"), QStringLiteral("UILaunchImages~ipad")}) {
        // The iPad list marks its key with ~ipad while the other key has no suffix, but the files
        // of both carry one.
        const QString idiom =
            key.endsWith(QLatin1String("~ipad")) ? QStringLiteral("~ipad") : QStringLiteral("~iphone");
        const QVariantList entries = info.value(key).toList();
        QVERIFY(!entries.isEmpty());
        for (const QVariant &v : entries) {
            const QVariantMap e = v.toMap();
            const QString base = e.value(QStringLiteral("UILaunchImageName")).toString();
            const auto m = sizeForm.match(e.value(QStringLiteral("UILaunchImageSize")).toString());
            QVERIFY(m.hasMatch());
            const bool portrait =
                e.value(QStringLiteral("UILaunchImageOrientation")).toString() == QLatin1String("Portrait");
            int matching = 0;
            // An entry names its image without the scale, so the three possible files are tried
            // and the absent ones skipped.
            for (const QString &scale : {QString(), QStringLiteral("@2x"), QStringLiteral("@3x")}) {
                const QString file = base + scale + idiom + QStringLiteral(".png");
                const QImage image(dir() + QStringLiteral("/ios/") + file);
                if (image.isNull())
                    continue;
                // The digit after the @ is the scale, so @3x gives 3.
                const int s = scale.isEmpty() ? 1 : scale.mid(1, 1).toInt();
                // The plist states sizes upright even for landscape entries, so a landscape image
                // is turned before comparing. 2208 x 1242 at @3x becomes 1242 x 2208, then 414 x
                // 736.
                const QSize points = portrait ? image.size() / s : image.size().transposed() / s;
                if (points == QSize(m.captured(1).toInt(), m.captured(2).toInt())) {
                    ++matching;
                    named << file;
                }
            }
            // One fitting scale is enough, but an entry whose files all have another size fails.
            QVERIFY2(matching > 0, qPrintable(base));
        }
    }
    // Fails both when the app picks a file that no entry leads to and when an entry leads to a
    // file the app doesn't pick for these resolutions.
    QCOMPARE(named, files);
}

void TestPlatformFiles::desktopEntry()
{
    QString error;
    const auto entry = readDesktopEntry(
        dir() + QStringLiteral("/desktop/") + Server::APP + QStringLiteral(".desktop"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), Server::PUBLISHER);
    QCOMPARE(entry.value(QStringLiteral("Icon")), Server::APP);
    // Only the end is compared because the folder in front depends on the installation. %u is
    // where the desktop puts the link being opened.
    QVERIFY2(entry.value(QStringLiteral("Exec")).endsWith(QStringLiteral("/qor %u")),
             qPrintable(entry.value(QStringLiteral("Exec"))));
    // Makes the desktop hand links with the app's scheme to this program. Entries in this list end
    // with a semicolon.
    QCOMPARE(entry.value(QStringLiteral("MimeType")),
             QStringLiteral("x-scheme-handler/") + scheme() + QLatin1Char(';'));
    // The argument of toString() is used when NAME is absent, which is the case for the second
    // publisher.
    QCOMPARE(entry.value(QStringLiteral("Comment")),
             m_current.config.value(QStringLiteral("NAME")).toString(Server::PUBLISHER));
}

// No window system is needed, as QImage works without a GUI application.
QTEST_GUILESS_MAIN(TestPlatformFiles)
#include "tst_platformfiles.moc"
