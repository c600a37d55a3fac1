#include "audio/mp3source.h"
#include "audio/resampler.h"
#include "audiofixtures.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>

using namespace AudioFixtures;

class TestMp3Source : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exactLength_data();
    void exactLength();
    void seekLandsOnTheSample_data();
    void seekLandsOnTheSample();
    void monoIsDoubled();
    void resamplerKeepsTheWaveform_data();
    void resamplerKeepsTheWaveform();
    void noEncoderDelay();
    void badInputFails_data();
    void badInputFails();
    void truncatedPlaysWhatIsThere();
    void hugeId3TagIsSkipped();
    void garbageAfterAValidStart_data();
    void garbageAfterAValidStart();
};

void TestMp3Source::exactLength_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fileChannels");
    QTest::newRow("22.05 kHz mono") << QStringLiteral("sentence-22k-mono.mp3") << 1;
    QTest::newRow("44.1 kHz stereo") << QStringLiteral("sentence-44k-stereo.mp3") << 2;
    QTest::newRow("tone") << QStringLiteral("tone-44k-stereo.mp3") << 2;
}

void TestMp3Source::exactLength()
{
    QFETCH(QString, name);
    QFETCH(int, fileChannels);
    QString error;
    auto source = Mp3Source::load(bytes(name), &error);
    QVERIFY2(source, qPrintable(error));
    QCOMPARE(source->fileRate(), sourceRate(name));
    QCOMPARE(source->fileChannels(), fileChannels);
    // Gapless: exactly the encoded frames, converted to 44.1 kHz.
    const qint64 expected = sourceFrames(name) * 44100 / sourceRate(name);
    QCOMPARE(source->length(), expected);
    // Reading front to back gives exactly length() frames, then nothing.
    const std::vector<float> all = decodeAll(*source, 4093);
    QCOMPARE(qint64(all.size() / 2), expected);
    float tail[8];
    QCOMPARE(source->read(source->length(), tail, 4), 0);
    QCOMPARE(source->read(source->length() - 3, tail, 4), 3);
}

void TestMp3Source::seekLandsOnTheSample_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<float>("tolerance");
    // MPEG-2 files decode a few rounding steps (1e-8) apart after a decoder seek; a frame out of
    // place would be 1e-2 off.
    QTest::newRow("44.1 kHz (decoder seek)") << QStringLiteral("tone-44k-stereo.mp3") << 0.0f;
    QTest::newRow("22.05 kHz (resampled)") << QStringLiteral("sentence-22k-mono.mp3") << 1e-6f;
}

void TestMp3Source::seekLandsOnTheSample()
{
    QFETCH(QString, name);
    QFETCH(float, tolerance);
    auto source = Mp3Source::load(bytes(name));
    QVERIFY(source);
    const std::vector<float> reference = decodeAll(*source);
    // Frame 0, inside frames, on MP3 frame edges (1152), far back after far forward, the end.
    const qint64 last = source->length() - 1;
    const QList<qint64> positions{5000, 0, 1152, 1151, 123457, 44100 * 3 + 17, 20, last - 2000, 777, last};
    std::vector<float> block(3000 * 2);
    for (qint64 p : positions) {
        const int n = source->read(p, block.data(), 3000);
        QCOMPARE(qint64(n), std::min<qint64>(3000, source->length() - p));
        for (int i = 0; i < n * 2; ++i) {
            if (std::fabs(block[size_t(i)] - reference[size_t(p * 2 + i)]) > tolerance)
                QFAIL(
                    qPrintable(QStringLiteral("frame %1 differs after a seek to %2").arg(p + i / 2).arg(p)));
        }
    }
}

void TestMp3Source::monoIsDoubled()
{
    auto source = Mp3Source::load(bytes(QStringLiteral("sentence-22k-mono.mp3")));
    QVERIFY(source);
    const std::vector<float> all = decodeAll(*source);
    double energy = 0;
    for (size_t i = 0; i < all.size(); i += 2) {
        QCOMPARE(all[i], all[i + 1]);
        energy += all[i] * all[i];
    }
    QVERIFY(energy > 100); // speech, not silence
}

