/*
 * Plays audio in real time through QAudioSink and through the timer-paced virtual device, and
 * checks the reported clock and the completion callback. The narration tests share one pattern:
 * load a fixture, raise the tempo and mostly seek near the end to keep the wait short, then let
 * the QTRY macros run the event loop until onComplete has been counted. Tests that need a sound
 * device or a PulseAudio server skip themselves when there is none.
 */
#include "audio/audiodevicefactory.h"
#include "audio/mp3source.h"
#include "audio/qorsound.h"
#include "audio/sinkaudiodevice.h"
#include "audio/sinkaudiooutput.h"
#include "audio/virtualaudiodevice.h"
#include "audiofixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cmath>

using namespace AudioFixtures;

// The outputs on real time: QAudioSink on the system's device (scripts/audio-env gives a machine
// without sound hardware a PulseAudio null sink), and the timer-paced virtual output.
class TestAudioOutputs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void factoryChoosesTheDevice();
    void sinkPositionIsWhatWasHeard();
    void sinkPlaysANarrationToItsEnd();
    void sinkPauseAndResume();
    void timerPacedOutputKeepsTime();
    void deviceLostMidLesson_data();
    void deviceLostMidLesson();

private:
    // Asked afresh on each call. A default output that SinkAudioDevice cannot drive counts as no
    // device at all.
    bool haveDevice() const { return SinkAudioDevice::supports(QMediaDevices::defaultAudioOutput()); }
};

void TestAudioOutputs::factoryChoosesTheDevice()
{
    auto device = AudioDeviceFactory::create();
    QVERIFY(device);
    // qobject_cast gives null for any other type, so this pins down the concrete class. Which
    // branch runs depends on the machine.
    if (haveDevice())
        QVERIFY(qobject_cast<SinkAudioDevice *>(device.get()));
    else
        QVERIFY(qobject_cast<VirtualAudioDevice *>(device.get()));
}

void TestAudioOutputs::sinkPositionIsWhatWasHeard()
{
    if (!haveDevice())
        QSKIP("no audio output device");
    SinkAudioDevice device(QMediaDevices::defaultAudioOutput());
    const qint64 total = 44100 + 1234; // a little over a second, then a short block
    qint64 served = 0;
    auto output = device.createOutput([&](float *out, int frames) {
        // Clips the last request: of 45,334 frames in all, a request that reaches past the end
        // gets only the remainder, and a later one gets 0.
        const int n = int(std::min<qint64>(frames, total - served));
        for (int i = 0; i < n; ++i)
            out[2 * i] = out[2 * i + 1] = 0.2f * float(std::sin((served + i) * 2 * M_PI * 440 / 44100));
        // Moves on only after the loop, because served + i is the phase of the sine and must run
        // on unbroken from one block to the next.
        served += n;
        return n;
    });
    // Borrowed from output for pulledFrames(), so it must not be used once output is gone.
    auto *sink = static_cast<SinkAudioOutput *>(output.get());
    // Set up before start(), so that a completion cannot slip by uncounted.
    QSignalSpy complete(output.get(), &AudioOutput::complete);
    qint64 last = 0, largestLag = 0;
    bool ordered = true;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&] {
        // The position is read before pulledFrames(): frames pulled in between could only widen
        // the gap, never make the position seem ahead.
        const qint64 heard = sink->position();
        ordered = ordered && heard >= last && heard <= sink->pulledFrames();
        largestLag = std::max(largestLag, sink->pulledFrames() - heard);
        last = heard;
    });
    output->start();
    QVERIFY(output->isPlaying());
    watch.start();
    // The wait runs the event loop, which is also what lets the watch timer fire.
    QVERIFY(complete.wait(10000));
    watch.stop();
    QCOMPARE(complete.size(), 1);
    QVERIFY(ordered);                                // never ahead of what was handed over, never back
    QVERIFY(largestLag >= AudioOutput::BlockFrames); // the device's buffer is not counted as heard
    QCOMPARE(output->position(), total);
    QCOMPARE(sink->pulledFrames(), total);
    output->stop();
    QVERIFY(!output->isPlaying());
}

void TestAudioOutputs::sinkPlaysANarrationToItsEnd()
{
    if (!haveDevice())
        QSKIP("no audio output device");
    auto narration = Mp3Source::load(bytes(QStringLiteral("sentence-44k-stereo.mp3")));
    QVERIFY(narration);
    SinkAudioDevice device(QMediaDevices::defaultAudioOutput());
    QORSound sound(narration, &device);
    int completions = 0;
    sound.onComplete = [&] { ++completions; };
    sound.setTempo(2);
    sound.play();
    // One second of narration takes about half a second at tempo 2; the rest of the limit is for
    // slow device starts.
    QTRY_VERIFY_WITH_TIMEOUT(sound.soundTime() > 1.0, 5000);
    QVERIFY(sound.playing());
    QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 15000);
    QVERIFY(!sound.playing());
    QVERIFY2(std::fabs(sound.soundTime() - sound.duration()) < 0.03,
             qPrintable(QString::number(sound.soundTime())));
}

