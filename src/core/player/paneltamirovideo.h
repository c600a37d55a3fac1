#pragma once

#include "player/panelgeometry.h"

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "audio/qorsound.h"
#include "lesson/canvasinfo.h"
#include "lesson/lessonaction.h"
#include "lesson/lessonreplay.h"

class LoaderQueue;
class NarrationSource;
class Overlays;
struct LessonDocument;
class QORSound;
class CanvasWorker;
class LessonPreview;
class ShapeStore;
class Movie;
class QTimer;
class QThreadPool;
class AudioDevice;
class DocumentLoad;

// Plays a loaded drawn lesson: parses the document into the action list, drives the canvas from the
// narration clock once per display frame, and holds the state of the control bar (play/pause,
// progress, time, speed, full screen). It knows no QML: the view binds to its properties, forwards
// touches and gestures to its slots, and shows the canvas where the placement says.
//
// Two clocks: narration time (startTime, seeks, the time label) and real time (durations, already
// divided by the speed).
class PanelTamiroVideo : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("lesson/canvasworker.h")
    Q_MOC_INCLUDE("player/lessonpreview.h")
    // The play/pause toggle: selected means paused. Every change runs playStatus.
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    // The full-screen toggle. Every change runs videoPlayerStateHandler.
    Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeTextChanged)
    Q_PROPERTY(QString tempoIcon READ tempoIcon NOTIFY tempoChanged)
    Q_PROPERTY(qreal tempo READ tempo NOTIFY tempoChanged)
    Q_PROPERTY(bool tempoMenuOpen READ tempoMenuOpen NOTIFY tempoMenuOpenChanged)
    Q_PROPERTY(bool controlBarShown READ controlBarShown NOTIFY controlBarShownChanged)
    Q_PROPERTY(bool canvasVisible READ canvasVisible NOTIFY canvasVisibleChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY completedChanged)
    // The first start reads the document on a worker thread; meanwhile the view shows the
    // loading display and the panel takes no keys.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QSizeF panelSize READ panelSize NOTIFY panelSizeChanged)
    Q_PROPERTY(qreal controlBarHeight READ controlBarHeight CONSTANT)
    Q_PROPERTY(
        qreal progressBarWidth READ progressBarWidth WRITE setProgressBarWidth NOTIFY progressBarWidthChanged)
    // Insets of the control bar and its end buttons: the cut-out's, in full screen only.
    Q_PROPERTY(qreal barBottomInset READ barBottomInset NOTIFY insetsChanged)
    Q_PROPERTY(qreal playLeftInset READ playLeftInset NOTIFY insetsChanged)
    Q_PROPERTY(qreal fullRightInset READ fullRightInset NOTIFY insetsChanged)
    // The background area and the canvas on it.
    Q_PROPERTY(QPointF canvasPosition READ canvasPosition NOTIFY placementChanged)
    Q_PROPERTY(QSizeF backgroundSize READ backgroundSize NOTIFY placementChanged)
    Q_PROPERTY(qreal backgroundZoom READ backgroundZoom NOTIFY placementChanged)
    Q_PROPERTY(qreal canvasScale READ canvasScale NOTIFY placementChanged)
    // Canvas units to points at zoom 1: the scale at which the canvas is worth drawing.
    Q_PROPERTY(qreal fitScale READ fitScale NOTIFY placementChanged)
    Q_PROPERTY(CanvasWorker *canvas READ canvas NOTIFY canvasChanged)
    // The progress bar's previews of the lesson, from the first start to the panel's end.
    Q_PROPERTY(LessonPreview *preview READ preview NOTIFY previewChanged)
    // Device pixels per canvas unit of the canvas's picture: the largest the panel can need (the
    // full-screen fit on the stage times the display's ratio). It only grows; views scale it.
    Q_PROPERTY(qreal renderScale READ renderScale NOTIFY renderScaleChanged)
    // A seek has waited more than 150 ms for its picture: the small spinner shows over the canvas.
    Q_PROPERTY(bool seekSpinner READ seekSpinner NOTIFY seekSpinnerChanged)
    // Where the steps after the first begin, as fractions of the narration: the bar's marks.
    Q_PROPERTY(QList<qreal> stepMarks READ stepMarks NOTIFY stepsChanged)
    Q_PROPERTY(QString previousStepText READ previousStepText CONSTANT)
    Q_PROPERTY(QString nextStepText READ nextStepText CONSTANT)
    // The stage's size in points (the panel's size in full screen) and the display's device pixels
    // per point (for the gestures), kept up to date by the view.
    Q_PROPERTY(QSizeF stageSize READ stageSize WRITE setStageSize NOTIFY stageSizeChanged)
    Q_PROPERTY(
        qreal devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY devicePixelRatioChanged)

