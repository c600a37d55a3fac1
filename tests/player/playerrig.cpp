/*
 * Turns a lesson text, a narration and optional movie bytes into a running panel. The constructor
 * writes the lesson and the movies to a temporary directory, loads everything through the queue
 * and builds the panel only once the queue is complete. Laying out then starts the lesson, and the
 * stepping methods move the virtual sound card and the animation driver together, so both clocks
 * keep the same time. Seeking and playing to a time read the panel's sound, so they come after a
 * layout. Broken setup ends the process through qFatal, while a wait that runs out fails the
 * current test.
 */
#include "playerrig.h"

#include "device/nativeevents.h"
#include "lesson/canvaslayer.h"
#include "lesson/canvasworker.h"
#include "lesson/lessondocument.h"
#include "lesson/viewswf.h"
#include "movie/movie.h"
#include "swfwriter.h"
#include "testpaths.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

static QByteArray fixture(const QString &name)
{
    QFile file(TestPaths::sourceDir() + QStringLiteral("/tests/data/player/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

QString PlayerRig::transportOf(const QString &name)
{
    // Scrambled with the same key that the constructor hands to the panel, which has to read the
    // text back.
    const std::optional<QString> text = stringToBase64(QString::fromUtf8(fixture(name)), documentKey());
    if (!text)
        qFatal("cannot scramble %s", qPrintable(name));
    return *text;
}

QByteArray PlayerRig::colourCycleMovie()
{
    SwfWriter swf(QSizeF(800, 600), 10);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i)
        swf.defineRect(i + 1, QRectF(0, 0, 800, 600), colours[i]);
    for (int i = 0; i < 3; ++i) {
        // What is placed stays on the stage in later frames, so depth 1 is emptied before the next
        // rectangle goes there. The first frame has nothing to remove.
        if (i > 0)
            swf.remove(1);
        swf.place(1, i + 1);
        swf.showFrame();
    }
    return swf.finish();
}

PlayerRig::PlayerRig(const QString &transport, Overlays *overlays, const QList<QByteArray> &movies,
                     const QString &narration)
    : m_queue(QStringLiteral("mainQueue"), &m_network, &Movie::create)
{
    NativeEvents::init(&m_extension);
    QFile document(m_dir.filePath(QStringLiteral("lesson.xml")));
    if (!document.open(QIODevice::WriteOnly) || document.write(transport.toUtf8()) < 0)
        qFatal("cannot write the lesson");
    // Closing flushes the buffered bytes, so the queue finds the whole document when it opens the
    // file by name.
    document.close();
    m_queue.append(QStringLiteral("xml"), QUrl::fromLocalFile(document.fileName()), LoaderQueue::Kind::Text);
    m_queue.append(
        QStringLiteral("mp3"),
        QUrl::fromLocalFile(TestPaths::sourceDir() + QStringLiteral("/tests/data/player/") + narration),
        LoaderQueue::Kind::Audio);
    // The loop adds an entry only from the second movie on, counting on the list for an empty
    // field to hold one already: three movies give 1 + 2 entries.
    QList<MovieEntry> movieList = movieListFromField(QString());
    for (qsizetype i = 0; i < movies.size(); ++i) {
        QFile movie(m_dir.filePath(QStringLiteral("movie-%1").arg(i)));
        if (!movie.open(QIODevice::WriteOnly) || movie.write(movies.at(i)) < 0)
            qFatal("cannot write a movie");
        movie.close();
        m_queue.append(QString::number(i), QUrl::fromLocalFile(movie.fileName()), LoaderQueue::Kind::Movie);
        if (i > 0)
            movieList.append(MovieEntry{});
    }
    // The spy is connected before the start, so a completion signalled during start() is not
    // missed. In that case isComplete() is true and the wait, which needs a further signal, is
    // skipped.
    QSignalSpy done(&m_queue, &LoaderQueue::completed);
    m_queue.start();
    if (!m_queue.isComplete() && !done.wait(10000))
        qFatal("the lesson files did not load");
    m_panel = std::make_unique<PanelTamiroVideo>(&m_queue, movieList, &m_audio, documentKey());
    m_overlays = overlays;
    if (!m_overlays) {
        m_ownOverlays = std::make_unique<Overlays>();
        m_overlays = m_ownOverlays.get();
        // Full screen is a pop-up of the overlays, as in the app.
        QObject::connect(m_panel.get(), &PanelTamiroVideo::showPopUpRequested, m_overlays,
                         [this] { m_overlays->showPopUp(m_panel.get(), true, false); });
        QObject::connect(m_panel.get(), &PanelTamiroVideo::hidePopUpRequested, m_overlays,
                         [this] { m_overlays->hidePopUp(m_panel.get(), false); });
    }
    m_panel->setOverlaySource(m_overlays);
    m_panel->setStageSize(m_stage);
    // The cutout is read at each call, so a later setCutout() counts without installing the
    // provider again. The lambda holds this, so the panel must not outlive the rig.
    m_panel->setCutoutProvider([this] { return m_cutout; });
}

PlayerRig::~PlayerRig()
{
    // The panel goes while the state service still has its extension. The service is then cleared,
    // because m_extension dies with the rig and the pointer would dangle into the next test.
    m_panel.reset();
    NativeEvents::init(nullptr);
}

void PlayerRig::setStageSize(const QSizeF &size)
{
    m_stage = size;
    m_panel->setStageSize(size);
}

void PlayerRig::layOut(const QRectF &bounds)
{
    layOutOnly(bounds);
    waitForRead();
}

void PlayerRig::layOutOnly(const QRectF &bounds)
{
    m_bounds = bounds;
    // The control bar's progress bar: the width less the three 52-point buttons.
    m_panel->setProgressBarWidth(bounds.width() - 3 * 52);
    // The first resize starts the lesson, so the bar has its width by then: 1024 - 156 = 868 for
    // the default bounds.
    m_panel->resize(bounds);
}

void PlayerRig::waitForRead()
{
    // Without this return, a read that is already in would leave the spy waiting for a signal that
    // has passed, and the check would fail after 20 s.
    if (!m_panel->loading())
        return;
    // Back as soon as the read is in: what the start set going (a seek's picture) is still under way.
    QSignalSpy read(m_panel.get(), &PanelTamiroVideo::loadingChanged);
    QVERIFY(read.wait(20000));
}

void PlayerRig::dropPanel()
{
    // Afterwards m_panel is null, so no method that uses the panel may be called. The destructor's
    // reset copes with that.
    m_panel->dispose();
    m_panel.reset();
}

void PlayerRig::waitForPicture()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->seekPending(), 20000);
}

