#include "paneltamirovideo.h"

#include "audio/mp3source.h" // the queue's narration converts to its base
#include "audio/qorsound.h"
#include "config/logger.h"
#include "config/texts.h"
#include "device/nativeevents.h"
#include "lesson/canvasworker.h"
#include "lesson/lessondocument.h"
#include "lesson/lessonreplay.h"
#include "lesson/lessonsteps.h"
#include "lesson/loaderqueue.h"
#include "lesson/shapestore.h"
#include "lesson/strokehit.h"
#include "lesson/viewswf.h"
#include "movie/movie.h"
#include "overlays/overlays.h"
#include "player/documentload.h"
#include "player/lessonpreview.h"
#include "player/lessonsync.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

const QList<qreal> &PanelTamiroVideo::tempos()
{
    static const QList<qreal> list{0.5, 0.75, 1, 1.25, 1.5, 1.75, 2};
    return list;
}

const QStringList &PanelTamiroVideo::tempoIcons()
{
    static const QStringList list{QStringLiteral("tempo0"), QStringLiteral("tempo1"),
                                  QStringLiteral("tempo2"), QStringLiteral("tempo3"),
                                  QStringLiteral("tempo4"), QStringLiteral("tempo5"),
                                  QStringLiteral("tempo6"), QStringLiteral("close")};
    return list;
}

PanelTamiroVideo::PanelTamiroVideo(LoaderQueue *queue, const QList<MovieEntry> &swfList, AudioDevice *audio,
                                   const QString &documentKey, QObject *parent)
    : QObject(parent)
    , m_queue(queue)
    , m_swfList(swfList)
    , m_audio(audio)
    , m_documentKey(documentKey)
    , m_timeText(convertTime(0))
{
    Logger::log(this, "initialize");
}

PanelTamiroVideo::~PanelTamiroVideo()
{
    dispose();
}

QString PanelTamiroVideo::convertTime(double seconds)
{
    // Not a number, nothing or no finite length: nothing to count.
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("00:00");
    const qint64 whole = qint64(std::floor(seconds));
    const qint64 h = whole / 3600;
    const qint64 m = (whole % 3600) / 60;
    const qint64 s = whole % 60;
    QString text;
    if (h > 0)
        text = (h < 10 ? QStringLiteral("0") : QString()) + QString::number(h) + QLatin1Char(':');
    text += QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return text;
}

void PanelTamiroVideo::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    Q_EMIT pausedChanged();
    playStatus();
}

void PanelTamiroVideo::setFullScreen(bool full)
{
    if (m_fullStatus == full || m_disposed)
        return;
    videoPlayerStateHandler();
}

void PanelTamiroVideo::setProgressBarWidth(qreal width)
{
    if (qFuzzyCompare(m_progressBarWidth, width))
        return;
    m_progressBarWidth = width;
    Q_EMIT progressBarWidthChanged();
}

void PanelTamiroVideo::setStageSize(const QSizeF &size)
{
    if (m_stageSize == size)
        return;
    m_stageSize = size;
    updateRenderScale();
    Q_EMIT stageSizeChanged();
}

void PanelTamiroVideo::setDevicePixelRatio(qreal ratio)
{
    if (!std::isfinite(ratio) || ratio <= 0 || ratio == m_devicePixelRatio)
        return;
    m_devicePixelRatio = ratio;
    updateRenderScale();
    Q_EMIT devicePixelRatioChanged();
}

void PanelTamiroVideo::setOverlaySource(Overlays *overlays)
{
    m_overlays = overlays;
}

void PanelTamiroVideo::resize(const QRectF &bounds)
{
    if (m_disposed)
        return;
    m_bound = bounds;
    if (!m_fullStatus)
        setPanelSize(bounds.size());
    if (!m_started) {
        // The first layout starts the lesson.
        start();
        return;
    }
    if (m_swf)
        resizeSWF();
    if (m_fullStatus) {
        // Lay full screen out anew, e.g. after a turn of the device.
        setFullScreen(false);
        setFullScreen(true);
    }
}

void PanelTamiroVideo::setPanelSize(const QSizeF &size)
{
    if (m_panelSize == size)
        return;
    m_panelSize = size;
    updateRenderScale();
    Q_EMIT panelSizeChanged();
}