void TestMp3Source::resamplerKeepsTheWaveform_data()
{
    QTest::addColumn<int>("rate");
    for (int rate : {8000, 11025, 16000, 22050, 24000, 32000, 48000})
        QTest::newRow(qPrintable(QString::number(rate))) << rate;
}

void TestMp3Source::resamplerKeepsTheWaveform()
{
    // A 1 kHz sine (left) and 2 kHz sine (right) at the file's rate must come out as the same
    // sines at 44.1 kHz, in phase: a wrong phase step or a shifted window shows at once.
    QFETCH(int, rate);
    Resampler resampler(rate);
    const qint64 sourceFrames = rate; // one second
    std::vector<float> source(size_t(sourceFrames + 64) * 2, 0.0f);
    const qint64 start = resampler.firstSourceFrame(0); // negative: silence before the start
    for (qint64 f = 0; f < sourceFrames; ++f) {
        source[size_t((f - start) * 2)] = float(0.5 * std::sin(2 * M_PI * 1000 * double(f) / rate));
        source[size_t((f - start) * 2 + 1)] = float(0.5 * std::sin(2 * M_PI * 2000 * double(f) / rate));
    }
    QCOMPARE(resampler.outputLength(sourceFrames), qint64(44100));
    const int from = 2000, frames = 30000; // away from the edges
    std::vector<float> out(size_t(frames) * 2);
    QVERIFY(resampler.lastSourceFrame(from + frames - 1) - start < sourceFrames + 64);
    resampler.process(source.data(), start, from, out.data(), frames);
    double worst = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = double(from + i) / 44100;
        worst = std::max(worst, std::fabs(out[2 * size_t(i)] - 0.5 * std::sin(2 * M_PI * 1000 * t)));
        worst = std::max(worst, std::fabs(out[2 * size_t(i) + 1] - 0.5 * std::sin(2 * M_PI * 2000 * t)));
    }
    QVERIFY2(worst < 0.01, qPrintable(QString::number(worst)));
}

void TestMp3Source::noEncoderDelay()
{
    // The tone starts after exactly one second of silence: without gapless decoding the encoder's
    // delay would move it about 1,100 frames later.
    auto source = Mp3Source::load(bytes(QStringLiteral("tone-44k-stereo.mp3")));
    QVERIFY(source);
    const std::vector<float> all = decodeAll(*source);
    qint64 onset = -1;
    for (size_t i = 0; i < all.size(); ++i) {
        if (std::fabs(all[i]) > 0.1f) {
            onset = qint64(i / 2);
            break;
        }
    }
    QVERIFY2(std::abs(onset - 44100) < 64, qPrintable(QString::number(onset)));
}

void TestMp3Source::badInputFails_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray mp3 = bytes(QStringLiteral("sentence-44k-stereo.mp3"));
    QTest::newRow("empty") << bytes(QStringLiteral("empty.mp3"));
    QTest::newRow("text, no MP3") << bytes(QStringLiteral("not-an-mp3.mp3"));
    QTest::newRow("an HTML error page")
        << QByteArray("<html><body>404 Not Found</body></html>\n").repeated(50);
    QTest::newRow("first 200 bytes") << mp3.left(200);
    QTest::newRow("zeros") << QByteArray(100000, '\0');
    QTest::newRow("ID3 tag only") << QByteArray("ID3\x04\x00\x00\x00\x00\x01\x00", 10) +
                                         QByteArray(128, '\0');
}

void TestMp3Source::badInputFails()
{
    QFETCH(QByteArray, data);
    QString error;
    auto source = Mp3Source::load(data, &error);
    QVERIFY(!source);
    QVERIFY(!error.isEmpty());
}

