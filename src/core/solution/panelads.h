#pragma once

#include "net/records.h"
#include "net/webaddress.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>

class Browser;
class ImageLoaderWithCache;
class QAudioOutput;
class QMediaPlayer;
class QNetworkAccessManager;

// One advertisement over the whole screen, a video or an image, until it finishes: at the video's
// end, when its display time runs out, on its close button (when the advertisement allows one), or
// when its media cannot be shown. The finish callback runs once, with true, after the panel has
// cleared itself; the caller then removes and disposes of it.
//
// The view (PanelADSView.qml) calls start() when it is first shown, shows the player's frames or
// the image loader's file, and reports the image's "loaded"/"ioError" and the end of touches.
//
// Media that never becomes ready: a video that cannot be played, an image whose download fails
// (the loader ends without a file) or any media still not ready after LOAD_LIMIT_MS finish the
// panel as a load error does, so it never stays up for good.
class PanelADS : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE(<QMediaPlayer>)
    Q_MOC_INCLUDE("controls/imageloaderwithcache.h")
    Q_PROPERTY(bool video READ isVideo CONSTANT)
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(bool hasRedirect READ hasRedirect CONSTANT)
    Q_PROPERTY(bool closeButton READ closeButton NOTIFY closeButtonChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(QMediaPlayer *player READ player NOTIFY mediaChanged)
    Q_PROPERTY(ImageLoaderWithCache *image READ image NOTIFY mediaChanged)
public:
    using Finish = std::function<void(bool)>;
    static constexpr int LOAD_LIMIT_MS = 15000;

    struct Services
    {
        QNetworkAccessManager *network = nullptr;
        Browser *browser = nullptr;
        bool audible = true; // false: the video plays without an audio output (tests)
    };

    // record: the advertisement as received (check_ads reply or an entry of a list's "ads").
    PanelADS(const QJsonObject &record, Services services, Finish onFinish, QObject *parent = nullptr);
    ~PanelADS() override;

    bool isVideo() const { return m_record.isVideo(); }
    QUrl url() const { return WebAddress::from(m_record.url); }
    bool hasRedirect() const { return m_record.redirect && WebAddress::isWeb(*m_record.redirect); }
    bool closeButton() const { return m_closeButton; }
    bool isReady() const { return m_ready; }
    bool isActive() const { return m_active; }
    bool isFinished() const { return m_finished; }
    // "pass" is true or 1.
    bool passAllowed() const { return m_pass; }
    // The display time in ms, 0 when there is none.
    int displayTimeMs() const;
    QMediaPlayer *player() const { return m_player; }
    ImageLoaderWithCache *image() const { return m_image; }
    QJsonObject record() const { return m_raw; }
    bool finishTimerActive() const { return m_timer.isActive(); }

    // Builds the media and starts; the first call only.
    Q_INVOKABLE void start();
    // From the view: the image display's "loaded" and "ioError".
    Q_INVOKABLE void imageLoaded();
    Q_INVOKABLE void imageFailed();
    Q_INVOKABLE void closePressed();
    // A touch ended on the video or the image (not on the close button).
    Q_INVOKABLE void touchEnded();
    // Stops everything; safe to call again.
    Q_INVOKABLE void clear();
    void dispose();

Q_SIGNALS:
    void closeButtonChanged();
    void readyChanged();
    void activeChanged();
    void mediaChanged();
    void finished();
    void redirectOpened(const QUrl &url);

private:
    void mediaReady();
    void mediaFailed(const char *why);
    void finish(const char *why);
    void checkImageDownload();

    QJsonObject m_raw;
    AdRecord m_record;
    bool m_pass = false;
    Services m_services;
    Finish m_finish;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    ImageLoaderWithCache *m_image = nullptr;
    QTimer m_timer;
    QTimer m_loadLimit;
    bool m_started = false;
    bool m_ready = false;
    bool m_active = false;
    bool m_closeButton = false;
    bool m_finished = false;
};