void PanelTamiroVideo::readDocument()
{
    if (m_loading)
        return;
    m_loading = true;
    Q_EMIT loadingChanged();
    // The loaded text never changes while the panel lives: it is read once, at speed 1, away from
    // the GUI thread; a speed change divides the parsed durations by the new speed (t2 / 1000 /
    // speed, as a parse at that speed gives) without reading 5,000 actions again. So the read
    // takes the text from the queue, and it goes once parsed.
    m_load = std::make_unique<DocumentLoad>(m_loadPool);
    connect(m_load.get(), &DocumentLoad::finished, this, &PanelTamiroVideo::onDocumentRead);
    m_load->start(m_queue ? m_queue->takeBytes(QStringLiteral("xml")) : QByteArray(), m_documentKey);
}

void PanelTamiroVideo::onDocumentRead()
{
    DocumentLoad::Result read = m_load->takeResult();
    m_document = std::make_unique<LessonDocument>(std::move(read.document));
    if (!m_document->isValid())
        Logger::log(this, "document", m_document->error);
    m_firstById = std::move(read.firstById);
    m_steps = std::move(read.steps);
    m_loading = false;
    Q_EMIT loadingChanged();
    // A pause asked for while loading holds.
    start(!m_paused);
}

bool PanelTamiroVideo::parse()
{
    m_mainArray = m_document->actions;
    rescaleDurations();
    m_info = m_document->info;
    m_mobile = m_document->mobile;
    for (int i = 0; i < m_swfList.size(); ++i)
        m_swfList[i].swf = m_queue ? m_queue->movie(QString::number(i)) : nullptr;
    return m_document->isValid() && m_info.hasUsableSize();
}

void PanelTamiroVideo::rescaleDurations()
{
    LessonSync::rescale(m_mainArray, m_document->actions, m_tempo);
}

void PanelTamiroVideo::start(bool playNow)
{
    if (m_disposed)
        return;
    m_started = true;
    if (!m_document) {
        // Continues in onDocumentRead.
        readDocument();
        return;
    }
    Logger::log(this, "start", m_tempo);
    // The queue opened the narration (and scanned its frames) while loading: every start uses it.
    if (!m_narration && m_queue)
        m_narration = m_queue->narration(QStringLiteral("mp3"));
    if (!parse() || !m_narration) {
        // Nothing that can be played: the owner shows the error and closes, as for a failed load.
        const QString reason = !m_document->isValid()    ? m_document->error
                               : !m_info.hasUsableSize() ? QStringLiteral("no usable canvas size")
                                                         : QStringLiteral("no narration");
        Logger::log(this, "cannot play", reason);
        m_mainArray.clear();
        Q_EMIT failed(reason);
        return;
    }

    if (!m_shapes)
        m_shapes = std::make_shared<ShapeStore>();
    m_swf = std::make_unique<CanvasWorker>(m_mainArray, m_info, m_mobile, int(m_swfList.size()), m_tempo,
                                           m_shapes);
    m_swf->setMovies(m_swfList);
    connect(m_swf.get(), &CanvasWorker::seekShown, this, &PanelTamiroVideo::onSeekShown);
    // A movie switch shows with the picture that has it.
    connect(m_swf.get(), &CanvasWorker::pictureReady, this, &PanelTamiroVideo::followMovie);
    m_renderScale = 0;
    updateRenderScale();
    Q_EMIT canvasChanged();

    m_qorSound = std::make_unique<QORSound>(m_narration, m_audio);
    m_qorSound->setTempo(m_tempo);
    if (!m_preview) {
        // The document never changes while the panel lives: its previews outlast a rebuild.
        m_preview = std::make_unique<LessonPreview>(m_document->actions, m_info, m_mobile,
                                                    int(m_swfList.size()), m_qorSound->duration(), m_shapes);
        m_preview->setMovies(m_swfList);
        Q_EMIT previewChanged();
    }

    resizeSWF();
    m_progress = 0;
    Q_EMIT progressChanged();

    m_qorSound->onProgress = [this] { sound_playProgress(); };
    m_qorSound->onComplete = [this] { sound_complete(); };
    m_following = true;
    m_systemStatus =
        connect(NativeEvents::instance(), &NativeEvents::systemStatus, this, &PanelTamiroVideo::systemStatus);
    if (m_overlays)
        m_overlayStatus =
            connect(m_overlays, &Overlays::overlayStatus, this, &PanelTamiroVideo::overlayStatusChecker);
    // A rebuild seeks at once: its clock starts there, instead of here and again there.
    if (playNow)
        m_qorSound->play();
    followMovie();
    Q_EMIT stepsChanged();
    Q_EMIT started();
}