void TestMp3Source::truncatedPlaysWhatIsThere()
{
    // Cut in the middle of a frame: the whole frames before the cut play, and the length agrees
    // with what can be read.
    const QByteArray mp3 = bytes(QStringLiteral("tone-44k-stereo.mp3"));
    auto full = Mp3Source::load(mp3);
    auto cut = Mp3Source::load(mp3.left(mp3.size() * 6 / 10 + 77));
    QVERIFY(full && cut);
    QVERIFY(cut->length() < full->length() * 7 / 10);
    QVERIFY(cut->length() > full->length() / 2);
    const std::vector<float> all = decodeAll(*cut);
    QCOMPARE(qint64(all.size() / 2), cut->length());
    // It is the same narration. Its length tag no longer holds, so the decoder keeps the encoder's
    // delay: the frames may sit up to one delay (1,105 frames) later.
    const std::vector<float> reference = decodeAll(*full);
    const qint64 from = 200000, count = 20000;
    bool found = false;
    for (qint64 shift = 0; shift <= 1105 && !found; ++shift) {
        found = true;
        for (qint64 i = 0; i < count * 2 && found; ++i)
            found = std::fabs(all[size_t((from + shift) * 2 + i)] - reference[size_t(from * 2 + i)]) < 1e-6f;
    }
    QVERIFY(found);
}

void TestMp3Source::hugeId3TagIsSkipped()
{
    // An ID3v2.4 tag of 8 MB (a cover image, say) in front of the narration.
    const int size = 8 * 1024 * 1024;
    QByteArray tag("ID3\x04\x00\x00", 6);
    for (int shift : {21, 14, 7, 0})
        tag.append(char((size >> shift) & 0x7f)); // syncsafe size
    tag.append(QByteArray(size, '\0'));
    const QByteArray mp3 = bytes(QStringLiteral("sentence-44k-stereo.mp3"));
    auto plain = Mp3Source::load(mp3);
    auto tagged = Mp3Source::load(tag + mp3);
    QVERIFY(plain && tagged);
    QCOMPARE(tagged->length(), plain->length());
    QVERIFY(decodeAll(*tagged) == decodeAll(*plain));
}

void TestMp3Source::garbageAfterAValidStart_data()
{
    // A download that went wrong part way: the first part of a narration, then bytes that are no
    // audio. Random bytes hold false frame headers now and then.
    QTest::addColumn<QByteArray>("tail");
    QRandomGenerator random(20261223);
    QByteArray noise(400000, Qt::Uninitialized);
    for (char &c : noise)
        c = char(random.bounded(256));
    QTest::newRow("random bytes") << noise;
    QTest::newRow("an HTML page") << QByteArray("<html><body>502 Bad Gateway</body></html>\n").repeated(4000);
    QTest::newRow("0xFF bytes") << QByteArray(200000, '\xff');
}

void TestMp3Source::garbageAfterAValidStart()
{
    QFETCH(QByteArray, tail);
    const QByteArray mp3 = bytes(QStringLiteral("tone-44k-stereo.mp3"));
    auto full = Mp3Source::load(mp3);
    auto damaged = Mp3Source::load(mp3.left(mp3.size() / 2) + tail);
    QVERIFY(full && damaged);
    QVERIFY(damaged->length() > full->length() / 3);
    // Every frame the length promises can be read, front to back and at any place.
    const std::vector<float> all = decodeAll(*damaged, 4096);
    QCOMPARE(qint64(all.size() / 2), damaged->length());
    std::vector<float> block(size_t(4096) * 2);
    QRandomGenerator random(7);
    for (int i = 0; i < 50; ++i) {
        const qint64 at = random.bounded(damaged->length());
        const int n = damaged->read(at, block.data(), 4096);
        QCOMPARE(qint64(n), std::min<qint64>(4096, damaged->length() - at));
        for (int k = 0; k < n * 2; ++k)
            QVERIFY(std::isfinite(block[size_t(k)]));
    }
    // The valid start decodes as it does in the whole file.
    const std::vector<float> reference = decodeAll(*full, 4096);
    const qint64 from = 100000, count = 20000;
    bool found = false;
    for (qint64 shift = 0; shift <= 1105 && !found; ++shift) {
        found = true;
        for (qint64 k = 0; k < count * 2 && found; ++k)
            found = std::fabs(all[size_t((from + shift) * 2 + k)] - reference[size_t(from * 2 + k)]) < 1e-6f;
    }
    QVERIFY(found);
}

QTEST_GUILESS_MAIN(TestMp3Source)
#include "tst_mp3source.moc"
