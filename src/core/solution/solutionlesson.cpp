#include "solution/solutionlesson.h"

#include "audio/audiodevice.h"
#include "audio/mp3source.h"
#include "config/texts.h"
#include "movie/movie.h"
#include "net/records.h"
#include "player/paneltamirovideo.h"
#include "store/watchhistory.h"

SolutionLesson::SolutionLesson(QNetworkAccessManager *network, const QString &storageFolder,
                               const QString &documentKey, AudioFactory audio, QObject *parent)
    : SolutionViewer(parent)
    , m_documentKey(documentKey)
    , m_audioFactory(std::move(audio))
{
    m_loader = new LumTamiroVideoPlayer(
        network, storageFolder,
        [](const QByteArray &bytes, QString *error) { return Movie::create(bytes, error); }, this);
    m_loader->setPanelFactory(
        [this](LoaderQueue *queue, const QList<MovieEntry> &movies) { createPanel(queue, movies); });
    connect(m_loader, &LumTamiroVideoPlayer::ready, this, &SolutionLesson::ready);
    connect(m_loader, &LumTamiroVideoPlayer::close, this, &SolutionLesson::close);
    connect(m_loader, &LumTamiroVideoPlayer::alert, this, &SolutionLesson::alert);
}

SolutionLesson::~SolutionLesson()
{
    SolutionLesson::dispose(); // during destruction only this class's own part is left
}

void SolutionLesson::setData(const QuestionRecord &record)
{
    m_loader->setData(record);
    delete m_resume;
    m_resume = nullptr;
    const QString key = WatchHistory::key(record.id);
    if (m_history && !key.isEmpty())
        m_resume = new LessonResume(m_history, key, this);
}

void SolutionLesson::startLoad()
{
    if (m_loadStarted || m_disposed)
        return;
    m_loadStarted = true;
    m_loader->startLoad();
}

void SolutionLesson::createPanel(LoaderQueue *queue, const QList<MovieEntry> &movies)
{
    if (m_disposed)
        return;
    // The place to open at must be known before the first start.
    if (m_resume && m_history && !m_history->isLoaded()) {
        m_history->whenLoaded(this, [this, queue = QPointer<LoaderQueue>(queue), movies] {
            if (queue)
                createPanel(queue, movies);
        });
        return;
    }
    m_audio = m_audioFactory ? m_audioFactory() : nullptr;
    m_panel = new PanelTamiroVideo(queue, movies, m_audio.get(), m_documentKey);
    if (m_cutout)
        m_panel->setCutoutProvider(m_cutout);
    if (m_resume)
        m_resume->follow(m_panel);
    // Queued: closing tears the panel down, which must not happen inside its own start.
    connect(
        m_panel, &PanelTamiroVideo::failed, this,
        [this] {
            if (m_disposed)
                return;
            // The alert first: the close may take this viewer, and its signals, away at once.
            Q_EMIT alert(Texts::ALERT_ERROR);
            Q_EMIT close();
        },
        Qt::QueuedConnection);
    Q_EMIT panelChanged();
}

bool SolutionLesson::fullScreen() const
{
    return m_panel && m_panel->fullScreen();
}

void SolutionLesson::setFullScreen(bool on)
{
    if (m_panel)
        m_panel->setFullScreen(on);
}

void SolutionLesson::changeOrientation()
{
    if (m_panel && m_panel->fullScreen())
        m_panel->setFullScreen(false);
}

void SolutionLesson::overlayStatus(bool shown)
{
    if (m_panel)
        m_panel->overlayStatusChecker(shown);
}

void SolutionLesson::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // The panel reads the loader's queue: it goes first.
    if (m_panel) {
        // Leaving keeps the place.
        if (m_resume)
            m_resume->save();
        PanelTamiroVideo *panel = m_panel;
        m_panel = nullptr;
        panel->dispose();
        Q_EMIT panelChanged();
        // Now, while the files and the narration output it reads still exist.
        delete panel;
    }
    m_loader->disconnect(this);
    m_loader->dispose();
    m_audio.reset();
}