void PanelTamiroVideo::clear()
{
    m_following = false;
    disconnect(m_systemStatus);
    disconnect(m_overlayStatus);
    if (m_qorSound) {
        m_qorSound->dispose();
        m_qorSound.reset();
    }
    if (m_runningMovie)
        m_runningMovie->stop();
    m_runningMovie = nullptr;
    if (m_swf) {
        m_swf.reset();
        Q_EMIT canvasChanged();
    }
    m_mainArray.clear();
    m_waitingSeek = 0;
    if (m_spinnerDelay)
        m_spinnerDelay->stop();
    if (m_seekSpinner) {
        m_seekSpinner = false;
        Q_EMIT seekSpinnerChanged();
    }
}

void PanelTamiroVideo::updateTimeDisplay()
{
    const double t = m_qorSound->soundTime();
    const double d = m_qorSound->duration();
    // A progress bar holds values from 0 to 1.
    const qreal p = LessonSync::progress(t, d);
    if (p != m_progress) {
        m_progress = p;
        Q_EMIT progressChanged();
    }
    const QString text = convertTime(t);
    if (text != m_timeText) {
        m_timeText = text;
        Q_EMIT timeTextChanged();
    }
}

void PanelTamiroVideo::sound_playProgress()
{
    if (!m_qorSound || !m_swf)
        return;
    updateTimeDisplay();
    const double t = m_qorSound->soundTime();
    // The canvas draws on its own thread: it gets this frame's actions and the time to show.
    m_swf->play(LessonSync::due(m_mainArray, t, m_firstById), t);
}

void PanelTamiroVideo::sound_complete()
{
    if (!m_qorSound)
        return;
    updateTimeDisplay();
    setPaused(true);
    m_isCompleted = true;
    Q_EMIT completedChanged();
}

void PanelTamiroVideo::playStatus()
{
    if (!m_qorSound || !m_swf)
        return;
    if (m_isCompleted) {
        m_isCompleted = false;
        Q_EMIT completedChanged();
        seekFraction(0);
    }
    // The canvas follows the clock's time: pausing the clock pauses its animation.
    if (m_paused)
        m_qorSound->pause();
    else if (!m_waitingSeek)
        m_qorSound->play();
    followMovie();
}

void PanelTamiroVideo::followMovie()
{
    // The background movie under the picture runs by its own timeline while the lesson plays and
    // stands while it is paused. The movies are the GUI thread's, as the view that paints them.
    Movie *movie = m_swf && !m_paused && !m_disposed ? m_swf->movie(m_swf->pictureMovie()) : nullptr;
    if (m_runningMovie && m_runningMovie != movie)
        m_runningMovie->stop();
    m_runningMovie = movie;
    if (movie && !movie->isPlaying())
        movie->play();
}

void PanelTamiroVideo::progressOnHit(qreal x)
{
    seekSound(x);
}

void PanelTamiroVideo::seekSound(qreal x)
{
    // A bar without a width has no place to point at: the start.
    seekFraction(m_progressBarWidth > 0 ? x / m_progressBarWidth : 0);
}

qreal PanelTamiroVideo::timeOnBar(qreal x) const
{
    const double d = m_qorSound ? m_qorSound->duration() : 0;
    if (!(m_progressBarWidth > 0) || !std::isfinite(x) || !(d > 0))
        return 0;
    return std::clamp(x / m_progressBarWidth, 0.0, 1.0) * d;
}

void PanelTamiroVideo::seekFraction(qreal fraction)
{
    if (m_qorSound)
        seekToTime(fraction * m_qorSound->duration());
}

QList<qreal> PanelTamiroVideo::stepMarks() const
{
    QList<qreal> marks;
    const double d = m_qorSound ? m_qorSound->duration() : 0;
    if (!(d > 0))
        return marks;
    for (qsizetype i = 1; i < m_steps.size() && m_steps.at(i) < d; ++i)
        marks.append(m_steps.at(i) / d);
    return marks;
}

