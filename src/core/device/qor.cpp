/*
 * Prepares the extension layer and a lasting device identity, then ties redraws to focus. start()
 * publishes the extension first, because the identity fallback and the services that follow depend
 * on it. attachWindow() comes later and connects the ticker to the window; from then on a focus
 * change or an extension state event runs through one check that ends in activated() or
 * deactivated(). Those two share m_rendering and m_awaitingActivation, which turn bursts of events
 * into single pause and resume signals. The launch image lookup and the identity arithmetic are
 * static and touch no state.
 */
#include "qor.h"

#include "config/contentscale.h"
#include "config/frameticker.h"
#include "config/installfolder.h"
#include "config/logger.h"
#include "config/qoros.h"
#include "device/appextension.h"
#include "device/nativeevents.h"
#include "device/network.h"
#include "store/storenames.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QWindow>
#include <cmath>

// The extension is held as a plain pointer and not owned, so it has to stay alive for start() and
// attachWindow(). The ticker is a child of this object and goes with it.
QOR::QOR(AppExtension *extension, const QString &storeFolder, QObject *parent)
    : QObject(parent)
    , m_extension(extension)
    , m_deviceIdStore(StoreNames::deviceId(), storeFolder)
    , m_ticker(new FrameTicker(this))
{}

QOR::~QOR()
{
    // Clears the global entry only if it is still this object's extension; one set by someone else
    // in the meantime stays in place.
    if (QOROs::extension() == m_extension)
        QOROs::setExtension(nullptr);
}

void QOR::start()
{
    Logger::log(this, "initialize");
    // The extension layer: the operating-system name comes from it from here on.
    QOROs::setExtension(m_extension);
    // The system name is read through the extension set just above, so this test has to come after
    // setExtension().
    if (m_extension && QOROs::os() == QOROs::ANDROID)
        m_extension->setDisplayMode(QStringLiteral("normal"), QStringLiteral("cutout_never"));

    // The fallback identity mixes in the system name, which is another reason for the extension to
    // be set by now.
    makeDeviceIdentity();

    // Device services: network state, then application state (deep links follow, in main()).
    Network::init();
    NativeEvents::init(m_extension);
}

void QOR::makeDeviceIdentity()
{
    // An identity already in the store is kept, so the device has the same one at the next launch.
    if (!deviceId().isEmpty())
        return;
    QString id;
    if (m_extension && m_extension->isSupported())
        id = m_extension->deviceUniqueId();
    // Reached without a supported extension, and also when a supported one returns an empty id.
    if (id.isEmpty())
        id = digestIdentity(QDateTime::currentMSecsSinceEpoch(), QOROs::os(),
                            identityRandom(QRandomGenerator::global()->generateDouble()));
    m_deviceIdStore.setValue(QStringLiteral("id"), id);
}

QString QOR::digestIdentity(qint64 msSinceEpoch, const QString &os, int random)
{
    // The three parts are joined without separators: time 5000, os "android" and random 1000 give
    // "5000android1000". The MD5 of that text as hex is 32 characters long, whatever the length of
    // the input.
    const QString source = QString::number(msSinceEpoch) + os + QString::number(random);
    return QString::fromLatin1(QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Md5).toHex());
}

int QOR::identityRandom(double u)
{
    // The cast follows the floor, so u = 0.5 gives 499500 + 1000 = 500500. The top value, 1000000,
    // needs u just below 1; u = 1 itself would give 1000001, hence the half-open range.
    return int(std::floor(u * 999001.0)) + 1000;
}

void QOR::attachWindow(QWindow *window)
{
    // Drops what an earlier call connected, so attaching again doesn't run the handlers twice per
    // event. Naming this object as receiver leaves other listeners of the extension connected.
    if (m_extension)
        disconnect(m_extension, &AppExtension::stateEvent, this, nullptr);
    if (m_window) {
        disconnect(m_window, nullptr, this, nullptr);
        disconnect(m_ticker, nullptr, m_window, nullptr);
    }
    // A guarded pointer: it becomes null if the window is destroyed, and the check in follow then
    // counts as not active.
    m_window = window;
    if (!window)
        return;
    ContentScale::setFactor(ContentScale::forDevicePixelRatio(window->devicePixelRatio()));
    // Every frame is redrawn even when nothing changed.
    connect(m_ticker, &FrameTicker::tick, window, &QWindow::requestUpdate);
    // The stage is in front while its window has the focus and the application is active, as
    // the extension's state events tell; a change of either counts.
    const auto follow = [this] {
        // Both conditions must hold. If the window regains focus while the application still
        // counts as inactive, rendering stays paused until the state event arrives, and the other
        // way round.
        if (m_window && m_window->isActive() && m_applicationActive)
            activated();
        else
            deactivated();
    };
    connect(window, &QWindow::activeChanged, this, follow);
    if (m_extension) {
        connect(m_extension, &AppExtension::stateEvent, this, [this, follow](AppExtension::StateEvent kind) {
            // Any kind other than these two marks the application as inactive. The flag is set
            // before follow() reads it.
            m_applicationActive =
                kind == AppExtension::StateEvent::Activate || kind == AppExtension::StateEvent::Foreground;
            follow();
        });
    }
    // Drawing begins at once, without waiting for the first focus event.
    m_ticker->start();
    m_rendering = true;
}

