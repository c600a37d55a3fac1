/*
 * Runs one advertisement from start() to a single finish. start() builds either a video player or
 * an image loader and connects its signals, which lead to mediaReady() or mediaFailed(). The
 * view's calls feed the same two methods for an image. The display timer, the load limit, the end
 * of the video, the close button and failures all meet in finish(), which clears the media before
 * it reports. The flags for started, ready, active and finished decide which late or repeated
 * events are still heard.
 */
#include "solution/panelads.h"

#include "config/logger.h"
#include "controls/imageloaderwithcache.h"
#include "solution/browser.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace {
// Only a JSON true or the number 1 passes; the string "1", the number 2 and a missing value do
// not.
bool passFlag(const QJsonValue &v)
{
    return (v.isBool() && v.toBool()) || (v.isDouble() && v.toDouble() == 1);
}
} // namespace

PanelADS::PanelADS(const QJsonObject &record, Services services, Finish onFinish, QObject *parent)
    : QObject(parent)
    , m_raw(record)
    , m_record(AdRecord::fromJson(record).value_or(AdRecord{}))
    , m_pass(passFlag(record.value(QLatin1String("pass"))))
    , m_services(services)
    , m_finish(std::move(onFinish))
{
    // The display time is promised in full: a coarse timer may fire early.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    // This timer and the load limit may both be running; whichever fires first finishes the panel,
    // and finish() stops the other through clear().
    connect(&m_timer, &QTimer::timeout, this, [this] { finish("time"); });
    m_loadLimit.setSingleShot(true);
    m_loadLimit.setInterval(LOAD_LIMIT_MS);
    connect(&m_loadLimit, &QTimer::timeout, this, [this] { mediaFailed("not ready in time"); });
}

PanelADS::~PanelADS()
{
    clear();
}

int PanelADS::displayTimeMs() const
{
    // The negated comparison also turns away NaN. A time of 2.5 gives 2500 ms, and 100000 is cut
    // to 86400, giving 86400000 ms, which still fits an int.
    if (!m_record.time || !(*m_record.time > 0))
        return 0;
    // An absurd time from a reply still ends within a day.
    return int(qMin(*m_record.time, 86400.0) * 1000);
}

void PanelADS::start()
{
    // clear() does not reset m_started, so a cleared panel cannot be started again.
    if (m_started || m_finished)
        return;
    m_started = true;
    m_active = true;
    Q_EMIT activeChanged();
    Logger::log(this, "start", m_record.type, m_record.url);
    if (isVideo()) {
        m_player = new QMediaPlayer(this);
        if (m_services.audible) {
            m_audio = new QAudioOutput(this);
            m_player->setAudioOutput(m_audio);
        }
        // Connected before the source is set, so that an early status is not missed. Loaded and
        // buffered may both arrive for one video; mediaReady() ignores the second.
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            switch (s) {
            case QMediaPlayer::LoadedMedia:
            case QMediaPlayer::BufferedMedia:
                mediaReady();
                break;
            case QMediaPlayer::EndOfMedia:
                finish("video ended");
                break;
            case QMediaPlayer::InvalidMedia:
                mediaFailed("invalid video");
                break;
            default:
                break;
            }
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error error, const QString &text) {
                    if (error != QMediaPlayer::NoError) {
                        Logger::log(this, "video error", text);
                        mediaFailed("video error");
                    }
                });
        m_player->setSource(url());
        m_player->play();
    } else {
        m_image = new ImageLoaderWithCache(m_services.network, QUrl(), this);
        connect(m_image, &ImageLoaderWithCache::downloadingChanged, this, [this] {
            // The loader reports nothing when a download fails; it only stops downloading. A
            // success sets the file right after, so look once the loader is done.
            if (m_image && !m_image->downloading())
                QMetaObject::invokeMethod(this, &PanelADS::checkImageDownload, Qt::QueuedConnection);
        });
        m_image->loadAndCheckCache(m_record.url, ImageLoaderWithCache::expectedSize(
                                                     m_raw.value(QLatin1String("image_size")).toVariant()));
        // If no download is running when the call returns, downloadingChanged may not come any
        // more, so the check is queued here as well.
        if (!m_image->downloading())
            QMetaObject::invokeMethod(this, &PanelADS::checkImageDownload, Qt::QueuedConnection);
    }
    Q_EMIT mediaChanged();
    // The display time counts from the start, loading included, and does not wait for readiness.
    if (const int ms = displayTimeMs())
        m_timer.start(ms);
    if (!m_finished && !m_ready)
        m_loadLimit.start();
}