public:
    // The speed table: menu button n has icon tempoIcons()[n] and speed tempos()[n]; the last
    // button, "close", has no speed.
    static const QList<qreal> &tempos();
    static const QStringList &tempoIcons();
    static constexpr int TEMPO_CLOSE = 7;
    static constexpr int TEMPO_START = 2;

    // The queue holds the loaded "xml" (text), "mp3" (MP3 bytes) and movie entries "0", "1", ...
    // and stays its owner's; the panel reads it at every start. The audio device plays the narration (a sound
    // card or a virtual one).
    PanelTamiroVideo(LoaderQueue *queue, const QList<MovieEntry> &swfList, AudioDevice *audio,
                     const QString &documentKey, QObject *parent = nullptr);
    ~PanelTamiroVideo() override;

    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    bool fullScreen() const { return m_fullStatus; }
    void setFullScreen(bool full);
    qreal progress() const { return m_progress; }
    QString timeText() const { return m_timeText; }
    qreal tempo() const { return m_tempo; }
    QString tempoIcon() const { return tempoIcons().at(m_tempoIndex); }
    bool tempoMenuOpen() const { return m_tempoMenuOpen; }
    bool controlBarShown() const { return m_controlBarShown; }
    bool canvasVisible() const { return m_canvasVisible; }
    bool completed() const { return m_isCompleted; }
    bool loading() const { return m_loading; }
    QSizeF panelSize() const { return m_panelSize; }
    qreal controlBarHeight() const { return m_controlBarHeight; }
    qreal progressBarWidth() const { return m_progressBarWidth; }
    void setProgressBarWidth(qreal width);
    qreal barBottomInset() const { return m_barBottomInset; }
    qreal playLeftInset() const { return m_playLeftInset; }
    qreal fullRightInset() const { return m_fullRightInset; }
    QPointF canvasPosition() const { return m_placement.position; }
    QSizeF backgroundSize() const { return m_placement.size; }
    qreal backgroundZoom() const { return m_placement.zoom; }
    qreal canvasScale() const { return m_placement.canvasScale(); }
    qreal fitScale() const { return m_placement.fitScale; }
    const CanvasPlacement &placement() const { return m_placement; }
    CanvasWorker *canvas() const { return m_swf.get(); }
    LessonPreview *preview() const { return m_preview.get(); }
    // Shapes drawn at once, shared by the canvas (and every rebuild of it) and the previews.
    const std::shared_ptr<ShapeStore> &shapeStore() const { return m_shapes; }
    qreal renderScale() const { return m_renderScale; }
    bool seekSpinner() const { return m_seekSpinner; }
    // The steps' start times in narration time, the first at 0.
    const QList<double> &steps() const { return m_steps; }
    QList<qreal> stepMarks() const;
    static QString previousStepText();
    static QString nextStepText();
    // A seek whose picture has not been shown yet: the narration waits for it.
    bool seekPending() const { return m_waitingSeek != 0; }
    QORSound *sound() const { return m_qorSound.get(); }
    const QList<LessonAction> &actions() const { return m_mainArray; }
    const CanvasInfo &canvasInfo() const { return m_info; }
    bool isMobile() const { return m_mobile; }
    // The first start has read the document and built its canvas and clock, or found nothing to
    // play (failed); false while the document is being read.
    bool isStarted() const { return m_started && !m_loading; }
    // Where the document is read; the global pool unless set before the first start.
    void setLoadPool(QThreadPool *pool) { m_loadPool = pool; }

    // The overlays whose OVERLAY_STATUS hides the canvas outside full screen; followed from each
    // start to the next clear. None by default.
    void setOverlaySource(Overlays *overlays);
    // The cut-out insets in points, read afresh each time full screen is laid out. None by default.
    void setCutoutProvider(std::function<QMarginsF()> provider) { m_cutout = std::move(provider); }
    QSizeF stageSize() const { return m_stageSize; }
    void setStageSize(const QSizeF &size);
    qreal devicePixelRatio() const { return m_devicePixelRatio; }
    void setDevicePixelRatio(qreal ratio);

    static constexpr double strokeReach = 12;

    // "00:00", "01:15", "01:02:05", "10:00:00".
    static QString convertTime(double seconds);
    // The narration time at x on the progress bar (its own coordinates), within the narration.
    Q_INVOKABLE qreal timeOnBar(qreal x) const;
    Q_INVOKABLE static QString clockText(qreal seconds) { return convertTime(seconds); }

