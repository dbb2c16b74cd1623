/*
 * One pass of the meter thread serves every bound pipeline's shared-memory slot and hands any new
 * record to its updater. Every updater is then ticked with the time since the previous pass.
 */
#include "Shm_Worker.h"

Shm_Worker::Shm_Worker (const juce::qv::dsp_meter::MClock& clockToUse)
    : MPassThread ("Qv Meter Mother Thread", clockToUse)
{
}

Shm_Worker::~Shm_Worker() { stopPasses (stopTimeoutMs); }

Shm_Worker::Pass Shm_Worker::serve (const std::vector<Shm_Pipeline*>& list, double lastPassTime)
{
    for (auto* pipeline : list)
    {
        const auto slot = pipeline->getBoundSlot();
        if (slot == -1)
            continue;

        auto& record = pipeline->getRecordBuffer();
        const auto served = pipeline->getReader().serveBinding (slot, pipeline->getMeterTypeBit(), record);

        // Other serve results skip update, and the updater is still ticked below.
        if (served == juce::QvSharedMemoryReader::ServeResult::newRecord)
            pipeline->getUpdater().update (record);
    }

    // the pass's own time, so the next elapsed includes the wait
    const auto now = getClock().now();
    const auto elapsed = now - lastPassTime;

    for (auto* pipeline : list)
        pipeline->getUpdater().tick (elapsed);

    return { now, passIntervalMs, false };
}
