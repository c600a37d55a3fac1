#include "sinkaudiooutput.h"

#include "config/logger.h"
#include "sinkaudiodevice.h"
#include "sinkpullstream.h"

#include <QAudioSink>
#include <QMediaDevices>
#include <utility>
#include <vector>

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
    // This class's own stop: a subclass is already gone here.
    SinkAudioOutput::stop();
}

void SinkAudioOutput::start()
{
    if (isPlaying())
        return;
    m_completed = false;
    m_lost = false;
    m_reportedUs = -1;
    m_lastPosition = 0;
    m_stream = new SinkPullStream([this](float *out, int frames) { return request(out, frames); }, this);
    m_stream->open(QIODevice::ReadOnly);
    const QAudioDevice device = playableDevice();
    if (device.isNull()) {
        loseDevice();
        return;
    }
    m_sink = new QAudioSink(device, floatStereo(), this);
    connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError)
            loseDevice();
        else if (state == QAudio::IdleState || state == QAudio::StoppedState)
            checkEnd();
    });
    m_sink->start(m_stream);
    m_endTimer.start();
    if (m_sink && m_sink->state() == QAudio::StoppedState) // it could not start
        loseDevice();
}

void SinkAudioOutput::stop()
{
    m_endTimer.stop();
    m_lost = false;
    // Stopping may happen inside the sink's own signal: let the objects go when it has returned.
    if (QAudioSink *sink = std::exchange(m_sink, nullptr)) {
        sink->disconnect(this);
        sink->stop();
        sink->deleteLater();
    }
    if (SinkPullStream *stream = std::exchange(m_stream, nullptr))
        stream->deleteLater();
}

QAudioDevice SinkAudioOutput::playableDevice() const
{
    // A sink opened on a device that has gone may wait for it for ever: never open one.
    for (const QAudioDevice &device : QMediaDevices::audioOutputs()) {
        if (device.id() == m_device.id())
            return m_device;
    }
    const QAudioDevice fallback = QMediaDevices::defaultAudioOutput();
    return SinkAudioDevice::supports(fallback) ? fallback : QAudioDevice();
}

void SinkAudioOutput::loseDevice()
{
    if (!m_stream || m_lost)
        return;
    Logger::log(this, "device lost, playing on the wall clock", m_sink ? int(m_sink->error()) : -1);
    m_lostAt = m_sink ? position() : 0;
    m_lost = true;
    m_sinceLost.start();
    if (QAudioSink *sink = std::exchange(m_sink, nullptr)) {
        sink->disconnect(this);
        sink->stop();
        sink->deleteLater();
    }
    m_endTimer.start();
    pullSilently();
}

void SinkAudioOutput::pullSilently()
{
    // Stay a little ahead of the clock, as a device's buffer would.
    std::vector<char> scratch(size_t(BlockFrames) * Channels * sizeof(float));
    while (m_stream && !m_stream->drained() && m_stream->pulledFrames() < position() + 2 * BlockFrames) {
        if (m_stream->read(scratch.data(), qint64(scratch.size())) <= 0)
            break;
    }
}

qint64 SinkAudioOutput::pulledFrames() const
{
    return m_stream ? m_stream->pulledFrames() : 0;
}

qint64 SinkAudioOutput::position() const
{
    if (m_lost) {
        const qint64 frames = m_lostAt + m_sinceLost.nsecsElapsed() * Rate / 1000000000;
        m_lastPosition = std::max(m_lastPosition, std::min(frames, m_stream->pulledFrames()));
        return m_lastPosition;
    }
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
    if (m_lost) {
        pullSilently();
        if (m_completed || !m_stream->drained() || position() < m_stream->pulledFrames())
            return;
        m_completed = true;
        m_endTimer.stop();
        Q_EMIT complete();
        return;
    }
    if (!m_sink || m_completed)
        return;
    const QAudio::State state = m_sink->state();
    if (m_stream->drained()) {
        const bool idle = state == QAudio::IdleState || state == QAudio::StoppedState;
        if (idle || m_sink->processedUSecs() * Rate / 1000000 >= m_stream->pulledFrames()) {
            // Everything pulled has been played.
            m_lastPosition = m_stream->pulledFrames();
            m_completed = true;
            m_endTimer.stop();
            Q_EMIT complete();
            return;
        }
    }
    // Playing, yet no progress reported for long: the device is gone without saying so.
    position();
    if ((state == QAudio::ActiveState || state == QAudio::IdleState) && m_sinceReport.isValid() &&
        m_sinceReport.nsecsElapsed() / 1000 > StallUs)
        loseDevice();
}
