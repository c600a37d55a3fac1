/*
 * Shows a record either as a video in a platform player view or as a link handed to the browser.
 * show() stores the record and starts a delay, after which start() branches on linkMode(); for a
 * link, a press calls start() directly. The stored record marks the viewer as in use: clear()
 * removes it, and the other steps do nothing without it. Bounds reported during the delay are kept
 * for creating the player view.
 */
#include "solution/nativevideo.h"

#include "config/logger.h"
#include "config/texts.h"
#include "net/webaddress.h"
#include "solution/browser.h"
#include "solution/videoplayerextension.h"

#include <cmath>

NativeVideo::NativeVideo(VideoPlayerExtension *player, Browser *browser, std::function<qreal()> contentScale,
                         QObject *parent)
    : SolutionViewer(parent)
    , m_player(player)
    , m_browser(browser)
    , m_contentScale(std::move(contentScale))
{
    m_pending.setSingleShot(true);
    m_pending.setTimerType(Qt::PreciseTimer);
    m_pending.setInterval(START_DELAY_MS);
    connect(&m_pending, &QTimer::timeout, this, &NativeVideo::start);
}

NativeVideo::~NativeVideo()
{
    clear();
}

// A record without a solvedType counts as a link, as does one of any type other than "video"; with
// no record the result is false.
bool NativeVideo::linkMode() const
{
    return m_record && m_record->solvedType.value_or(QString()) != QLatin1String("video");
}

QString NativeVideo::label() const
{
    if (!m_record)
        return {};
    return linkMode() ? Texts::BUTTON_WATCH : Texts::LOADING;
}

// Scales position and size separately and rounds halves away from zero: at scale 1.5, bounds of
// (10, 21, 101, 50) give (15, 32, 152, 75).
QRect NativeVideo::viewport(const QRectF &bounds, qreal scale)
{
    return QRect(int(std::lround(bounds.x() * scale)), int(std::lround(bounds.y() * scale)),
                 int(std::lround(bounds.width() * scale)), int(std::lround(bounds.height() * scale)));
}

void NativeVideo::show(const QuestionRecord &record)
{
    clear();
    m_record = record;
    Q_EMIT shownChanged();
    m_pending.start();
}

void NativeVideo::pressed()
{
    if (m_record && linkMode())
        start();
}

void NativeVideo::start()
{
    // A press may come before the delay ends; without this stop the timer would open the same link
    // a second time.
    m_pending.stop();
    if (!m_record)
        return;
    if (linkMode()) {
        const QUrl url = WebAddress::from(m_record->url);
        Logger::log(this, "open link", m_record->url);
        if (url.isEmpty())
            return; // no web address: nothing to open
        if (m_browser)
            m_browser->openUrl(url);
        Q_EMIT linkOpened(url);
        return;
    }
    if (m_view || !m_player || !m_player->isSupported())
        return;
    const qreal scale = m_contentScale ? m_contentScale() : 1;
    VideoPlayerExtension::Options options;
    options.viewport = viewport(m_bounds, scale);
    VideoPlayerView *view = m_player->createView(options);
    if (!view) {
        Logger::log(this, "no player view");
        return;
    }
    m_view = view;
    // Connected before load(), so that no change of full screen is missed while the video loads.
    connect(view, &VideoPlayerView::enteredFullScreen, this, [this] { setFullScreenFlag(true); });
    connect(view, &VideoPlayerView::leftFullScreen, this, [this] { setFullScreenFlag(false); });
    view->load(WebAddress::from(m_record->url));
    Q_EMIT viewCreated();
}

void NativeVideo::placeholderResized(const QRectF &sceneBounds)
{
    if (!m_record)
        return;
    // Stored before the size check, because start() reads the bounds when it creates the view.
    m_bounds = sceneBounds;
    // Written as negated comparisons, so that a NaN size is turned away too.
    if (!m_view || !(sceneBounds.width() > MIN_RESIZE) || !(sceneBounds.height() > MIN_RESIZE))
        return;
    m_view->resize(viewport(sceneBounds, m_contentScale ? m_contentScale() : 1));
}

void NativeVideo::leaveFullScreen()
{
    // Only asks the view; m_fullScreen changes when the view reports leftFullScreen.
    if (m_view && m_fullScreen)
        m_view->setFullScreen(false);
}

void NativeVideo::setFullScreenFlag(bool on)
{
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    Q_EMIT fullScreenChanged();
}

void NativeVideo::clear()
{
    setFullScreenFlag(false);
    const bool had = m_record.has_value();
    m_record.reset();
    m_bounds = QRectF();
    if (m_view) {
        VideoPlayerView *view = m_view;
        // The member is emptied and the signals are cut before destroy(), so nothing the view
        // emits while closing reaches this object.
        m_view = nullptr;
        view->disconnect(this);
        view->destroy();
        view->deleteLater();
    }
    m_pending.stop();
    // Emitted last, when the record, bounds, view and timer are already reset, and only if
    // something was shown.
    if (had)
        Q_EMIT shownChanged();
}