QString PanelTamiroVideo::previousStepText()
{
    return Texts::STEP_PREVIOUS;
}

QString PanelTamiroVideo::nextStepText()
{
    return Texts::STEP_NEXT;
}

void PanelTamiroVideo::previousStep()
{
    if (m_qorSound)
        seekToTime(LessonSteps::previous(m_steps, m_qorSound->soundTime()));
}

void PanelTamiroVideo::nextStep()
{
    if (!m_qorSound)
        return;
    const double t = LessonSteps::next(m_steps, m_qorSound->soundTime());
    // The last step has none after it: the jump does nothing rather than end the lesson.
    if (t >= 0 && t < m_qorSound->duration())
        seekToTime(t);
}

void PanelTamiroVideo::replayStep()
{
    if (!m_qorSound || m_steps.isEmpty())
        return;
    // After the end the lesson replays from the start, as play does then.
    if (m_isCompleted)
        seekToTime(0);
    else
        seekToTime(m_steps.at(LessonSteps::current(m_steps, m_qorSound->soundTime())));
}

void PanelTamiroVideo::tapCanvas(const QPointF &p)
{
    if (!m_swf || !m_qorSound || !m_paused || m_gesStatus || m_disposed)
        return;
    const double devicePerUnit = canvasScale() * (m_devicePixelRatio > 0 ? m_devicePixelRatio : 1);
    if (!(devicePerUnit > 0))
        return;
    const double reach = strokeReach / devicePerUnit;
    const quint64 tap = ++m_strokeTap;
    // The shapes live on the canvas's thread; a dense lesson has thousands of them. The worker
    // ends before the panel does, so the answer always finds it.
    m_swf->query([this, tap, p, reach](const ViewSWF &canvas) {
        const CanvasShape *hit = StrokeHit::topmost(canvas.layerGraphics(), canvas.layerDrawing(), p, reach);
        const QString name = hit ? hit->name() : QString();
        QMetaObject::invokeMethod(
            this, [this, tap, name] { onStrokeHit(tap, name); }, Qt::QueuedConnection);
    });
}

void PanelTamiroVideo::onStrokeHit(quint64 tap, const QString &name)
{
    // A newer tap, a play or a seek since: the answer is stale.
    if (tap != m_strokeTap || !m_paused || name.isEmpty() || !m_qorSound || m_waitingSeek)
        return;
    // The shape is the latest drawing of its name so far: the last action of that name that has
    // fired and draws (an "add" draws its target again under the target's name).
    using Kind = LessonAction::Kind;
    double start = -1;
    const double now = m_qorSound->soundTime();
    for (const LessonAction &a : std::as_const(m_mainArray)) {
        // A later action that an earlier "add" drew is marked fired as well: not its own drawing.
        if (!a.status || a.startTime > now)
            continue;
        if (a.kind == Kind::Add && a.objectID == name)
            start = a.startTime;
        else if (a.id == name && a.kind != Kind::Delete && a.kind != Kind::Add && a.kind != Kind::Scale &&
                 a.kind != Kind::Swf && a.kind != Kind::Other)
            start = a.startTime;
    }
    if (start >= 0 && std::isfinite(start))
        seekToTime(start);
}

bool PanelTamiroVideo::handleKey(int key, int modifiers)
{
    // While the document is read the keys are the screen's: the back key leaves at once.
    if (!m_started || m_disposed || m_loading)
        return false;
    const Qt::KeyboardModifiers mods = Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier;
    const bool shift = mods == Qt::ShiftModifier;
    // Other combinations belong to whoever else wants them.
    if (mods != Qt::NoModifier && !(shift && (key == Qt::Key_Left || key == Qt::Key_Right)))
        return false;
    const double now = m_qorSound ? m_qorSound->soundTime() : 0;
    const double end = m_qorSound ? m_qorSound->duration() : 0;
    switch (key) {
    case Qt::Key_Space:
        togglePlayPause();
        return true;
    case Qt::Key_Left:
        if (shift)
            previousStep();
        else
            seekToTime(std::max(0.0, now - 5));
        return true;
    case Qt::Key_Right:
        if (shift) {
            nextStep();
        } else {
            // Snapping back into a long stroke must not turn "forward" into a step back.
            const double t = std::min(end, now + 5);
            if (LessonSync::seekTimeAt(m_mainArray, t) > now || m_isCompleted)
                seekToTime(t);
        }
        return true;
    case Qt::Key_Up:
        if (m_tempoIndex + 1 < TEMPO_CLOSE)
            button_tempo(m_tempoIndex + 1);
        return true;
    case Qt::Key_Down:
        if (m_tempoIndex > 0)
            button_tempo(m_tempoIndex - 1);
        return true;
    case Qt::Key_F:
        toggleFullScreen();
        return true;
    case Qt::Key_Escape:
        if (!m_fullStatus)
            return false;
        setFullScreen(false);
        return true;
    case Qt::Key_Home:
        seekToTime(0);
        return true;
    case Qt::Key_End:
        seekToTime(std::max(0.0, end - 1));
        return true;
    default:
        return false;
    }
}