public Q_SLOTS:
    // The rectangle the panel is to fill, in its owner's coordinates. The first call starts the
    // lesson; in full screen, full screen is laid out anew.
    void resize(const QRectF &bounds);
    // A touch released on the progress bar at x in the bar's coordinates.
    void progressOnHit(qreal x);
    void seekSound(qreal x);
    // Seek to a fraction of the narration (0 = start, 1 = end).
    void seekFraction(qreal fraction);
    // Seek to narration time t.
    void seekToTime(double t);
    // Jump to the start of the step before the current one, or of the next; replay the current
    // one from its start.
    void previousStep();
    void nextStep();
    void replayStep();
    // A tap or click on the canvas at p (canvas units): while paused, seeks to the start of the
    // action that drew the topmost shape under it (within strokeReach device pixels), found on the
    // canvas's own thread. A tap beside every shape does nothing.
    void tapCanvas(const QPointF &p);
    // A key of the desktop keyboard (Qt::Key, Qt::KeyboardModifiers); true when the player took
    // it. Escape is taken only in full screen: otherwise it is the screen's back key.
    bool handleKey(int key, int modifiers);
    void togglePlayPause() { setPaused(!m_paused); }
    void toggleFullScreen() { setFullScreen(!m_fullStatus); }
    void button_openTemp();
    void button_tempo(int n);
    // Transform gesture on the background area.
    void gestureBegan();
    void onGesture(qreal dx, qreal dy, qreal scale, qreal rotation, const QPointF &centre);
    void gestureEnded();
    bool gestureActive() const { return m_gesStatus; }
    // A touch ended on the panel or the background area at pos (panel coordinates).
    void touchChecker(const QPointF &pos);
    bool isOnControlBar(const QPointF &pos) const;
    // Global events; acted on only between start and clear.
    void systemStatus();
    void overlayStatusChecker(bool overlayUp);
    void dispose();
    // The synchronisation, which the clock runs once per display frame while it plays.
    void sound_playProgress();

