/*
 * Checks QORSound's clock, callbacks and disposal without waiting on real time. The virtual device
 * is in manual mode, so audio moves only when a test advances it, and the stepped animation driver
 * supplies the frames on which onProgress is reported. Tests that watch progress advance the
 * device first and then step the driver by the same amount, to keep the two clocks together.
 */
#include "audio/mp3source.h"
#include "audio/qorsound.h"
#include "audio/simpleplayer.h"
#include "audio/virtualaudiodevice.h"
#include "audiofixtures.h"
#include "steppeddriver.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace AudioFixtures;

class TestQORSound : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tenSecondsOfListening_data();
    void tenSecondsOfListening();
    void durationIsTheSameAtEverySpeed_data();
    void durationIsTheSameAtEverySpeed();
    void progressOncePerFrameWhilePlaying();
    void seekWhilePausedReadsTheNewTime();
    void seekWhilePlayingPlaysOn();
    void completionComesOnce();
    void disposeForgetsEverything();
    void withoutNarration();
    void disposeInsideACallback_data();
    void disposeInsideACallback();

private:
    // Decoded once and shared by the tests. disposeForgetsEverything() needs this to be the only
    // owner left, so no test may keep a copy of the pointer.
    std::shared_ptr<Mp3Source> m_tone;
};

void TestQORSound::initTestCase()
{
    // If loading fails here, Qt Test runs none of the test functions, so they can use m_tone
    // without checking it.
    m_tone = Mp3Source::load(bytes(QStringLiteral("tone-44k-stereo.mp3")));
    QVERIFY(m_tone);
}

void TestQORSound::tenSecondsOfListening_data()
{
    QTest::addColumn<double>("tempo");
    QTest::addColumn<double>("advance");
    // Ten seconds of listening from 0.5 s at tempo 2 ends at 20.5 s, still inside the 22 s tone,
    // so the sound must be playing afterwards.
    QTest::newRow("2") << 2.0 << 20.0;
    QTest::newRow("1") << 1.0 << 10.0;
    QTest::newRow("0.5") << 0.5 << 5.0;
}

void TestQORSound::tenSecondsOfListening()
{
    QFETCH(double, tempo);
    QFETCH(double, advance);
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    QORSound sound(m_tone, &device);
    sound.setTempo(tempo);
    sound.setSoundTime(0.5);
    sound.play();
    // 1000 steps of 441 frames are 441,000 frames, ten seconds at 44.1 kHz. The small steps would
    // let any rounding error per step add up and show.
    for (int i = 0; i < 1000; ++i)
        device.advance(441); // ten seconds in steps of 10 ms
    QVERIFY(sound.playing());
    QCOMPARE(sound.soundTime(), 0.5 + advance);
}

void TestQORSound::durationIsTheSameAtEverySpeed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("seconds");
    QTest::newRow("tone") << QStringLiteral("tone-44k-stereo.mp3") << 22.0;
    // Dividing by 22050.0 keeps the fraction of a second that an integer division would drop.
    QTest::newRow("22.05 kHz mono") << QStringLiteral("sentence-22k-mono.mp3")
                                    << sourceFrames(QStringLiteral("sentence-22k-mono.mp3")) / 22050.0;
}

void TestQORSound::durationIsTheSameAtEverySpeed()
{
    QFETCH(QString, name);
    QFETCH(double, seconds);
    auto narration = Mp3Source::load(bytes(name));
    QVERIFY(narration);
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    for (double tempo : {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0}) {
        QORSound sound(narration, &device);
        sound.setTempo(tempo);
        sound.play();
        // A second of audio is pulled before the duration is read, so the check also covers a
        // sound that has really run at this tempo.
        device.advance(44100);
        QCOMPARE(sound.duration(), seconds);
    }
}

void TestQORSound::progressOncePerFrameWhilePlaying()
{
    SteppedAnimationDriver driver;
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    QORSound sound(m_tone, &device);
    int calls = 0;
    QList<double> times;
    sound.onProgress = [&] {
        ++calls;
        times.append(sound.soundTime());
    };
    driver.run(160);
    QCOMPARE(calls, 0); // not before play
    sound.play();
    for (int frame = 0; frame < 10; ++frame) {
        // Audio goes first, so that the callback in the following frame sees a time that has
        // moved.
        device.advanceMs(16);
        driver.step(16);
    }
    QCOMPARE(calls, 10);
    // Sorted alone would accept a clock that stands still, hence the second check that the last
    // time is later than the first.
    QVERIFY(std::is_sorted(times.begin(), times.end()));
    QVERIFY(times.back() > times.front());
    sound.pause();
    driver.run(160);
    QCOMPARE(calls, 10);
}

void TestQORSound::seekWhilePausedReadsTheNewTime()
{
    SteppedAnimationDriver driver;
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    QORSound sound(m_tone, &device);
    int calls = 0;
    sound.onProgress = [&] { ++calls; };
    sound.play();
    device.advanceMs(2000);
    sound.pause();
    // Clears the calls made while playing, so that only those caused by the seek or by later
    // frames are counted.
    calls = 0;
    sound.setSoundTime(12.3);
    QVERIFY(!sound.playing());
    driver.run(500);
    device.advanceMs(500);
    QCOMPARE(sound.soundTime(), 12.3);
    QCOMPARE(calls, 0);
}

void TestQORSound::seekWhilePlayingPlaysOn()
{
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    QORSound sound(m_tone, &device);
    sound.setTempo(2);
    sound.play();
    device.advanceMs(1000);
    sound.setSoundTime(12.3);
    QVERIFY(sound.playing());
    // The new time must read back at once, before the device has pulled anything more.
    QCOMPARE(sound.soundTime(), 12.3);
    device.advanceMs(1000);
    // One second of listening at tempo 2 moves the time by two seconds, from 12.3 to 14.3.
    QCOMPARE(sound.soundTime(), 14.3);
}

