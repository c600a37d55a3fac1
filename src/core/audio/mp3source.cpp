/*
 * Turns an MP3 held in memory into 44,100 Hz stereo float frames at any position asked for. load()
 * opens the bytes through two callbacks that act as a file, scans them for the exact length, and
 * leaves the decoder at frame 0. A read then decodes straight into the caller's buffer, or, at
 * other file rates, into a sliding window that the resampler works from. Both paths share one
 * decoder, whose place is tracked in m_decoderFrame: a read that continues the last one needs no
 * seek, and -1 forces one. Reads change this shared state, so two must not run at once.
 */
#include "mp3source.h"

#include "config/logger.h"
#include "resampler.h"

#include <algorithm>
#include <cstring>
#include <mpg123.h>

namespace {
QString mpgError(mpg123_handle *handle, int code)
{
    // Reaching the end counts as an error only while opening: the data ran out before a frame
    // turned up.
    if (code == MPG123_DONE)
        return QStringLiteral("no MPEG audio frames");
    // MPG123_ERR is a general code whose detail is kept in the handle; the other codes explain
    // themselves.
    return QString::fromUtf8(handle && code == MPG123_ERR ? mpg123_strerror(handle)
                                                          : mpg123_plain_strerror(code));
}
} // namespace

std::shared_ptr<Mp3Source> Mp3Source::load(const QByteArray &bytes, QString *error)
{
    // The constructor is private, so make_shared cannot be used. If open() fails, the destructor
    // frees whatever it had set up.
    std::shared_ptr<Mp3Source> source(new Mp3Source(bytes));
    QString reason;
    if (!source->open(&reason)) {
        Logger::log("Mp3Source", "load failed", reason);
        if (error)
            *error = reason;
        return {};
    }
    return source;
}

Mp3Source::Mp3Source(const QByteArray &bytes)
    : m_bytes(bytes)
{}

Mp3Source::~Mp3Source()
{
    if (m_handle) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
    }
}

long Mp3Source::readCallback(void *self, void *buffer, size_t count)
{
    auto *s = static_cast<Mp3Source *>(self);
    // The last read is cut to what remains: with 10,000 bytes and the offset at 9,000, a request
    // for 4,096 gets 1,000. The next gets 0, which mpg123 takes as the end of the file.
    const qint64 n = std::min<qint64>(qint64(count), s->m_bytes.size() - s->m_offset);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, s->m_bytes.constData() + s->m_offset, size_t(n));
    s->m_offset += n;
    return long(n);
}

off_t Mp3Source::seekCallback(void *self, off_t offset, int whence)
{
    auto *s = static_cast<Mp3Source *>(self);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = s->m_offset;
    else if (whence == SEEK_END)
        base = s->m_bytes.size();
    else if (whence != SEEK_SET)
        return -1;
    // The end itself is a valid target, as in a real file. A refused seek leaves the offset where
    // it was.
    const qint64 target = base + qint64(offset);
    if (target < 0 || target > s->m_bytes.size())
        return -1;
    s->m_offset = target;
    return off_t(target);
}

bool Mp3Source::open(QString *error)
{
    if (m_bytes.isEmpty()) {
        *error = QStringLiteral("empty file");
        return false;
    }
    int code = MPG123_OK;
    m_handle = mpg123_new(nullptr, &code);
    if (!m_handle) {
        *error = mpgError(nullptr, code);
        return false;
    }
    // Quiet, gapless, ID3v2 skipped rather than parsed (a large cover image costs nothing), and a
    // frame index that grows to hold every frame so that seeks are exact.
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_SKIP_ID3V2, 0);
    mpg123_param(m_handle, MPG123_INDEX_SIZE, -1000, 0);
    // With every format cleared, only stereo float can come out, at whichever rate the file has.
    // The frame arithmetic in decode() relies on this.
    mpg123_format_none(m_handle);
    const long *rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(m_handle, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32); // mono is doubled

    // The callbacks must be in place before the handle is opened. mpg123 keeps `this` to pass to
    // them, so the object must stay at one address, which the deleted copy operations help to
    // ensure.
    if ((code = mpg123_replace_reader_handle(m_handle, &Mp3Source::readCallback, &Mp3Source::seekCallback,
                                             nullptr)) != MPG123_OK ||
        (code = mpg123_open_handle(m_handle, this)) != MPG123_OK) {
        *error = mpgError(m_handle, code);
        return false;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if ((code = mpg123_getformat(m_handle, &rate, &channels, &encoding)) != MPG123_OK) {
        *error = mpgError(m_handle, code);
        return false;
    }
    mpg123_frameinfo info{};
    mpg123_info(m_handle, &info);
    m_fileRate = int(rate);
    // The channel count from mpg123_getformat is that of the output, 2 even for a mono file, so
    // the file's own count comes from the frame header.
    m_fileChannels = info.mode == MPG123_M_MONO ? 1 : 2;
    // Walks through the whole file, so that the length below is counted rather than estimated.
    if ((code = mpg123_scan(m_handle)) != MPG123_OK) {
        *error = mpgError(m_handle, code);
        return false;
    }
    m_fileLength = mpg123_length(m_handle);
    if (m_fileLength <= 0 || channels != 2 || encoding != MPG123_ENC_FLOAT_32) {
        *error = QStringLiteral("no decodable audio");
        return false;
    }
    if (m_fileRate != Rate) {
        m_resampler = std::make_unique<Resampler>(m_fileRate, Rate);
        // At 22,050 Hz, 1,000 file frames become 2,000 output frames.
        m_length = m_resampler->outputLength(m_fileLength);
    } else {
        m_length = m_fileLength;
    }
    // Gives m_decoderFrame its first known value, so that a read from the start needs no further
    // seek.
    if (!seekDecoder(0)) {
        *error = mpgError(m_handle, MPG123_ERR);
        return false;
    }
    return true;
}

