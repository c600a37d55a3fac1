#include "audio/mp3source.h"
#include "audio/narrationsource.h"
#include "audio/samplefeeder.h"
#include "audio/simpleplayer.h"
#include "audio/virtualaudiodevice.h"
#include "audio/virtualaudiooutput.h"
#include "audiofixtures.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <soundtouch/SoundTouch.h>

using namespace AudioFixtures;

namespace {
// Collects every frame handed to the device's outputs, as one stream per channel.
struct Recorder
{
    std::vector<std::vector<float>> channels;
    void attach(VirtualAudioDevice &device)
    {
        device.setTap([this](const float *frames, int count) {
            if (channels.empty())
                channels.emplace_back();
            channels.back().insert(channels.back().end(), frames, frames + count * 2);
        });
    }
    void newChannel() { channels.emplace_back(); }
};

qint64 firstLoud(const std::vector<float> &frames, float threshold = 0.1f)
{
    for (size_t i = 0; i < frames.size(); ++i) {
        if (std::fabs(frames[i]) > threshold)
            return qint64(i / 2);
    }
    return -1;
}
} // namespace

class TestSimplePlayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void stretchSettings_data();
    void stretchSettings();
    void positionFollowsTheSound_data();
    void positionFollowsTheSound();
    void pauseHandsOverTheUnheardFrames_data();
    void pauseHandsOverTheUnheardFrames();
    void seekWhilePausedStaysPaused();
    void seekWhilePlayingRestartsAtOnce();
    void tempoChangeKeepsPositionContinuous();
    void completesOnceAtTheEnd_data();
    void completesOnceAtTheEnd();
    void seekBeyondTheEndCompletesAtOnce();
    void historyStaysBounded();
    void tempoChangeKeepsTheSoundInStep_data();
    void tempoChangeKeepsTheSoundInStep();
    void emptyNarrationCompletesAtOnce();

private:
    std::shared_ptr<Mp3Source> m_tone;
};

void TestSimplePlayer::initTestCase()
{
    m_tone = Mp3Source::load(bytes(QStringLiteral("tone-44k-stereo.mp3")));
    QVERIFY(m_tone);
}

void TestSimplePlayer::stretchSettings_data()
{
    QTest::addColumn<double>("tempo");
    for (double t : {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0})
        QTest::newRow(qPrintable(QString::number(t))) << t;
}

void TestSimplePlayer::stretchSettings()
{
    // Overlap 8 ms and quick seek; sequence and seek window follow the tempo as SoundTouch's own
    // automatic choice does.
    QFETCH(double, tempo);
    soundtouch::SoundTouch configured;
    SimplePlayer::configure(configured);
    configured.setTempo(tempo);
    soundtouch::SoundTouch automatic;
    automatic.setSampleRate(44100);
    automatic.setChannels(2);
    automatic.setSetting(SETTING_SEQUENCE_MS, 0);
    automatic.setSetting(SETTING_SEEKWINDOW_MS, 0);
    automatic.setTempo(tempo);
    QCOMPARE(configured.getSetting(SETTING_OVERLAP_MS), 8);
    QCOMPARE(configured.getSetting(SETTING_USE_QUICKSEEK), 1);
    QCOMPARE(configured.getSetting(SETTING_SEQUENCE_MS), automatic.getSetting(SETTING_SEQUENCE_MS));
    QCOMPARE(configured.getSetting(SETTING_SEEKWINDOW_MS), automatic.getSetting(SETTING_SEEKWINDOW_MS));
    // Rate and pitch 1: the stretch changes duration by the tempo alone.
    QVERIFY(std::fabs(configured.getInputOutputSampleRatio() - 1 / tempo) < 1e-6);
}

void TestSimplePlayer::positionFollowsTheSound_data()
{
    QTest::addColumn<double>("tempo");
    for (double t : {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0})
        QTest::newRow(qPrintable(QString::number(t))) << t;
}

void TestSimplePlayer::positionFollowsTheSound()
{
    // The tone starts at exactly 1 s of narration. When that onset is heard, position must read
    // 1000 ms at every tempo: SoundTouch's buffering must not shift the clock against the sound.
    // What remains is the stretch's placement of sequences (up to ~30 ms at 0.5), far within a
    // 4096-frame block (93 ms).
    QFETCH(double, tempo);
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    Recorder recorder;
    recorder.attach(device);
    SimplePlayer player(m_tone, &device);
    player.setTempo(tempo);
    player.play();
    device.advance(qint64(2.0 / tempo * 44100));
    const qint64 onset = firstLoud(recorder.channels.front());
    QVERIFY(onset > 0);
    const double positionAtOnset = onset / 44.1 * tempo;
    qInfo() << "tempo" << tempo << "onset heard at narration ms" << positionAtOnset;
    QVERIFY2(std::fabs(positionAtOnset - 1000) < 40, qPrintable(QString::number(positionAtOnset)));
}

