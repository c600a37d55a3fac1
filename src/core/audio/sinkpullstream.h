#pragma once

#include "audiooutput.h"

#include <QIODevice>
#include <vector>

// The QIODevice a QAudioSink pulls from: answers the sink's reads of any size from blocks of
// BlockFrames frames asked of the request, and counts the frames handed over.
class SinkPullStream : public QIODevice
{
    Q_OBJECT
public:
    explicit SinkPullStream(AudioOutput::Request request, QObject *parent = nullptr);

    qint64 pulledFrames() const { return m_pulled; }
    bool ended() const { return m_ended; } // the last (short) block has been asked for
    bool drained() const { return m_ended && m_pending == m_pendingFrames; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxlen) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    AudioOutput::Request m_request;
    std::vector<float> m_block;
    int m_pendingFrames = 0; // frames in m_block
    int m_pending = 0;       // frames of m_block already read
    qint64 m_pulled = 0;
    bool m_ended = false;
};
