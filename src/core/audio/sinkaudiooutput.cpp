#include "sinkaudiooutput.h"

#include "config/logger.h"
#include "sinkpullstream.h"

#include <QAudioSink>

namespace {
// How far the position may run on the wall clock past the device's last report: about the
// interval between PulseAudio's reports, about one block.
constexpr qint64 MaxExtrapolationUs = 100000;

QAudioFormat floatStereo()
{
    QAudioFormat format;
    format.setSampleRate(AudioOutput::Rate);
    format.setChannelCount(AudioOutput::Channels);
    format.setSampleFormat(QAudioFormat::Float);
    return format;
}
} // namespace

SinkAudioOutput::SinkAudioOutput(const QAudioDevice &device, Request request, QObject *parent)
    : AudioOutput(std::move(request), parent)
    , m_device(device)
{
    m_endTimer.setInterval(10);
    connect(&m_endTimer, &QTimer::timeout, this, &SinkAudioOutput::checkEnd);
}

SinkAudioOutput::~SinkAudioOutput()
{
    stop();
}

void SinkAudioOutput::start()
{
    if (m_sink)
        return;
    m_completed = false;
    m_reportedUs = -1;
    m_lastPosition = 0;
    m_stream = new SinkPullStream([this](float *out, int frames) { return request(out, frames); }, this);
    m_stream->open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(m_device, floatStereo(), this);
    connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState)
            checkEnd();
    });
    m_sink->start(m_stream);
    if (m_sink->error() != QAudio::NoError)
        Logger::log(this, "sink error", int(m_sink->error()));
    m_endTimer.start();
}

void SinkAudioOutput::stop()
{
    m_endTimer.stop();
    if (!m_sink)
        return;
    // Stopping may happen inside the sink's own signal: let the objects go when it has returned.
    QAudioSink *sink = m_sink;
    SinkPullStream *stream = m_stream;
    m_sink = nullptr;
    m_stream = nullptr;
    sink->disconnect(this);
    sink->stop();
    sink->deleteLater();
    stream->deleteLater();
}

qint64 SinkAudioOutput::pulledFrames() const
{
    return m_stream ? m_stream->pulledFrames() : 0;
}

qint64 SinkAudioOutput::position() const
{
    if (!m_sink)
        return 0;
    const qint64 reported = m_sink->processedUSecs();
    if (reported != m_reportedUs) {
        m_reportedUs = reported;
        m_sinceReport.start();
    }
    qint64 us = reported;
    if (m_sink->state() == QAudio::ActiveState && m_sinceReport.isValid())
        us += std::min<qint64>(m_sinceReport.nsecsElapsed() / 1000, MaxExtrapolationUs);
    const qint64 frames = std::min(us * Rate / 1000000, m_stream->pulledFrames());
    m_lastPosition = std::max(m_lastPosition, frames);
    return m_lastPosition;
}

void SinkAudioOutput::checkEnd()
{
    if (!m_sink || m_completed || !m_stream->drained())
        return;
    const bool idle = m_sink->state() == QAudio::IdleState || m_sink->state() == QAudio::StoppedState;
    if (!idle && m_sink->processedUSecs() * Rate / 1000000 < m_stream->pulledFrames())
        return;
    // Everything pulled has been played.
    m_lastPosition = m_stream->pulledFrames();
    m_completed = true;
    m_endTimer.stop();
    Q_EMIT complete();
}
