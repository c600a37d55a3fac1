/*
 * Drives all attached outputs from one clock. An output attaches itself when it starts, which in
 * Timer pacing also starts the timer; each tick turns elapsed time into frames and passes them to
 * advance(). With Manual pacing the timer stays off and only calls to advance() move playback.
 */
#include "virtualaudiodevice.h"

#include "virtualaudiooutput.h"

VirtualAudioDevice::VirtualAudioDevice(Pacing pacing, QObject *parent)
    : AudioDevice(parent)
    , m_pacing(pacing)
{
    m_timer.setInterval(10);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &VirtualAudioDevice::onTimer);
}

VirtualAudioDevice::~VirtualAudioDevice() = default;

std::unique_ptr<AudioOutput> VirtualAudioDevice::createOutput(AudioOutput::Request request)
{
    return std::make_unique<VirtualAudioOutput>(this, std::move(request));
}

QString VirtualAudioDevice::description() const
{
    return m_pacing == Pacing::Timer ? QStringLiteral("virtual output (timer)")
                                     : QStringLiteral("virtual output (stepped)");
}

void VirtualAudioDevice::advance(qint64 frames)
{
    // A completing output may stop or delete others' owners: walk a copy, skipping the gone.
    const auto outputs = m_outputs;
    for (const auto &output : outputs) {
        if (output && output->isPlaying())
            output->advance(frames);
    }
}

void VirtualAudioDevice::attach(VirtualAudioOutput *output)
{
    if (!m_outputs.contains(output))
        m_outputs.append(output);
    // The clock restarts only from an idle timer; an output joining later must not reset the
    // frames already counted for the others.
    if (m_pacing == Pacing::Timer && !m_timer.isActive()) {
        m_clock.start();
        m_clockFrames = 0;
        m_timer.start();
    }
}

void VirtualAudioDevice::detach(VirtualAudioOutput *output)
{
    // VirtualAudioOutput::stop() clears its playing flag before coming here; entries whose output
    // was destroyed have turned null and are swept out too.
    m_outputs.removeAll(output);
    m_outputs.removeAll(nullptr);
    bool anyPlaying = false;
    for (const auto &o : std::as_const(m_outputs))
        anyPlaying = anyPlaying || (o && o->isPlaying());
    if (!anyPlaying)
        m_timer.stop();
}

void VirtualAudioDevice::onTimer()
{
    // Frames are counted from the clock's start, not per tick, so rounding never adds up: 15 ms is
    // 661.5 frames, 661 are played now and the lost half is made up later.
    const qint64 due = m_clock.nsecsElapsed() * AudioOutput::Rate / 1000000000;
    const qint64 frames = due - m_clockFrames;
    m_clockFrames = due;
    if (frames > 0)
        advance(frames);
}