bool Mp3Source::seekDecoder(qint64 fileFrame)
{
    const off_t at = mpg123_seek(m_handle, off_t(fileFrame), SEEK_SET);
    // mpg123_seek returns the place it reached or a negative error. Anything but the requested
    // frame counts as unknown, and decode() then yields nothing until a seek succeeds.
    m_decoderFrame = at == fileFrame ? fileFrame : -1;
    return m_decoderFrame == fileFrame;
}

int Mp3Source::decode(float *out, int frames)
{
    int got = 0;
    // One call may give fewer frames than asked, or just announce a new format, so the loop goes
    // on until the request is met, the file ends or an error stops it.
    while (got < frames && m_decoderFrame >= 0 && m_decoderFrame < m_fileLength) {
        size_t done = 0;
        const int code =
            mpg123_read(m_handle, out + 2 * got, size_t(frames - got) * 2 * sizeof(float), &done);
        // A stereo float frame takes 8 bytes: 32,768 bytes are 4,096 frames.
        const int n = int(done / (2 * sizeof(float)));
        got += n;
        m_decoderFrame += n;
        if (code == MPG123_DONE)
            break;
        // An error that still brought frames does not end the loop; those frames are kept and
        // decoding is tried again.
        if (code != MPG123_OK && code != MPG123_NEW_FORMAT && n == 0) {
            Logger::log("Mp3Source", "decode error", mpgError(m_handle, code));
            m_decoderFrame = -1; // position unknown: the next read seeks
            break;
        }
    }
    return got;
}

int Mp3Source::read(qint64 frame, float *out, int frames)
{
    if (!m_handle || frame < 0 || frame >= m_length || frames <= 0)
        return 0;
    // With a length of 100,000, a read of 4,096 at frame 98,000 is cut to 2,000. This is the one
    // place where a valid read becomes shorter, so both paths below return the full count they are
    // given.
    frames = int(std::min<qint64>(frames, m_length - frame));
    return m_resampler ? readResampled(frame, out, frames) : readDirect(frame, out, frames);
}

int Mp3Source::readDirect(qint64 frame, float *out, int frames)
{
    // If the seek fails, decode() returns 0 and the whole block becomes silence.
    if (m_decoderFrame != frame)
        seekDecoder(frame);
    const int got = decode(out, frames);
    // A damaged stretch decodes as silence, so the time line stays as long as the index says.
    std::fill(out + 2 * got, out + 2 * frames, 0.0f);
    if (got < frames)
        m_decoderFrame = -1;
    return frames;
}

int Mp3Source::readResampled(qint64 frame, float *out, int frames)
{
    // At 22,050 Hz, a read of 8,192 frames at 0 needs source frames -15 to 4,111. The next one, at
    // 8,192, starts at 4,081, so the 31 frames from there to 4,111 are used again.
    const qint64 first = m_resampler->firstSourceFrame(frame);
    const qint64 last = m_resampler->lastSourceFrame(frame + frames - 1);
    const qint64 windowEnd = m_windowStart + qint64(m_window.size() / 2);
    // The decoder must stand just where the window ends, or new frames would be joined on at the
    // wrong time. Once the window reaches the end of the file, nothing is left to decode and its
    // place no longer matters.
    const bool decoderReady = windowEnd >= m_fileLength || m_decoderFrame == windowEnd;
    if (first < m_windowStart || first > windowEnd || !decoderReady) {
        // Not a continuation of the last read: start the window afresh at `first`.
        m_window.clear();
        m_windowStart = first;
        if (first < 0)
            m_window.assign(size_t(-first) * 2, 0.0f); // before the start: silence
        seekDecoder(std::max<qint64>(first, 0));
    } else if (first > m_windowStart) {
        // Drops the frames before `first` and keeps the overlap, which the decoder has already
        // passed.
        m_window.erase(m_window.begin(), m_window.begin() + (first - m_windowStart) * 2);
        m_windowStart = first;
    }
    // The first frame still missing. After a fresh start this is also where the decoder was sent,
    // frame 0 when `first` is negative.
    const qint64 from = m_windowStart + qint64(m_window.size() / 2);
    if (last >= from) {
        const size_t old = m_window.size();
        m_window.resize(old + size_t(last + 1 - from) * 2, 0.0f);
        // Frames past the end, and any the decoder cannot give, stay silent.
        const qint64 want = std::min(last + 1, m_fileLength) - from;
        // A short decode leaves the place unknown, so that a later read that needs more of the
        // file starts the window afresh with a seek.
        if (want > 0 && decode(m_window.data() + old, int(want)) < want)
            m_decoderFrame = -1;
    }
    m_resampler->process(m_window.data(), m_windowStart, frame, out, frames);
    return frames;
}