void TestSimplePlayer::pauseHandsOverTheUnheardFrames_data()
{
    QTest::addColumn<double>("tempo");
    QTest::addColumn<qint64>("pauseAt"); // frames heard before the pause
    QTest::newRow("1, inside a block") << 1.0 << qint64(30001);
    QTest::newRow("1, on a block edge") << 1.0 << qint64(4096 * 7);
    QTest::newRow("2") << 2.0 << qint64(50000);
    QTest::newRow("0.5") << 0.5 << qint64(44100);
    QTest::newRow("0.5, right at the start") << 0.5 << qint64(1);
}

void TestSimplePlayer::pauseHandsOverTheUnheardFrames()
{
    // A run without pause is the reference. With a pause, what was heard before it followed by
    // everything handed over after it must be that same stream, frame for frame: the frames that
    // were handed to the output but not heard are handed over again, none skipped, none twice.
    QFETCH(double, tempo);
    QFETCH(qint64, pauseAt);
    const qint64 total = 200000;

    VirtualAudioDevice refDevice(VirtualAudioDevice::Pacing::Manual);
    Recorder ref;
    ref.attach(refDevice);
    SimplePlayer refPlayer(m_tone, &refDevice);
    refPlayer.setTempo(tempo);
    refPlayer.play();
    refDevice.advance(total);

    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    Recorder rec;
    rec.attach(device);
    SimplePlayer player(m_tone, &device);
    player.setTempo(tempo);
    player.play();
    device.advance(pauseAt);
    const double positionAtPause = player.position();
    const qint64 handed = qint64(rec.channels.front().size() / 2);
    QVERIFY(handed > pauseAt); // the output held frames it had not played
    player.pause();
    QVERIFY(!player.playing());
    QCOMPARE(player.filter()->delivered(), pauseAt);
    QCOMPARE(player.position(), positionAtPause);
    device.advance(10000); // nothing plays while paused
    QCOMPARE(player.position(), positionAtPause);

    rec.newChannel();
    player.play();
    device.advance(total - pauseAt);
    std::vector<float> joined(rec.channels[0].begin(), rec.channels[0].begin() + pauseAt * 2);
    joined.insert(joined.end(), rec.channels[1].begin(), rec.channels[1].end());
    const std::vector<float> &expected = ref.channels.front();
    const size_t n = std::min(joined.size(), expected.size());
    QVERIFY(n >= size_t(total) * 2);
    QVERIFY(std::equal(joined.begin(), joined.begin() + qsizetype(n), expected.begin()));
    QCOMPARE(player.position(), refPlayer.position());
}

void TestSimplePlayer::seekWhilePausedStaysPaused()
{
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    SimplePlayer player(m_tone, &device);
    player.play();
    device.advance(44100);
    player.pause();
    player.setPosition(12300);
    QVERIFY(!player.playing());
    QCOMPARE(player.position(), 12300.0);
    device.advance(44100);
    QCOMPARE(player.position(), 12300.0);
    player.play();
    device.advance(4410);
    QCOMPARE(player.position(), 12400.0);
}

void TestSimplePlayer::seekWhilePlayingRestartsAtOnce()
{
    // After a seek while playing, the output plays on from the new place at once, and what it
    // gets is what a player started at that place gets.
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    Recorder rec;
    rec.attach(device);
    SimplePlayer player(m_tone, &device);
    player.setTempo(1.5);
    player.play();
    device.advance(30000);
    rec.newChannel();
    player.setPosition(12300);
    QVERIFY(player.playing());
    QCOMPARE(player.position(), 12300.0);
    device.advance(20000);
    QCOMPARE(player.position(), 12300.0 + 20000 / 44.1 * 1.5);

    VirtualAudioDevice freshDevice(VirtualAudioDevice::Pacing::Manual);
    Recorder fresh;
    fresh.attach(freshDevice);
    SimplePlayer freshPlayer(m_tone, &freshDevice);
    freshPlayer.setTempo(1.5);
    freshPlayer.setPosition(12300);
    freshPlayer.play();
    freshDevice.advance(20000);
    QCOMPARE(rec.channels[1].size(), fresh.channels[0].size());
    QVERIFY(rec.channels[1] == fresh.channels[0]);
}

void TestSimplePlayer::tempoChangeKeepsPositionContinuous()
{
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    SimplePlayer player(m_tone, &device);
    player.play();
    device.advance(44100);
    QCOMPARE(player.position(), 1000.0);
    player.setTempo(2);
    QCOMPARE(player.position(), 1000.0);
    device.advance(44100);
    QCOMPARE(player.position(), 3000.0);
}

