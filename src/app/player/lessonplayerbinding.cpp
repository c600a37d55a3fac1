/*
 * Makes the lesson player usable from QML: it creates the player on first use, forwards its
 * signals and owns the panel that the player asks for through a factory. Loading goes through
 * setData() and startLoad(); the panel appears later, announced by panelChanged. dispose() ends
 * both.
 */
#include "lessonplayerbinding.h"

#include "audio/audiodevice.h"
#include "audio/audiodevicefactory.h"
#include "config/server.h"
#include "config/texts.h"
#include "lesson/lumtamirovideoplayer.h"
#include "movie/movie.h"
#include "player/paneltamirovideo.h"

#include <QNetworkAccessManager>
#include <QQmlEngine>

LessonPlayerBinding::LessonPlayerBinding(QObject *parent)
    : QObject(parent)
{}

LessonPlayerBinding::~LessonPlayerBinding()
{
    dispose();
}

QObject *LessonPlayerBinding::panel() const
{
    return m_panel.get();
}

double LessonPlayerBinding::progress() const
{
    return m_player ? m_player->progress() : 0;
}

bool LessonPlayerBinding::loading() const
{
    return m_player && m_player->isLoading();
}

// Must be set before the first setData() or startLoad(), because the player takes the folder when
// it is created.
void LessonPlayerBinding::setStorageFolder(const QString &folder)
{
    if (m_storageFolder == folder)
        return;
    m_storageFolder = folder;
    Q_EMIT storageFolderChanged();
}

// Creation is put off until first use, so that properties set after construction, such as the
// storage folder, are known by then.
void LessonPlayerBinding::ensurePlayer()
{
    if (m_player)
        return;
    // The engine's network access when the binding lives in QML, an own one otherwise.
    QQmlEngine *engine = qmlEngine(this);
    QNetworkAccessManager *network = engine ? engine->networkAccessManager() : nullptr;
    if (!network)
        network = new QNetworkAccessManager(this);
    m_player = std::make_unique<LumTamiroVideoPlayer>(network, m_storageFolder, &Movie::create);
    connect(m_player.get(), &LumTamiroVideoPlayer::progressChanged, this,
            &LessonPlayerBinding::progressChanged);
    connect(m_player.get(), &LumTamiroVideoPlayer::loadingChanged, this,
            &LessonPlayerBinding::loadingChanged);
    connect(m_player.get(), &LumTamiroVideoPlayer::close, this, &LessonPlayerBinding::close);
    connect(m_player.get(), &LumTamiroVideoPlayer::alert, this, &LessonPlayerBinding::alert);
    // An audio device is created only when setAudioDevice() has given none, and it is then kept
    // for later panels.
    m_player->setPanelFactory([this](LoaderQueue *queue, const QList<MovieEntry> &movies) {
        if (!m_device) {
            m_ownDevice = AudioDeviceFactory::create();
            m_device = m_ownDevice.get();
        }
        m_panel = std::make_unique<PanelTamiroVideo>(queue, movies, m_device,
                                                     m_key.isEmpty() ? Server::DOCUMENT_KEY : m_key);
        m_panel->setOverlaySource(m_overlays);
        // Queued: the owner's close may dispose of the panel, never inside its own start.
        connect(
            m_panel.get(), &PanelTamiroVideo::failed, this,
            [this] {
                Q_EMIT alert(Texts::ALERT_ERROR);
                Q_EMIT close();
            },
            Qt::QueuedConnection);
        Q_EMIT panelChanged();
    });
}

void LessonPlayerBinding::setData(const QString &video, const QString &audio, const QString &swf, bool stored)
{
    ensurePlayer();
    m_player->setData(video, audio, swf, stored);
}

void LessonPlayerBinding::startLoad()
{
    ensurePlayer();
    m_player->startLoad();
}

// The panel goes first, since it was built on the queue handed over by the player. The player
// object itself stays, so ensurePlayer() will not make another. A second call finds no panel and
// emits nothing.
void LessonPlayerBinding::dispose()
{
    if (m_panel) {
        m_panel->dispose();
        m_panel.reset();
        Q_EMIT panelChanged();
    }
    if (m_player)
        m_player->dispose();
}

// The device is not owned and must outlive the panels using it. It applies to the next panel; one
// already made keeps its device. Null makes the next panel create an own device.
void LessonPlayerBinding::setAudioDevice(AudioDevice *device)
{
    m_device = device;
}

Overlays *LessonPlayerBinding::overlays() const
{
    return m_overlays;
}

void LessonPlayerBinding::setOverlays(Overlays *overlays)
{
    if (m_overlays == overlays)
        return;
    m_overlays = overlays;
    // A living panel is told at once; a later one gets the overlays in the factory.
    if (m_panel)
        m_panel->setOverlaySource(overlays);
    Q_EMIT overlaysChanged();
}
