// qor-lesson play: opens a window with the lesson player on local files, for content teams and for
// looking at a lesson under xvfb-run. A script of timed steps can drive it and take screenshots.

#include "audio/audiodevice.h"
#include "audio/audiodevicefactory.h"
#include "audio/qorsound.h"
#include "lesson/lessondocument.h"
#include "lesson/lumtamirovideoplayer.h"
#include "movie/movie.h"
#include "player/paneltamirovideo.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>

// A statically linked QML plugin is registered only when something refers to it. This macro
// defines an object that does so, and therefore stands at file scope, outside any namespace.
Q_IMPORT_QML_PLUGIN(QORPlugin)

namespace {

const char *const playUsage =
    "usage: qor-lesson play DOC --key KEY --audio MP3 [--movie FILE]... [--size WxH]\n"
    "                       [--script \"SECONDS COMMAND [ARG...]; ...\"]\n"
    "script commands, at seconds of real time after the lesson starts:\n"
    "  shot PNG        save a picture of the window\n"
    "  click X Y       a mouse click at window point (X, Y)\n"
    "  seek F          a click on the progress bar at fraction F of its width\n"
    "  seekto SECONDS  a seek to that narration time\n"
    "  speed N         choose speed button N (0 = 0.5x ... 6 = 2x, 7 closes the menu)\n"
    "  full            toggle full screen\n"
    "  bar             a tap on the canvas (in full screen it shows or hides the control bar)\n"
    "  stall           write the longest gap between two shown frames since the last stall, in ms\n"
    "  alert on|off    an overlay of the app is shown or hidden\n"
    "  status          the app leaves or regains the foreground\n"
    "  print           write the narration time, the time label and the fired actions\n"
    "  quit            close the window\n";

// One script entry: a time and the words after it. parseScript stores no step without a word, so
// the command can be read with words.first() unchecked.
struct Step
{
    // Seconds counted from the panel's started signal, not from the step before. Fractions are
    // allowed.
    double at = 0;
    QStringList words;
};

// Splits at semicolons, then at white space: "1.5 click 300 200; 4 quit" gives a step at 1.5 with
// the words click, 300, 200 and one at 4 with quit. An argument therefore cannot hold a space or a
// semicolon. An empty script succeeds with no steps. Command names are not looked at here; an
// unknown one is reported only when its time comes.
bool parseScript(const QString &script, QList<Step> *steps, QString *error)
{
    for (const QString &part : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // A part of blanks only, as after a trailing semicolon and space, has no words and is
        // skipped instead of being reported.
        QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        bool ok = false;
        Step step;
        // Taking the time off the front leaves the command as the first word.
        step.at = words.takeFirst().toDouble(&ok);
        // A time with no command, such as "3", fails here too, which keeps words from being empty
        // in a stored step.
        if (!ok || words.isEmpty()) {
            *error = QStringLiteral("bad script step: %1").arg(part.trimmed());
            return false;
        }
        step.words = words;
        steps->append(step);
    }
    return true;
}

// A click as the window system would deliver it, with the timestamps that pointer handlers read.
void click(QQuickView &view, const QPointF &pos)
{
    QTest::mouseClick(&view, Qt::LeftButton, {}, pos.toPoint());
}

// Searches the whole object tree below the root by objectName. The result is null when there is no
// root object or no match, so callers have to test it.
QQuickItem *child(QQuickView &view, const char *name)
{
    return view.rootObject() ? view.rootObject()->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
}

} // namespace