void QOR::deactivated()
{
    // Losing focus can arrive twice, once from the window and once from the extension. The second
    // call finds m_rendering false, so renderingPaused() is emitted once.
    if (m_rendering) {
        m_ticker->stop();
        m_rendering = false;
        Q_EMIT renderingPaused();
    }
    // Wait for the next activation, however many deactivations come first.
    m_awaitingActivation = true;
}

void QOR::activated()
{
    // Without a deactivation before it there is nothing to resume. The first activation after the
    // window is attached at start-up therefore emits no renderingResumed().
    if (!m_awaitingActivation)
        return;
    m_awaitingActivation = false;
    m_ticker->start();
    m_rendering = true;
    Q_EMIT renderingResumed();
}

QString QOR::launchImageFor(const QString &manufacturer, const QSize &pixels)
{
    // Keys are width x height, so the orientation is part of the key: 1242x2208 finds the portrait
    // file and 2208x1242 the landscape one. Some sizes have a portrait row only, and 480x320 finds
    // nothing.
    static const QHash<QString, QString> files{
        {QStringLiteral("320x480"), QStringLiteral("Default~iphone.png")},
        {QStringLiteral("640x960"), QStringLiteral("Default@2x~iphone.png")},
        {QStringLiteral("640x1136"), QStringLiteral("Default-568h@2x~iphone.png")},
        {QStringLiteral("750x1334"), QStringLiteral("Default-375w-667h@2x~iphone.png")},
        {QStringLiteral("1242x2208"), QStringLiteral("Default-414w-736h@3x~iphone.png")},
        {QStringLiteral("1125x2436"), QStringLiteral("Default-812h@3x~iphone.png")},
        {QStringLiteral("828x1792"), QStringLiteral("Default-896h@2x~iphone.png")},
        {QStringLiteral("1242x2688"), QStringLiteral("Default-1242h@3x~iphone.png")},
        {QStringLiteral("768x1024"), QStringLiteral("Default-Portrait~ipad.png")},
        {QStringLiteral("1536x2048"), QStringLiteral("Default-Portrait@2x~ipad.png")},
        {QStringLiteral("1668x2224"), QStringLiteral("Default-Portrait-834w-1112h@2x~ipad.png")},
        {QStringLiteral("1668x2388"), QStringLiteral("Default-Portrait-834w-1194h@2x~ipad.png")},
        {QStringLiteral("2048x2732"), QStringLiteral("Default-Portrait-1024w-1366h@2x~ipad.png")},
        {QStringLiteral("2208x1242"), QStringLiteral("Default-Landscape-414w-736h@3x~iphone.png")},
        {QStringLiteral("2436x1125"), QStringLiteral("Default-Landscape-812h@3x~iphone.png")},
        {QStringLiteral("1792x828"), QStringLiteral("Default-Landscape-896h@2x~iphone.png")},
        {QStringLiteral("2688x1242"), QStringLiteral("Default-Landscape-1242h@3x~iphone.png")},
        {QStringLiteral("1024x768"), QStringLiteral("Default-Landscape~ipad.png")},
        {QStringLiteral("2048x1536"), QStringLiteral("Default-Landscape@2x~ipad.png")},
        {QStringLiteral("2224x1668"), QStringLiteral("Default-Landscape-834w-1112h@2x~ipad.png")},
        {QStringLiteral("2388x1668"), QStringLiteral("Default-Landscape-834w-1194h@2x~ipad.png")},
        {QStringLiteral("2732x2048"), QStringLiteral("Default-Landscape-1024w-1366h@2x~ipad.png")},
    };
    // The comparison is case-sensitive, and "iOS" may stand anywhere in the text.
    if (!manufacturer.contains(QLatin1String("iOS")))
        return QString();
    const QString key = QString::number(pixels.width()) + QLatin1Char('x') + QString::number(pixels.height());
    // The match is exact, with no nearest size; an unlisted resolution yields an empty string.
    return files.value(key);
}

QString QOR::launchImagePath(const QString &manufacturer, const QSize &pixels)
{
    const QString file = launchImageFor(manufacturer, pixels);
    if (file.isEmpty())
        return QString();
    const QString path = InstallFolder::filePath(file);
    return QFileInfo(path).isFile() ? path : QString();
}