void PanelTamiroVideo::seekToTime(double target)
{
    if (!m_qorSound || !m_swf)
        return;
    setPaused(true);
    const double t = LessonSync::seekTimeAt(m_mainArray, target);
    // The canvas is cleared and redrawn to t on its own thread; the narration waits for that
    // picture, so that sound and strokes agree. A newer seek supersedes this one.
    m_waitingSeek = m_swf->seek(LessonReplay::firesBefore(m_mainArray, t, &m_firstById), t);
    if (!m_spinnerDelay) {
        m_spinnerDelay = new QTimer(this);
        m_spinnerDelay->setSingleShot(true);
        m_spinnerDelay->setInterval(150);
        connect(m_spinnerDelay, &QTimer::timeout, this, [this] {
            if (m_waitingSeek && !m_seekSpinner) {
                m_seekSpinner = true;
                Q_EMIT seekSpinnerChanged();
            }
        });
    }
    m_spinnerDelay->start();
    m_qorSound->setSoundTime(LessonSync::resumeAt(t));
    updateTimeDisplay();
    setPaused(false);
}

void PanelTamiroVideo::onSeekShown(quint64 id)
{
    if (id != m_waitingSeek || !m_qorSound)
        return;
    m_waitingSeek = 0;
    m_spinnerDelay->stop();
    if (m_seekSpinner) {
        m_seekSpinner = false;
        Q_EMIT seekSpinnerChanged();
    }
    if (!m_paused)
        m_qorSound->play();
    Q_EMIT seekShown();
}

void PanelTamiroVideo::button_openTemp()
{
    if (m_tempoMenuOpen)
        return;
    m_tempoMenuOpen = true;
    Q_EMIT tempoMenuOpenChanged();
}

void PanelTamiroVideo::button_tempo(int n)
{
    if (m_tempoMenuOpen) {
        m_tempoMenuOpen = false;
        Q_EMIT tempoMenuOpenChanged();
    }
    if (n < 0 || n >= TEMPO_CLOSE || m_disposed)
        return;
    m_tempoIndex = n;
    m_tempo = tempos().at(n);
    Q_EMIT tempoChanged();
    if (!m_started)
        return;
    // In place: the same canvas and clock, every duration divided by the new speed, and the
    // seek to the same place restarts the stretch there and redraws from the kept states.
    const qreal place = m_progress;
    if (!m_qorSound || !m_swf)
        return;
    rescaleDurations();
    m_qorSound->setTempo(m_tempo);
    m_swf->setTempo(m_tempo);
    seekFraction(place);
}

void PanelTamiroVideo::updateRenderScale()
{
    if (!m_swf)
        return;
    // Full screen on this stage with the bar hidden is the largest the canvas is ever shown at
    // zoom 1; smaller views scale this picture down, so no resize below it redraws anything.
    const CanvasPlacement full =
        PanelGeometry::fit(QRectF(QPointF(), m_stageSize.isEmpty() ? m_panelSize : m_stageSize),
                           QSizeF(m_swf->rWidth(), m_swf->rHeight()));
    const qreal scale = full.fitScale * m_devicePixelRatio;
    if (!(scale > m_renderScale))
        return;
    m_renderScale = scale;
    m_swf->setDeviceScale(scale);
    Q_EMIT renderScaleChanged();
}

