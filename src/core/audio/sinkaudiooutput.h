#pragma once

#include "audiooutput.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class QAudioSink;
class SinkPullStream;

// An output stream on a QAudioSink in pull mode: 44,100 Hz stereo float. Its position is what the
// device reports as played, which lags what has been pulled by the sink's and the server's
// buffers; between the device's coarse reports it moves on with the wall clock, never beyond what
// was pulled and never backwards.
//
// The narration is the lesson's clock, so losing the device must not stop it: when the sink fails
// (it stops with an error, or cannot start) or stalls (no progress reported for StallUs while it
// should be playing), the channel carries on silently on the wall clock from what was heard,
// pulling its blocks as a device would, and completes at the end as usual. The next start() tries
// the device again; if it has gone, the system's default output; if there is none, the wall clock.
class SinkAudioOutput : public AudioOutput
{
    Q_OBJECT
public:
    SinkAudioOutput(const QAudioDevice &device, Request request, QObject *parent = nullptr);
    ~SinkAudioOutput() override;

    void start() override;
    void stop() override;
    bool isPlaying() const override { return m_sink != nullptr || m_lost; }
    qint64 position() const override;

    qint64 pulledFrames() const;               // handed to the sink on the current channel
    bool deviceLost() const { return m_lost; } // playing on the wall clock, without the device

    static constexpr qint64 StallUs = 2000000;

private:
    void checkEnd();
    QAudioDevice playableDevice() const; // the device, else the default output, else none
    void loseDevice();
    void pullSilently();

    QAudioDevice m_device;
    QAudioSink *m_sink = nullptr;
    SinkPullStream *m_stream = nullptr;
    QTimer m_endTimer;
    bool m_completed = false;
    // Last position the device reported, and when it changed.
    mutable qint64 m_reportedUs = -1;
    mutable QElapsedTimer m_sinceReport;
    mutable qint64 m_lastPosition = 0;
    // Without the device: the position heard when it went, and the wall clock since.
    bool m_lost = false;
    qint64 m_lostAt = 0;
    QElapsedTimer m_sinceLost;
};
