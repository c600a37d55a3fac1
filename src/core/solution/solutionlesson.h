#pragma once

#include "lesson/lumtamirovideoplayer.h"
#include "player/lessonresume.h"
#include "player/paneltamirovideo.h"
#include "solution/solutionviewer.h"
#include "store/watchhistory.h"

#include <QMarginsF>
#include <QPointer>
#include <functional>
#include <memory>

class AudioDevice;
class PanelTamiroVideo;
class QNetworkAccessManager;
struct QuestionRecord;

// The drawn-lesson viewer of the solution screen: the lesson player's loading
// (LumTamiroVideoPlayer) and, once it has loaded, the player panel on its files with a narration
// output of its own. The view (LumTamiroVideoPlayerView.qml) shows the progress, then the panel.
class SolutionLesson : public SolutionViewer
{
    Q_OBJECT
    Q_PROPERTY(LumTamiroVideoPlayer *loader READ loader CONSTANT)
    Q_PROPERTY(PanelTamiroVideo *panel READ panel NOTIFY panelChanged)
    // Follows the panel; null without a watch history.
    Q_PROPERTY(LessonResume *resume READ resume NOTIFY panelChanged)
public:
    using AudioFactory = std::function<std::unique_ptr<AudioDevice>()>;

    SolutionLesson(QNetworkAccessManager *network, const QString &storageFolder, const QString &documentKey,
                   AudioFactory audio, QObject *parent = nullptr);
    ~SolutionLesson() override;

    LumTamiroVideoPlayer *loader() const { return m_loader; }
    PanelTamiroVideo *panel() const { return m_panel; }
    LessonResume *resume() const { return m_resume; }

    // Where the places of the lesson are kept; set before setData. None by default.
    void setHistory(WatchHistory *history) { m_history = history; }

    // The safe insets in points that the panel keeps its full-screen controls inside.
    void setCutoutProvider(std::function<QMarginsF()> provider) { m_cutout = std::move(provider); }

    void setData(const QuestionRecord &record);
    // Starts loading once; later calls do nothing.
    void startLoad();
    bool loadStarted() const { return m_loadStarted; }
    bool fullScreen() const override;
    void setFullScreen(bool on);
    void leaveFullScreen() override { setFullScreen(false); }
    void changeOrientation() override;
    // Loading waits for the opening transition to end.
    void openingFinished() override { startLoad(); }
    // The latest OVERLAY_STATUS, for the panel's canvas.
    void overlayStatus(bool shown);
    void dispose() override;

Q_SIGNALS:
    void panelChanged();
    void close();
    void alert(const QString &text);

private:
    void createPanel(LoaderQueue *queue, const QList<MovieEntry> &movies);

    QString m_documentKey;
    AudioFactory m_audioFactory;
    LumTamiroVideoPlayer *m_loader;
    std::unique_ptr<AudioDevice> m_audio;
    QPointer<PanelTamiroVideo> m_panel;
    std::function<QMarginsF()> m_cutout;
    QPointer<WatchHistory> m_history;
    LessonResume *m_resume = nullptr;
    bool m_loadStarted = false;
    bool m_disposed = false;
};