void PanelADS::checkImageDownload()
{
    // The call was queued, so the panel may have finished, become ready or lost its loader in the
    // meantime.
    if (m_finished || m_ready || !m_image || m_image->downloading())
        return;
    // A file alone does not make the panel ready: that waits for the view to call imageLoaded().
    if (m_image->source().isEmpty())
        mediaFailed("image not downloaded");
}

// Counts once. The close button appears only from here, so an advertisement that may be closed
// still cannot be closed while it loads.
void PanelADS::mediaReady()
{
    if (m_finished || m_ready)
        return;
    m_ready = true;
    m_loadLimit.stop();
    Q_EMIT readyChanged();
    // The close-button rule.
    if (m_pass && !m_closeButton) {
        m_closeButton = true;
        Q_EMIT closeButtonChanged();
    }
}

void PanelADS::imageLoaded()
{
    if (!isVideo())
        mediaReady();
}

void PanelADS::imageFailed()
{
    if (!isVideo())
        mediaFailed("image cannot be loaded");
}

// A failure ends the panel as a normal end does: the callback gets true here too, and the reason
// goes only to the log.
void PanelADS::mediaFailed(const char *why)
{
    finish(why);
}

void PanelADS::closePressed()
{
    // m_closeButton stays set after clear(), so m_active is what stops a late press.
    if (m_closeButton && m_active)
        finish("closed");
}

void PanelADS::touchEnded()
{
    // hasRedirect() also proves that the optional redirect has a value before it is read below.
    // Opening the link does not finish the advertisement.
    if (!m_active || !hasRedirect() || !m_services.browser)
        return;
    const QUrl link = WebAddress::from(*m_record.redirect);
    m_services.browser->openUrl(link);
    Q_EMIT redirectOpened(link);
}

void PanelADS::finish(const char *why)
{
    if (m_finished)
        return;
    // Set before clear() and the callback, so that another ending raised while they run returns at
    // once.
    m_finished = true;
    Logger::log(this, "finish", why);
    clear();
    Q_EMIT finished();
    if (m_finish)
        m_finish(true);
}

void PanelADS::clear()
{
    if (m_active) {
        m_active = false;
        Q_EMIT activeChanged();
    }
    // Taken before the pointers are nulled; a second clear() finds no media and does not signal
    // again.
    const bool hadMedia = m_player || m_image;
    if (m_player) {
        // Disconnected first, so that stopping cannot report back into this panel. Deletion is
        // deferred because clear() can run inside one of the player's own signals, as at the end
        // of the video.
        m_player->disconnect(this);
        m_player->stop();
        m_player->deleteLater();
        m_player = nullptr;
    }
    if (m_audio) {
        m_audio->deleteLater();
        m_audio = nullptr;
    }
    if (m_image) {
        m_image->disconnect(this);
        m_image->clearDownloader();
        m_image->deleteLater();
        m_image = nullptr;
    }
    m_timer.stop();
    m_loadLimit.stop();
    if (hadMedia)
        Q_EMIT mediaChanged();
}

void PanelADS::dispose()
{
    clear();
    // A disposed panel is removed without reporting: clear() does not call finish(), and dropping
    // the callback keeps any later ending from reaching the caller.
    m_finish = nullptr;
    deleteLater();
}