Q_SIGNALS:
    void pausedChanged();
    void fullScreenChanged();
    void progressChanged();
    void timeTextChanged();
    void tempoChanged();
    void tempoMenuOpenChanged();
    void controlBarShownChanged();
    void canvasVisibleChanged();
    void completedChanged();
    void loadingChanged();
    void panelSizeChanged();
    void progressBarWidthChanged();
    void stageSizeChanged();
    void devicePixelRatioChanged();
    void insetsChanged();
    void placementChanged();
    void canvasChanged();
    void previewChanged();
    void renderScaleChanged();
    void seekSpinnerChanged();
    void stepsChanged();
    // The picture of the latest seek is shown and the narration goes on from there.
    void seekShown();
    // Full screen: the view shows the panel as a modal, not centred pop-up, or takes it back out
    // of the pop-ups into its former container.
    void showPopUpRequested();
    void hidePopUpRequested();
    // A start has built its action list, canvas and clock.
    void started();
    // The first start found nothing to play: a document that does not descramble or parse, a
    // canvas without a usable size, or no narration. The panel stays empty; its owner shows the
    // error alert and closes, and must not delete the panel from within this signal.
    void failed(const QString &reason);
    void disposed();

private:
    void start(bool playNow = true);
    void clear();
    void readDocument();
    void onDocumentRead();
    bool parse();
    void sound_complete();
    void playStatus();
    void videoPlayerStateHandler();
    void resizeSWF(bool gesture = false);
    void onSeekShown(quint64 id);
    void followMovie();
    void updateRenderScale();
    void rescaleDurations();
    void updateTimeDisplay();
    void setControlBarShown(bool shown);
    void setCanvasVisible(bool visible);
    void setPanelSize(const QSizeF &size);
    void setInsets(qreal bottom, qreal left, qreal right);

    QPointer<LoaderQueue> m_queue;                // its owner's
    std::shared_ptr<NarrationSource> m_narration; // decoded once, shared by every start's clock
    QList<MovieEntry> m_swfList;
    AudioDevice *m_audio;
    QString m_documentKey;

    std::unique_ptr<LessonDocument> m_document; // as read, at speed 1
    std::unique_ptr<DocumentLoad> m_load;
    QThreadPool *m_loadPool = nullptr;
    bool m_loading = false;
    QList<LessonAction> m_mainArray;
    QHash<QString, int> m_firstById; // add targets: the first action bearing each name
    QList<double> m_steps;
    CanvasInfo m_info;
    bool m_mobile = false;
    std::unique_ptr<QORSound> m_qorSound;
    std::shared_ptr<ShapeStore> m_shapes;
    std::unique_ptr<CanvasWorker> m_swf;
    std::unique_ptr<LessonPreview> m_preview;
    quint64 m_strokeTap = 0; // the latest tap on the canvas, whose answer is awaited
    void onStrokeHit(quint64 tap, const QString &name);
    QPointer<Movie> m_runningMovie; // the background movie playing with the lesson
    quint64 m_waitingSeek = 0;
    bool m_seekSpinner = false;
    QTimer *m_spinnerDelay = nullptr;
    qreal m_renderScale = 0;

    int m_tempoIndex = TEMPO_START;
    qreal m_tempo = 1;
    bool m_paused = false;
    bool m_isCompleted = false;
    bool m_fullStatus = false;
    bool m_started = false;
    bool m_following = false; // follows the global events and the clock
    bool m_disposed = false;
    bool m_tempoMenuOpen = false;
    bool m_controlBarShown = true;
    bool m_canvasVisible = true;
    bool m_gesStatus = false;
    bool m_touchFollowing = false;
    qreal m_progress = 0;
    QString m_timeText;
    QRectF m_bound;
    QSizeF m_panelSize;
    QSizeF m_stageSize;
    qreal m_devicePixelRatio = 1;
    qreal m_controlBarHeight = 52;
    qreal m_progressBarWidth = 0;
    qreal m_barBottomInset = 0;
    qreal m_playLeftInset = 0;
    qreal m_fullRightInset = 0;
    CanvasPlacement m_placement;
    std::function<QMarginsF()> m_cutout;
    QMetaObject::Connection m_systemStatus;
    QMetaObject::Connection m_overlayStatus;
    QPointer<Overlays> m_overlays;
};