void TestSimplePlayer::completesOnceAtTheEnd_data()
{
    QTest::addColumn<double>("tempo");
    QTest::newRow("1") << 1.0;
    QTest::newRow("2") << 2.0;
    QTest::newRow("0.5") << 0.5;
}

void TestSimplePlayer::completesOnceAtTheEnd()
{
    QFETCH(double, tempo);
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    SimplePlayer player(m_tone, &device);
    QSignalSpy complete(&player, &SimplePlayer::complete);
    player.setTempo(tempo);
    const double durationMs = m_tone->length() / 44.1;
    player.setPosition(durationMs - 3000);
    player.play();
    for (int i = 0; i < 400 && complete.isEmpty(); ++i)
        device.advance(1024);
    QCOMPARE(complete.size(), 1);
    QVERIFY(!player.playing());
    // The whole narration was heard, its last fraction of a second included.
    const double end = player.position();
    QVERIFY2(std::fabs(end - durationMs) < 25,
             qPrintable(QStringLiteral("%1 of %2").arg(end).arg(durationMs)));
    device.advance(44100);
    QCOMPARE(complete.size(), 1);
    QCOMPARE(player.position(), end);
}

void TestSimplePlayer::seekBeyondTheEndCompletesAtOnce()
{
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    Recorder rec;
    rec.attach(device);
    SimplePlayer player(m_tone, &device);
    QSignalSpy complete(&player, &SimplePlayer::complete);
    player.setPosition(m_tone->length() / 44.1 + 5000);
    player.play();
    device.advance(1);
    QCOMPARE(complete.size(), 1);
    QVERIFY(rec.channels.empty() || rec.channels.front().empty());
}

void TestSimplePlayer::historyStaysBounded()
{
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    SimplePlayer player(m_tone, &device);
    player.setTempo(0.5);
    player.play();
    for (int i = 0; i < 100; ++i) {
        device.advance(4096);
        QVERIFY(player.filter()->cursor() <= SampleFeeder::HistoryFrames);
    }
}

void TestSimplePlayer::tempoChangeKeepsTheSoundInStep_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("whilePaused");
    QTest::newRow("0.5 to 2, paused") << 0.5 << 2.0 << true;
    QTest::newRow("2 to 0.5, paused") << 2.0 << 0.5 << true;
    QTest::newRow("0.5 to 2, playing") << 0.5 << 2.0 << false;
    QTest::newRow("1.75 to 0.75, playing") << 1.75 << 0.75 << false;
}

void TestSimplePlayer::tempoChangeKeepsTheSoundInStep()
{
    // The tone starts at 1 s of narration. The speed changes at 0.6 s, with frames stretched at the
    // old speed already in the buffers: when the onset is heard, position must still read 1000 ms.
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(bool, whilePaused);
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    Recorder rec;
    rec.attach(device);
    SimplePlayer player(m_tone, &device);
    player.setTempo(from);
    player.play();
    const qint64 before = qRound64(600 / from * 44.1);
    device.advance(before);
    const double positionBefore = player.position();
    rec.newChannel(); // what is handed over from the change on
    if (whilePaused)
        player.pause();
    player.setTempo(to);
    QCOMPARE(player.position(), positionBefore);
    // Handed over but unheard frames are heard only if the output did not restart.
    const bool restarted = player.filter()->delivered() == before + qint64(rec.channels[1].size() / 2);
    if (whilePaused) {
        device.advance(10000);
        QCOMPARE(player.position(), positionBefore);
        player.play();
    }
    device.advance(qint64(1.0 / to * 44100));
    std::vector<float> heard(rec.channels[0].begin(),
                             restarted ? rec.channels[0].begin() + before * 2 : rec.channels[0].end());
    heard.insert(heard.end(), rec.channels[1].begin(), rec.channels[1].end());
    const qint64 onset = firstLoud(heard);
    QVERIFY(onset > before);
    // The index of a heard frame is the output position at which it is heard.
    const double positionAtOnset = positionBefore + (onset - before) / 44.1 * to;
    QVERIFY2(std::fabs(positionAtOnset - 1000) < 40, qPrintable(QString::number(positionAtOnset)));
}

void TestSimplePlayer::emptyNarrationCompletesAtOnce()
{
    struct Empty : NarrationSource
    {
        qint64 length() const override { return 0; }
        int read(qint64, float *, int) override { return 0; }
    };
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    SimplePlayer player(std::make_shared<Empty>(), &device);
    QSignalSpy complete(&player, &SimplePlayer::complete);
    player.play();
    device.advance(1);
    QCOMPARE(complete.size(), 1);
    QVERIFY(!player.playing());
    QCOMPARE(player.position(), 0.0);
    player.setPosition(0);
    player.play();
    device.advance(1);
    QCOMPARE(complete.size(), 2);
}

QTEST_GUILESS_MAIN(TestSimplePlayer)
#include "tst_simpleplayer.moc"
