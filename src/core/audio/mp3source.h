#pragma once

#include "narrationsource.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

struct mpg123_handle_struct;
class Resampler;

// A narration read by frame position: decodes the MP3 bytes held in memory on demand with libmpg123
// and gives 44,100 Hz stereo float frames, whatever the file's own rate and channels. Decoding is
// gapless and the whole frame index is built when the file is opened, so length() is exact and a
// read at any frame returns the same samples as a decode from the start would. Only the MP3 bytes
// and small decoder buffers are held, never the decoded narration.
class Mp3Source : public NarrationSource
{
public:
    // Opens the bytes of an MP3 file. Returns null when they hold no playable MPEG audio (no MP3,
    // empty, nothing decodable), with the reason in *error.
    static std::shared_ptr<Mp3Source> load(const QByteArray &bytes, QString *error = nullptr);
    ~Mp3Source() override;
    Mp3Source(const Mp3Source &) = delete;
    Mp3Source &operator=(const Mp3Source &) = delete;

    qint64 length() const override { return m_length; } // frames at 44,100 Hz
    qint64 durationMs() const { return m_length * 1000 / Rate; }
    qint64 byteSize() const { return m_bytes.size(); }
    int fileRate() const { return m_fileRate; }
    int fileChannels() const { return m_fileChannels; }

    int read(qint64 frame, float *out, int frames) override;

private:
    explicit Mp3Source(const QByteArray &bytes);
    bool open(QString *error);
    int readDirect(qint64 frame, float *out, int frames);
    int readResampled(qint64 frame, float *out, int frames);
    // Decodes up to `frames` frames at the file's rate into out; fewer only at the end or on damage.
    int decode(float *out, int frames);
    bool seekDecoder(qint64 fileFrame);

    static long readCallback(void *self, void *buffer, size_t count);
    static off_t seekCallback(void *self, off_t offset, int whence);

    QByteArray m_bytes;
    qint64 m_offset = 0; // the decoder's read position in m_bytes
    mpg123_handle_struct *m_handle = nullptr;
    int m_fileRate = 0;
    int m_fileChannels = 0;
    qint64 m_fileLength = 0; // frames at the file's rate
    qint64 m_length = 0;
    qint64 m_decoderFrame = -1; // the file frame the next decode returns; -1 when unknown
    std::unique_ptr<Resampler> m_resampler;
    // Source frames around the read position for the resampler: frames from m_windowStart on.
    std::vector<float> m_window;
    qint64 m_windowStart = 0;
};
