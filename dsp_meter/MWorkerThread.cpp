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
void MWorkerThread<NumChannels>::dataArrived (bool wholeHopWaiting) noexcept
{
    // A block shorter than a hop gives no pass anything to compute, unless the worker is
    // idle: then the first audio brings the 20 ms cadence back at once.
    if (wholeHopWaiting || this->isWaitingIdle())
        wakeUp();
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
    for (auto* p : pipelines)
        p->beginPass();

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