void TestAudioOutputs::sinkPauseAndResume()
{
    if (!haveDevice())
        QSKIP("no audio output device");
    auto narration = Mp3Source::load(bytes(QStringLiteral("sentence-22k-mono.mp3")));
    QVERIFY(narration);
    SinkAudioDevice device(QMediaDevices::defaultAudioOutput());
    QORSound sound(narration, &device);
    int completions = 0;
    sound.onComplete = [&] { ++completions; };
    sound.setTempo(1.5);
    // At speed 1.5 the last 2.5 s take about 1.7 s to hear. The pause comes once 0.5 s of
    // narration has passed, which leaves at most 2.0 s, or about 1.3 s of real time, for the
    // resumed part.
    sound.setSoundTime(sound.duration() - 2.5);
    sound.play();
    QTRY_VERIFY_WITH_TIMEOUT(sound.soundTime() > sound.duration() - 2.0, 5000);
    sound.pause();
    const double paused = sound.soundTime();
    QVERIFY(!sound.playing());
    QCoreApplication::processEvents(); // the stopped sink's last reports change nothing
    QCOMPARE(sound.soundTime(), paused);
    sound.play();
    QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 10000);
    QVERIFY(std::fabs(sound.soundTime() - sound.duration()) < 0.03);
}

void TestAudioOutputs::timerPacedOutputKeepsTime()
{
    // Where no device exists the lesson still runs on a real-time clock.
    auto narration = Mp3Source::load(bytes(QStringLiteral("sentence-44k-stereo.mp3")));
    QVERIFY(narration);
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Timer);
    QORSound sound(narration, &device);
    int completions = 0;
    sound.onComplete = [&] { ++completions; };
    sound.setTempo(2);
    // 1.6 s of narration at tempo 2 is 0.8 s of real time. The first check passes after 0.6 s of
    // narration, about 0.3 s in, and shows that the clock moves before the end is reached.
    sound.setSoundTime(sound.duration() - 1.6);
    sound.play();
    QTRY_VERIFY_WITH_TIMEOUT(sound.soundTime() > sound.duration() - 1.0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 5000);
    QVERIFY(std::fabs(sound.soundTime() - sound.duration()) < 0.03);
}

namespace {
// Gives false if pactl cannot be started, takes longer than 5 s, crashes or exits with an error,
// so it serves both as a probe for the server and as a command. The output is written only on
// success, and trimmed so that the module index from load-module can be passed back as an
// argument.
bool pactl(const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return true;
}
} // namespace

void TestAudioOutputs::deviceLostMidLesson_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("suspended") << QStringLiteral("suspend");
    QTest::newRow("removed") << QStringLiteral("remove");
}

void TestAudioOutputs::deviceLostMidLesson()
{
    // A sink of this test's own on the PulseAudio server goes away while the narration plays: the
    // clock must carry on and the lesson complete on time, silently if need be.
    QFETCH(QString, how);
    if (!haveDevice() || !pactl({QStringLiteral("info")}))
        QSKIP("no PulseAudio server");
    // The process id keeps runs that share one server from using the same sink name.
    const QString name = QStringLiteral("qor_lost_%1").arg(QCoreApplication::applicationPid());
    QString module;
    QVERIFY(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                   QStringLiteral("sink_name=") + name},
                  &module));
    // Unloads the sink however the test ends, since a failed QVERIFY returns early. Being declared
    // before device and sound, it runs after both are destroyed. In the "removed" case the module
    // is already gone and the failed second unload is ignored.
    auto unload = qScopeGuard([&] { pactl({QStringLiteral("unload-module"), module}); });
    QAudioDevice lost;
    // The new sink shows up in Qt's device list only after some delay, so the list is searched
    // again on each try, with events handled in between.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QAudioDevice &d : QMediaDevices::audioOutputs()) {
                if (d.id() == name.toUtf8())
                    lost = d;
            }
            return !lost.isNull();
        }(),
        5000);

    auto narration = Mp3Source::load(bytes(QStringLiteral("sentence-44k-stereo.mp3")));
    QVERIFY(narration);
    SinkAudioDevice device(lost);
    QORSound sound(narration, &device);
    int completions = 0;
    sound.onComplete = [&] { ++completions; };
    sound.setTempo(2);
    sound.setSoundTime(sound.duration() - 3.0);
    sound.play();
    QTRY_VERIFY_WITH_TIMEOUT(sound.soundTime() > sound.duration() - 2.6, 5000);
    // A suspended sink still exists but takes no more audio, while unloading the module makes the
    // sink itself disappear.
    if (how == QLatin1String("suspend"))
        QVERIFY(pactl({QStringLiteral("suspend-sink"), name, QStringLiteral("1")}));
    else
        QVERIFY(pactl({QStringLiteral("unload-module"), module}));
    QElapsedTimer clock;
    clock.start();
    // At most 1.3 s left to hear at speed 2; a stall holds the clock until it is noticed.
    QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 8000);
    // The limit adds up 1300 ms of narration (2.6 s at tempo 2), the stall time turned from
    // microseconds into milliseconds, and 1500 ms of slack.
    QVERIFY(clock.elapsed() < 1300 + SinkAudioOutput::StallUs / 1000 + 1500);
    QVERIFY(!sound.playing());
    QVERIFY2(std::fabs(sound.soundTime() - sound.duration()) < 0.03,
             qPrintable(QString::number(sound.soundTime())));
    // Played again while the device is still gone, the lesson still comes to its end.
    sound.setSoundTime(sound.duration() - 1.0);
    // The tempo is still 2, so this last second takes about 0.5 s to hear, plus any time spent
    // noticing the dead device.
    sound.play();
    QTRY_COMPARE_WITH_TIMEOUT(completions, 2, 8000);
    QVERIFY(std::fabs(sound.soundTime() - sound.duration()) < 0.03);
}

QTEST_GUILESS_MAIN(TestAudioOutputs)
#include "tst_audiooutputs.moc"
