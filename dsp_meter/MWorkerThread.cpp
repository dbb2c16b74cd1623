#include "MWorkerThread.h"

namespace juce::qv::dsp_meter
{
template <int NumChannels>
MWorkerThread<NumChannels>::MWorkerThread (const MClock& clockToUse)
    : MPassThread<MWorkerPipeline<NumChannels>> ("Qv Meter Worker", clockToUse)
{
    lastActivity.store (clockToUse.now());
}

template <int NumChannels>
MWorkerThread<NumChannels>::~MWorkerThread()
{
    this->stopPasses (stopTimeoutMs);
    clearPipelines();
}

template <int NumChannels>
void MWorkerThread<NumChannels>::wakeUp() noexcept
{
    lastActivity.store (this->getClock().now());
    this->wake();
}

template <int NumChannels>
void MWorkerThread<NumChannels>::dataArrived (const AudioCapture& capture) noexcept
{
    // An idle worker wakes for any audio: the 20 ms cadence comes back at once.
    if (this->isWaitingIdle())
    {
        wakeUp();
        return;
    }

    // Otherwise a whole hop wakes it, once per pass: a shorter block gives a pass nothing to
    // compute; a pipeline with a longer hop than another's rides on the passes the shortest
    // hop brings; the captures completing their hops in one host block share the wake-up; and
    // a hop completed soon after a pass began waits for the next, at most the active wait away.
    if (capture.isWholeHopWaiting()
        && hopWakes (capture.getWakeThreshold(),
                     shortestHop.load (std::memory_order_relaxed),
                     this->getClock().now() - lastPassStart.load (std::memory_order_relaxed))
        && ! wakePending.exchange (true))
        wakeUp();
}

template <int NumChannels>
bool MWorkerThread<NumChannels>::hopWakes (int hop, int shortest, double sincePassStartSeconds) noexcept
{
    return (shortest <= 0 || hop <= shortest) && sincePassStartSeconds >= minWakeIntervalSeconds;
}

template <int NumChannels>
void MWorkerThread<NumChannels>::onAdded (Pipeline& p)
{
    p.getDataArrivedCallback().set (this);
    p.attached.store (1);
}

template <int NumChannels>
void MWorkerThread<NumChannels>::onRemoved (Pipeline& p)
{
    p.getDataArrivedCallback().clear();
    p.attached.store (0);
}

template <int NumChannels>
typename MWorkerThread<NumChannels>::Pass
    MWorkerThread<NumChannels>::serve (const std::vector<Pipeline*>& pipelines, double lastPassTime)
{
    lastPassStart.store (this->getClock().now(), std::memory_order_relaxed);
    wakePending.store (false);

    int shortest = 0;
    for (auto* p : pipelines)
    {
        p->beginPass();
        const int hop = p->getHop();
        if (hop > 0 && (shortest == 0 || hop < shortest))
            shortest = hop;
    }
    shortestHop.store (shortest, std::memory_order_relaxed);

    for (auto* p : pipelines)
    {
        const int maxHops = p->getMaxHopsPerPass();
        for (int hops = 0; hops < maxHops && p->pullFrame(); ++hops)
            p->process();
    }

    const double t = this->getClock().now();
    for (auto* p : pipelines)
        p->publish (t - lastPassTime);

    const bool quiet = t - lastActivity.load() >= idleAfterSeconds;
    return { t, quiet ? idleWaitMs : activeWaitMs, quiet };
}

template class MWorkerThread<2>;
} // namespace juce::qv::dsp_meter
