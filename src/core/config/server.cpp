/*
 * Turns the parsed publisher configuration into static settings and joins them into ready-made
 * request and share addresses. At program start resetDefaults() runs once, reading the bundled
 * JSON and composing placeholder addresses. Later setPublisher() reads the configuration through a
 * Reader that collects problems instead of stopping, and composes the addresses again. The
 * addresses are plain copies, so changing a setting has no effect on them until composeAddresses()
 * runs after it.
 */
#include "server.h"

#include "config/contentscale.h"
#include "config/logger.h"
#include "config/qoros.h"
#include "net/jsonvalues.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside a namespace.
static void initConfigResources()
{
    // The library is static: its resources are registered on first use, not at load time.
    Q_INIT_RESOURCE(qorconfig);
}

namespace {

// These constants must stay above the Server members: initialisation within one source file
// follows definition order, and several members copy them.
const QString kPrefix = QStringLiteral("qor");
const QString kNone = QStringLiteral("none");
const QString kFolder = QStringLiteral("qor/");

const QJsonObject &bundledDefaults()
{
    // Parsed once, on the first call; the resources must be registered before the file is opened,
    // or the open fails and qFatal ends the program.
    static const QJsonObject defaults = [] {
        initConfigResources();
        QFile file(QStringLiteral(":/qor/config/defaults.json"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("bundled configuration defaults missing");
        // JSON that does not parse gives an empty object, so both defaults then come out as empty
        // texts.
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    return defaults;
}

bool validDocumentKey(const QString &key)
{
    // Two digits twice, then two single letters of any alphabet: "12|34|a|B" passes, "1|34|a|B"
    // does not.
    static const QRegularExpression form(QStringLiteral("^\\d{2}\\|\\d{2}\\|\\p{L}\\|\\p{L}$"));
    return form.match(key).hasMatch();
}

bool validHost(const QString &host)
{
    if (host.isEmpty())
        return false;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host, QUrl::StrictMode);
    // QUrl lower-cases the host, so the comparison uses the lower-cased input; upper-case letters
    // are accepted, but a text that QUrl would alter in another way is refused.
    return url.isValid() && !url.host().isEmpty() && url.host(QUrl::FullyDecoded) == host.toLower();
}

// Collects what the file lacks while setPublisher reads it.
struct Reader
{
    // Held by reference: the configuration must outlive the Reader.
    const QJsonObject &config;
    QStringList problems;

    bool flag(const char *key)
    {
        const QString k = QString::fromLatin1(key);
        if (!config.contains(k))
            problems << k + QStringLiteral(": missing");
        return JsonValues::truthy(config.value(k));
    }

    // The value as text; nothing when it has none.
    std::optional<QString> text(const char *key)
    {
        const QString k = QString::fromLatin1(key);
        const QJsonValue v = config.value(k);
        if (v.isUndefined()) {
            problems << k + QStringLiteral(": missing");
            return std::nullopt;
        }
        // A value of another type is noted but still converted, so a reported problem does not
        // mean that the value was ignored.
        if (!v.isString())
            problems << k + QStringLiteral(": not a text");
        return JsonValues::scalarText(v);
    }

    void text(const char *key, QString &target)
    {
        // Without a value the target keeps what it held before, which after an earlier
        // setPublisher() is the value of that call.
        if (const auto v = text(key))
            target = *v;
    }
};

} // namespace

bool Server::STATUS_QR = false;
bool Server::STATUS_QR_APP = false;
QString Server::STATUS_CODE_APP = kNone;
bool Server::STATUS_SHARE = false;
bool Server::STATUS_DOWNLOAD = false;
bool Server::STATUS_PUSH = false;
bool Server::STATUS_COMMENT = false;
bool Server::STATUS_CLOSE_BUTTON = false;
// resetDefaults() assigns the same number again during start-up, so both places must change
// together.
quint32 Server::COLOR = 14572858;
QString Server::APP = kPrefix;
QString Server::PUBLISHER = kPrefix;
QString Server::SHARE_PREFIX = kPrefix;
QString Server::BASE = kPrefix;
QString Server::SECOND_PLUMORA_APP_PREFIX = kNone;
QString Server::SECOND_PLUMORA_APP_BUNDLE = kNone;
QString Server::SECOND_PLUMORA_APP_BUTTON = kNone;
QString Server::FOLDER = kFolder;
QString Server::DOCUMENT_KEY;
QString Server::SHARE_HOST;
QString Server::LIST;
QString Server::QUESTION;
QString Server::QR;
QString Server::CHECK_UPDATE;
QString Server::GET_QUESTION;
QString Server::UPDATE_FCM;
QString Server::LOG;
QString Server::CHECK_ADS;
QString Server::COMMENT;
QString Server::BANNER;
QString Server::SHARE;
QString Server::SECOND_PLUMORA_APP;

namespace {
// Fills what depends on the bundled defaults once the resource system is up.
const bool s_initialised = [] {
    // Must run after the member definitions above; placed higher, it would assign to members whose
    // own initialisers had not run yet.
    Server::resetDefaults();
    return true;
}();
} // namespace

QString Server::defaultDocumentKey()
{
    return bundledDefaults().value(QStringLiteral("DOCUMENT_KEY")).toString();
}

QString Server::defaultShareHost()
{
    return bundledDefaults().value(QStringLiteral("SHARE_HOST")).toString();
}

void Server::resetDefaults()
{
    STATUS_QR = STATUS_QR_APP = STATUS_SHARE = STATUS_DOWNLOAD = false;
    STATUS_PUSH = STATUS_COMMENT = STATUS_CLOSE_BUTTON = false;
    STATUS_CODE_APP = kNone;
    SECOND_PLUMORA_APP_PREFIX = SECOND_PLUMORA_APP_BUNDLE = SECOND_PLUMORA_APP_BUTTON = kNone;
    COLOR = 14572858;
    APP = PUBLISHER = SHARE_PREFIX = BASE = kPrefix;
    FOLDER = kFolder;
    DOCUMENT_KEY = defaultDocumentKey();
    SHARE_HOST = defaultShareHost();
    // Comes last because it copies the prefixes, BASE and SHARE_HOST set above.
    composeAddresses();
}

quint32 Server::colorFromText(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression hex(QStringLiteral("^0[xX]([0-9A-Fa-f]+)$"));
    static const QRegularExpression dec(QStringLiteral("^[0-9]+$"));
    bool ok = false;
    quint64 value = 0;
    // Only the last eight hexadecimal digits count, so the value fits 32 bits: "0x1000000FF" is
    // cut to "000000FF" and gives 255.
    if (const auto m = hex.match(t); m.hasMatch())
        value = m.captured(1).right(8).toULongLong(&ok, 16);
    else if (dec.match(t).hasMatch())
        value = t.toULongLong(&ok, 10);
    // Decimal input wraps at 32 bits, so "4294967297" gives 1; a number too large for 64 bits
    // clears ok and gives 0.
    return ok ? quint32(value) : 0;
}

QStringList Server::setPublisher(const QJsonObject &config)
{
    // The system name and the scale are read at this moment, so the extension must be installed
    // before; otherwise "&os=" stays empty.
    return setPublisher(config, QOROs::os(), ContentScale::text());
}

QStringList Server::setPublisher(const QJsonObject &config, const QString &os, const QString &scaleText)
{
    Reader r{config, {}};

    // 1. flags
    STATUS_QR = r.flag("STATUS_QR");
    STATUS_QR_APP = r.flag("STATUS_QR_APP");
    STATUS_SHARE = r.flag("STATUS_SHARE");
    STATUS_DOWNLOAD = r.flag("STATUS_DOWNLOAD");
    STATUS_PUSH = r.flag("STATUS_PUSH");
    STATUS_COMMENT = r.flag("STATUS_COMMENT");
    STATUS_CLOSE_BUTTON = r.flag("STATUS_CLOSE_BUTTON");

    // 2. catalogue-code mode; the file writes false for "none"
    {
        // A boolean false is handled before r.text(), which would report it as not being a text.
        // The text "false" means the same, while other values are stored unchecked.
        const QJsonValue v = config.value(QStringLiteral("STATUS_CODE_APP"));
        if (v.isBool() && !v.toBool())
            STATUS_CODE_APP = kNone;
        else if (const auto mode = r.text("STATUS_CODE_APP"))
            STATUS_CODE_APP = *mode == QLatin1String("false") ? kNone : *mode;
    }

    // 3. second app
    r.text("SECOND_PLUMORA_APP_PREFIX", SECOND_PLUMORA_APP_PREFIX);
    r.text("SECOND_PLUMORA_APP_BUNDLE", SECOND_PLUMORA_APP_BUNDLE);
    r.text("SECOND_PLUMORA_APP_BUTTON", SECOND_PLUMORA_APP_BUTTON);

    // 4. colour
    if (const auto color = r.text("COLOR"))
        COLOR = colorFromText(*color);

    // 5. names
    r.text("APP", APP);
    r.text("PUBLISHER", PUBLISHER);
    r.text("SHARE_PREFIX", SHARE_PREFIX);

    // 6. base address with the operating system and the scale
    QString base = kPrefix;
    // Read into a local that starts at the prefix, not into BASE, which already ends in "&os=" and
    // "&s=" after an earlier call.
    r.text("BASE", base);
    // Base "B" with "android" and "2" gives "B&os=android&s=2". The parts are joined with "&", so
    // the configured base has to open the query itself.
    BASE = base + QStringLiteral("&os=") + os + QStringLiteral("&s=") + scaleText;

    // Optional settings of this build.
    DOCUMENT_KEY = defaultDocumentKey();
    // Absence is no problem here. The default assigned just before stands when the key is missing
    // or malformed, so nothing from an earlier call survives.
    if (config.contains(QStringLiteral("DOCUMENT_KEY"))) {
        const QJsonValue v = config.value(QStringLiteral("DOCUMENT_KEY"));
        if (v.isString() && validDocumentKey(v.toString()))
            DOCUMENT_KEY = v.toString();
        else
            r.problems << QStringLiteral("DOCUMENT_KEY: not of the form NN|NN|L|L");
    }
    SHARE_HOST = defaultShareHost();
    if (config.contains(QStringLiteral("SHARE_HOST"))) {
        const QJsonValue v = config.value(QStringLiteral("SHARE_HOST"));
        if (v.isString() && validHost(v.toString()))
            SHARE_HOST = v.toString();
        else
            r.problems << QStringLiteral("SHARE_HOST: not a host name");
    }

    // 7, 8. addresses
    composeAddresses();

    // 9. storage folder
    FOLDER = kFolder;

    // Problem lines name the key but not its value, so a rejected DOCUMENT_KEY does not appear in
    // the log.
    for (const QString &p : std::as_const(r.problems))
        Logger::log("Server", "publisher.json", p);
    return r.problems;
}

void Server::composeAddresses()
{
    const QString shareBase = QStringLiteral("https://") + SHARE_HOST + QLatin1Char('/');
    // SHARE_PREFIX goes in twice, in the path and as "p": with the placeholders the path starts
    // "qorplumora/" and the query holds "p=qor&app=qor". The "{0}" stays for shareAddress().
    SHARE = shareBase + SHARE_PREFIX + QStringLiteral("plumora/share.php?action=open_plumora_app&p=") +
            SHARE_PREFIX + QStringLiteral("&app=") + APP + QStringLiteral("&id={0}");
    // Composed even without a second app, in which case it is built around the text "none".
    SECOND_PLUMORA_APP = shareBase + SECOND_PLUMORA_APP_PREFIX +
                         QStringLiteral("plumora/share.php?action=open_plumora_app&p=") +
                         SECOND_PLUMORA_APP_PREFIX + QStringLiteral("&app=") + SECOND_PLUMORA_APP_BUNDLE;

    LIST = BASE + QStringLiteral("&action=source_list");
    QUESTION = BASE + QStringLiteral("&action=content_list");
    QR = BASE + QStringLiteral("&action=qr_read");
    CHECK_UPDATE = BASE + QStringLiteral("&action=check_update");
    GET_QUESTION = BASE + QStringLiteral("&action=get_question");
    UPDATE_FCM = BASE + QStringLiteral("&action=update_fcm");
    LOG = BASE + QStringLiteral("&log");
    CHECK_ADS = BASE + QStringLiteral("&action=check_ads");
    COMMENT = BASE + QStringLiteral("&action=comment");
    BANNER = BASE + QStringLiteral("&action=banner");
}

QString Server::shareAddress(const QString &questionId)
{
    // Works on a copy, so SHARE keeps its "{0}" for the next call. Percent-encoding leaves only
    // ASCII, which makes fromLatin1 lossless: "a b&c" becomes "a%20b%26c".
    return QString(SHARE).replace(QStringLiteral("{0}"),
                                  QString::fromLatin1(QUrl::toPercentEncoding(questionId)));
}