void PlayerRig::frames(int n)
{
    // The narration waits for a seek's picture; so does the test.
    waitForPicture();
    // The sound moves before the tick, so the animation step sees the narration time of its own
    // frame. A seek made from within a step is not waited for until the next call.
    for (int i = 0; i < n; ++i) {
        m_audio.advanceMs(FrameMs);
        m_driver.step(FrameMs);
    }
}

void PlayerRig::playUntil(double soundTime)
{
    // At most 60000 / 16 = 3750 frames. The sound is looked up anew on each pass, since it may be
    // missing; the loop then ends and the check below fails.
    for (int i = 0; i < 60 * 1000 / FrameMs && m_panel->sound() && m_panel->sound()->soundTime() < soundTime;
         ++i)
        frames(1);
    QVERIFY2(m_panel->sound() && m_panel->sound()->soundTime() >= soundTime,
             "the narration did not get there");
}

void PlayerRig::seekToTime(double t)
{
    // Time becomes a distance along the bar: 3 s of a 12 s narration on an 868-point bar is a hit
    // at 217. The sound must exist and have a duration above zero.
    m_panel->progressOnHit(t / m_panel->sound()->duration() * m_panel->progressBarWidth());
    waitForPicture();
}

const LessonAction &PlayerRig::action(const char *name) const
{
    // The first action with the name wins when several share it.
    for (const LessonAction &a : m_panel->actions()) {
        if (a.id == QLatin1String(name))
            return a;
    }
    qFatal("no action %s", name);
}

static int countNamed(const CanvasLayer &layer, const QString &name)
{
    int n = 0;
    for (const CanvasLayer::ShapePtr &shape : layer.shapes())
        n += shape->name() == name ? 1 : 0;
    return n;
}

int PlayerRig::shapesNamed(const QString &name) const
{
    int n = 0;
    // n is filled through a reference and read straight afterwards, which relies on inspect()
    // running the callback before it returns. Without a canvas the count is 0.
    if (CanvasWorker *worker = m_panel->canvas())
        worker->inspect([&](const ViewSWF &c, const CanvasRenderer &) {
            n = countNamed(c.layerDrawing(), name) + countNamed(c.layerGraphics(), name);
        });
    return n;
}

int PlayerRig::shapeCount() const
{
    int n = 0;
    if (CanvasWorker *worker = m_panel->canvas())
        worker->inspect([&](const ViewSWF &c, const CanvasRenderer &) {
            n = int(c.layerDrawing().shapes().size() + c.layerGraphics().shapes().size());
        });
    return n;
}

bool PlayerRig::isAnimating() const
{
    return m_panel->canvas() && m_panel->canvas()->isAnimating();
}

void PlayerRig::overlay(bool shown)
{
    if (shown) {
        m_overlays->showAlert(QStringLiteral("Uyarı"));
    } else {
        // One call closes one alert, the last in the list, and with none open it does nothing.
        const QList<int> alerts = m_overlays->alerts();
        if (!alerts.isEmpty())
            m_overlays->alertClosed(alerts.last());
    }
}

void PlayerRig::leaveForeground()
{
    // The app loses activity before it goes to the background; the return raises the opposite pair
    // in mirrored order.
    m_extension.raise(AppExtension::StateEvent::Deactivate);
    m_extension.raise(AppExtension::StateEvent::Background);
}

void PlayerRig::returnToForeground()
{
    m_extension.raise(AppExtension::StateEvent::Foreground);
    m_extension.raise(AppExtension::StateEvent::Activate);
}