int runPlay(const QStringList &args)
{
    QTextStream err(stderr);
    QTextStream out(stdout);
    QString document;
    QString key;
    QString audio;
    QString script;
    QStringList movies;
    QSize size(1024, 704);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // An option that comes last has no value to take, so it matches no branch below and ends
        // as an unexpected argument. So does a second document, since only one is accepted.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--key") && hasValue) {
            key = args.at(++i);
        } else if (a == QLatin1String("--audio") && hasValue) {
            audio = args.at(++i);
        } else if (a == QLatin1String("--movie") && hasValue) {
            movies << args.at(++i);
        } else if (a == QLatin1String("--script") && hasValue) {
            script = args.at(++i);
        } else if (a == QLatin1String("--size") && hasValue) {
            const QStringList wh = args.at(++i).split(QLatin1Char('x'));
            // Malformed sizes need no check of their own: toInt gives 0 for text that is no
            // number, and a default QSize is -1 by -1, so both fall below the minimum. "800x600"
            // passes, "800" does not.
            size = wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
            if (size.width() < 200 || size.height() < 150) {
                err << "play: --size wants WxH of at least 200x150\n" << playUsage;
                return 2;
            }
        } else if (!a.startsWith(QLatin1String("--")) && document.isEmpty()) {
            document = a;
        } else {
            err << "play: unexpected argument " << a << '\n' << playUsage;
            return 2;
        }
    }
    if (document.isEmpty() || key.isEmpty() || audio.isEmpty()) {
        err << playUsage;
        return 2;
    }
    QList<Step> steps;
    QString error;
    if (!parseScript(script, &steps, &error)) {
        err << "play: " << error << '\n';
        return 2;
    }
    // Only success or failure matters here. Testing the key before the device and the window exist
    // lets a bad one end with code 2, like the other argument errors.
    if (!documentKeyPositions(key, &error)) {
        err << "play: " << error << '\n';
        return 2;
    }

    // Declared before the panel's pointer, and so destroyed after it: the panel gets only a raw
    // pointer to the device.
    std::unique_ptr<AudioDevice> device = AudioDeviceFactory::create();
    err << "play: narration on " << device->description() << '\n';

    QQuickView view;
    view.setTitle(QStringLiteral("qor-lesson play"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::black);
    // Has to come before setSource, which resolves the imports of the QML file.
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/QOR/player/LumTamiroVideoPlayerView.qml")));
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &e : view.errors())
            err << "play: " << e.toString() << '\n';
        return 1;
    }
    QQuickItem *player = view.rootObject();

    // The files load through the lesson player's loader queue, here from local files; when they
    // are in, the panel is made and shown. Without --movie the canvas shows no background movie.
    QNetworkAccessManager network;
    LoaderQueue queue(QStringLiteral("mainQueue"), &network, &Movie::create);
    auto local = [](const QString &path) { return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()); };
    queue.append(QStringLiteral("xml"), local(document), LoaderQueue::Kind::Text);
    queue.append(QStringLiteral("mp3"), local(audio), LoaderQueue::Kind::Audio);
    QList<MovieEntry> movieList;
    for (int i = 0; i < movies.size(); ++i) {
        queue.append(QString::number(i), local(movies.at(i)), LoaderQueue::Kind::Movie);
        // A movie is queued under its index, "0" for the first, and has its entry at the same
        // index of this list. The entry's pointer stays null until the completed handler passes
        // the list to fillMovies.
        movieList.append(MovieEntry{movies.at(i), nullptr});
    }
    // Empty until the queue completes, because the panel is built from the loaded files. It stays
    // empty when a load fails or the window is closed early.
    std::unique_ptr<PanelTamiroVideo> owned;
    QObject::connect(&queue, &LoaderQueue::progressChanged, player,
                     [player](double p) { player->setProperty("progress", p); });
    QObject::connect(&queue, &LoaderQueue::failed, &view, [&](const QString &name, const QString &why) {
        err << "play: " << name << " did not load: " << why << '\n';
        // exit(1) makes exec() below return 1, which becomes the exit code of the command.
        QGuiApplication::exit(1);
    });
    QObject::connect(&queue, &LoaderQueue::completed, &view, [&] {
        // The list is passed to fillMovies first, since the panel is constructed with it.
        LumTamiroVideoPlayer::fillMovies(movieList, queue);
        owned = std::make_unique<PanelTamiroVideo>(&queue, movieList, device.get(), key);
        QObject::connect(owned.get(), &PanelTamiroVideo::failed, &view, [&](const QString &why) {
            err << "play: nothing to play: " << why << '\n';
            QGuiApplication::exit(1);
        });
        player->setProperty("panel", QVariant::fromValue<QObject *>(owned.get()));
    });
    view.resize(size);
    view.show();
    queue.start();

    // Frames are asked for without pause, so that a gap between two shown frames is time the
    // app could not show one (the GUI thread or the render thread held up), not idleness.
    QElapsedTimer frameClock;
    frameClock.start();
    // -1 means that no frame has been shown yet, so the first one sets a starting point and counts
    // as no gap. Frames at 0, 16 and 250 ms leave a longest gap of 234 ms.
    qint64 lastFrame = -1;
    qint64 longestGap = 0;
    // With a threaded render loop this signal comes from the render thread. The view as context
    // object brings the handler to the GUI thread, where the script steps also read and reset
    // longestGap, so no lock is needed.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const qint64 now = frameClock.nsecsElapsed();
        if (lastFrame >= 0)
            longestGap = std::max(longestGap, now - lastFrame);
        lastFrame = now;
        view.update();
    });

    // Declared ahead of its body because the started handler captures it by reference; the body is
    // assigned before the event loop runs.
    std::function<void()> runScript;
    // PanelTamiroVideo as the script steps use it, once it exists.
    auto panelOf = [&]() -> PanelTamiroVideo * { return owned.get(); };
    // The script, in real time from the moment the lesson starts: the files are in and the panel
    // has read its document (the first stall's window holds the whole load).
    QElapsedTimer loadClock;
    loadClock.start();
    // This relies on being connected after the handler that makes the panel: slots run in the
    // order of connection, so owned is set by now. In the other order the inner connect would get
    // a null sender.
    QObject::connect(&queue, &LoaderQueue::completed, &view, [&] {
        err << "play: files loaded in " << loadClock.elapsed() << " ms\n";
        QObject::connect(owned.get(), &PanelTamiroVideo::started, &view, [&] {
            err << "play: started " << loadClock.elapsed() << " ms after the load began\n";
            runScript();
        });
    });
    runScript = [&] {
        for (const Step &step : std::as_const(steps)) {
            // Each step gets its own timer and all start together, so the times are absolute and
            // the steps may be written in any order; 1.5 becomes 1500 ms. The step is copied into
            // the lambda, while the captured references are to locals of runPlay that outlive
            // exec().
            QTimer::singleShot(int(step.at * 1000), Qt::PreciseTimer, &view, [&, step] {
                // The pointer is set here, since the timers are started only by the panel's own
                // signal.
                PanelTamiroVideo &panel = *panelOf();
                const QString cmd = step.words.first();
                // A missing argument gives an empty string, which the number conversions below
                // turn into 0.
                const QString arg = step.words.value(1);
                QQuickItem *bar = child(view, "progressBar");
                if (cmd == QLatin1String("shot")) {
                    const QImage image = view.grabWindow();
                    if (!image.save(arg))
                        err << "play: cannot write " << arg << '\n';
                } else if (cmd == QLatin1String("click")) {
                    click(view, QPointF(arg.toDouble(), step.words.value(2).toDouble()));
                } else if (cmd == QLatin1String("seek") && bar) {
                    // F is applied in the bar's own coordinates, then mapped to the window: on a
                    // bar 600 wide and 20 high, 0.25 gives the local point (150, 10). Without a
                    // bar item this branch is passed over and the step is reported as unknown.
                    const QPointF p =
                        bar->mapToScene(QPointF(bar->width() * arg.toDouble(), bar->height() / 2));
                    click(view, p);
                } else if (cmd == QLatin1String("seekto")) {
                    // seekFraction takes a part of the whole, so 30 seconds of a 120 second
                    // narration become 0.25. With no sound or no duration the fraction is 0, which
                    // avoids a division by zero.
                    const double d = panel.sound() ? panel.sound()->duration() : 0;
                    panel.seekFraction(d > 0 ? arg.toDouble() / d : 0);
                } else if (cmd == QLatin1String("bar")) {
                    panel.touchChecker(
                        QPointF(panel.panelSize().width() / 2, panel.panelSize().height() / 3));
                } else if (cmd == QLatin1String("stall")) {
                    out << "stall " << QString::number(double(longestGap) / 1e6, 'f', 1) << " ms" << Qt::endl;
                    // lastFrame is kept, so a gap already under way counts in full towards the
                    // next stall.
                    longestGap = 0;
                } else if (cmd == QLatin1String("speed")) {
                    panel.button_openTemp();
                    panel.button_tempo(arg.toInt());
                } else if (cmd == QLatin1String("full")) {
                    panel.toggleFullScreen();
                } else if (cmd == QLatin1String("alert")) {
                    panel.overlayStatusChecker(arg == QLatin1String("on"));
                } else if (cmd == QLatin1String("status")) {
                    panel.systemStatus();
                } else if (cmd == QLatin1String("print")) {
                    int fired = 0;
                    for (const LessonAction &a : panel.actions())
                        fired += a.status ? 1 : 0;
                    out << "t=" << (panel.sound() ? panel.sound()->soundTime() : 0.0)
                        << " label=" << panel.timeText() << " fired=" << fired << '/'
                        << panel.actions().size() << " paused=" << panel.paused()
                        << " speed=" << panel.tempo() << " full=" << panel.fullScreen()
                        << " bar=" << panel.controlBarShown() << " canvas=" << panel.canvasVisible()
                        << Qt::endl;
                } else if (cmd == QLatin1String("quit")) {
                    view.close();
                    QGuiApplication::quit();
                } else {
                    err << "play: unknown script command " << cmd << '\n';
                }
            });
        }
    };
    const int rc = QGuiApplication::exec();
    // The panel is disposed of before the queue it was built on is released, and both before the
    // locals, the audio device among them, are destroyed.
    if (owned)
        owned->dispose();
    queue.release();
    return rc;
}