void PanelTamiroVideo::resizeSWF(bool gesture)
{
    if (!m_swf)
        return;
    const QMarginsF cut = m_fullStatus && m_cutout ? m_cutout() : QMarginsF();
    const QRectF area =
        PanelGeometry::canvasArea(m_panelSize, m_fullStatus, cut, m_controlBarShown, m_controlBarHeight);
    const CanvasPlacement fitted = PanelGeometry::fit(area, QSizeF(m_swf->rWidth(), m_swf->rHeight()));
    if (gesture) {
        m_placement.fitScale = fitted.fitScale;
    } else {
        m_placement = fitted;
    }
    Q_EMIT placementChanged();
}

void PanelTamiroVideo::gestureBegan()
{
    m_gesStatus = true;
}

void PanelTamiroVideo::onGesture(qreal dx, qreal dy, qreal scale, qreal rotation, const QPointF &centre)
{
    if (!m_swf)
        return;
    m_placement =
        PanelGeometry::applyGesture(m_placement, dx, dy, scale, rotation, centre, m_devicePixelRatio);
    resizeSWF(true);
}

void PanelTamiroVideo::gestureEnded()
{
    m_gesStatus = false;
}

void PanelTamiroVideo::setInsets(qreal bottom, qreal left, qreal right)
{
    m_barBottomInset = bottom;
    m_playLeftInset = left;
    m_fullRightInset = right;
    Q_EMIT insetsChanged();
}

void PanelTamiroVideo::videoPlayerStateHandler()
{
    if (!m_fullStatus) {
        const QMarginsF cut = m_cutout ? m_cutout() : QMarginsF();
        setInsets(cut.bottom(), cut.left(), cut.right());
        m_fullStatus = true;
        Q_EMIT fullScreenChanged();
        setPanelSize(m_stageSize);
        // The overlay event that this raises finds the panel already in full screen.
        Q_EMIT showPopUpRequested();
        m_touchFollowing = true;
        resizeSWF();
    } else {
        setInsets(0, 0, 0);
        m_fullStatus = false;
        Q_EMIT fullScreenChanged();
        setPanelSize(m_bound.size());
        Q_EMIT hidePopUpRequested();
        m_touchFollowing = false;
        setControlBarShown(true);
        resizeSWF();
    }
}

bool PanelTamiroVideo::isOnControlBar(const QPointF &pos) const
{
    if (!m_controlBarShown)
        return false;
    const QRectF bar(0, m_panelSize.height() - m_barBottomInset - m_controlBarHeight, m_panelSize.width(),
                     m_controlBarHeight);
    return bar.contains(pos);
}

void PanelTamiroVideo::touchChecker(const QPointF &pos)
{
    if (!m_touchFollowing || m_gesStatus || isOnControlBar(pos))
        return;
    setControlBarShown(!m_controlBarShown);
    resizeSWF();
}

void PanelTamiroVideo::setControlBarShown(bool shown)
{
    if (m_controlBarShown == shown)
        return;
    m_controlBarShown = shown;
    Q_EMIT controlBarShownChanged();
}

void PanelTamiroVideo::setCanvasVisible(bool visible)
{
    if (m_canvasVisible == visible)
        return;
    m_canvasVisible = visible;
    Q_EMIT canvasVisibleChanged();
}

void PanelTamiroVideo::systemStatus()
{
    if (m_following)
        setPaused(true);
}

void PanelTamiroVideo::overlayStatusChecker(bool overlayUp)
{
    if (!m_following || m_fullStatus)
        return;
    setCanvasVisible(!overlayUp);
}

void PanelTamiroVideo::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_following = false;
    m_touchFollowing = false;
    // A read still running is abandoned; its result never comes.
    m_load.reset();
    if (m_loading) {
        m_loading = false;
        Q_EMIT loadingChanged();
    }
    // No overlay of the panel may stay on the screen.
    if (m_fullStatus) {
        m_fullStatus = false;
        Q_EMIT hidePopUpRequested();
    }
    clear();
    if (m_preview) {
        m_preview.reset();
        Q_EMIT previewChanged();
    }
    m_shapes.reset();
    m_swfList.clear();
    m_narration.reset();
    if (m_queue)
        m_queue->release();
    m_queue = nullptr;
    Logger::log(this, "dispose");
    Q_EMIT disposed();
}