void TestQORSound::completionComesOnce()
{
    SteppedAnimationDriver driver;
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    QORSound sound(m_tone, &device);
    int completions = 0, progressAfter = 0;
    bool completed = false;
    sound.onComplete = [&] {
        ++completions;
        completed = true;
    };
    // Counts only the progress calls that come after completion; there must be none.
    sound.onProgress = [&] { progressAfter += completed ? 1 : 0; };
    sound.setTempo(2);
    sound.setSoundTime(sound.duration() - 2);
    sound.play();
    // Two seconds at tempo 2 last 1000 ms, about 63 steps of 16 ms. The bound of 200 steps keeps a
    // completion that never comes from hanging the test.
    for (int i = 0; i < 200 && !completed; ++i) {
        device.advanceMs(16);
        driver.step(16);
    }
    QCOMPARE(completions, 1);
    QVERIFY(!sound.playing());
    const double end = sound.soundTime();
    QVERIFY2(std::fabs(end - sound.duration()) < 0.025, qPrintable(QString::number(end)));
    // Both clocks run on for a second, to catch a late second completion or a time that creeps on.
    device.advanceMs(1000);
    driver.run(1000);
    QCOMPARE(completions, 1);
    QCOMPARE(progressAfter, 0);
    QCOMPARE(sound.soundTime(), end);
    // Playing again after the end, from the start, completes once more.
    sound.setSoundTime(sound.duration() - 0.5);
    sound.play();
    // The half second left takes 250 ms at tempo 2, so this advance goes well past the end.
    device.advanceMs(1000);
    QCOMPARE(completions, 2);
}

void TestQORSound::disposeForgetsEverything()
{
    SteppedAnimationDriver driver;
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    QORSound sound(m_tone, &device);
    int calls = 0;
    sound.onProgress = [&] { ++calls; };
    sound.onComplete = [&] { ++calls; };
    sound.play();
    device.advanceMs(100);
    sound.dispose();
    calls = 0;
    // dispose() must empty the public callbacks too, which also frees whatever they captured.
    QVERIFY(!sound.onProgress && !sound.onComplete);
    QVERIFY(!sound.playing());
    QCOMPARE(sound.soundTime(), 0.0);
    QCOMPARE(sound.duration(), 0.0);
    driver.run(200);
    device.advanceMs(30000);
    // Calls after dispose() must be harmless and must not bring any callback back.
    sound.play();
    sound.setSoundTime(3);
    QCOMPARE(calls, 0);
    QVERIFY(m_tone.use_count() == 1); // the narration is let go
}

void TestQORSound::withoutNarration()
{
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    // A null narration is allowed: playing and seeking have no effect, and both times stay at 0.
    QORSound sound(nullptr, &device);
    sound.play();
    sound.setSoundTime(4);
    QCOMPARE(sound.duration(), 0.0);
    QCOMPARE(sound.soundTime(), 0.0);
    QVERIFY(!sound.playing());
}

void TestQORSound::disposeInsideACallback_data()
{
    QTest::addColumn<bool>("onComplete");
    QTest::newRow("onProgress") << false;
    QTest::newRow("onComplete") << true;
}

void TestQORSound::disposeInsideACallback()
{
    // The panel may end the lesson from either callback. The callback that runs must outlive its
    // own call: what it captured is still there after dispose() returns.
    QFETCH(bool, onComplete);
    // Reports when the copy held by the running callback is destroyed. All copies point to the
    // same two locals, and the destructor compares its own address with the one marked as running,
    // so the destruction of other copies goes unnoticed.
    struct Capture
    {
        const Capture **running;
        bool *destroyedWhileRunning;
        Capture(const Capture **r, bool *d)
            : running(r)
            , destroyedWhileRunning(d)
        {}
        Capture(const Capture &other) = default;
        ~Capture()
        {
            if (*running == this)
                *destroyedWhileRunning = true;
        }
    };
    // Declared before sound and the captures because their destructors write through these
    // pointers; the locals must live longest.
    const Capture *running = nullptr;
    bool destroyedWhileRunning = false;
    int calls = 0;
    SteppedAnimationDriver driver;
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    QORSound sound(m_tone, &device);
    const Capture capture(&running, &destroyedWhileRunning);
    auto endLesson = [&sound, &calls, &running, capture] {
        // Inside the lambda this is the address of the copy in the closure being called, not of
        // the local outside. The mark is cleared after dispose(), so that destroying the closure
        // later is not held against it.
        running = &capture;
        ++calls;
        sound.dispose();
        running = nullptr;
    };
    if (onComplete)
        sound.onComplete = endLesson;
    else
        sound.onProgress = endLesson;
    sound.setSoundTime(sound.duration() - 0.2);
    sound.play();
    // The 0.2 s left at normal speed take about 13 steps of 16 ms, so 40 steps are enough for
    // either callback.
    for (int i = 0; i < 40 && calls == 0; ++i) {
        device.advanceMs(16);
        driver.step(16);
    }
    QCOMPARE(calls, 1);
    QVERIFY(!destroyedWhileRunning);
    QVERIFY(!sound.onProgress && !sound.onComplete);
    QVERIFY(!sound.playing());
    // Further frames and audio must not call the disposed sound's callback again.
    driver.run(100);
    device.advanceMs(1000);
    QCOMPARE(calls, 1);
}

QTEST_GUILESS_MAIN(TestQORSound)
#include "tst_qorsound.moc"
