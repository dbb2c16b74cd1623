#include "Shm_Worker.h"

#include <algorithm>

Shm_Worker::Shm_Worker (const juce::qv::dsp_meter::MClock& clockToUse)
    : juce::Thread ("Qv Meter Mother Thread"), clock (clockToUse)
{
}

Shm_Worker::~Shm_Worker() { stopThread (2000); }

void Shm_Worker::addPipeline (Shm_Pipeline* pipeline)
{
    if (pipeline == nullptr || pipeline->getBoundSlot() == -1)
        return;

    {
        std::unique_lock list (listLock);
        if (std::find (pipelines.begin(), pipelines.end(), pipeline) != pipelines.end())
            return;

        pipelines.push_back (pipeline);
    }

    if (enabled.load())
        wake();
}

void Shm_Worker::removePipeline (Shm_Pipeline* pipeline)
{
    std::unique_lock list (listLock);
    pipelines.erase (std::remove (pipelines.begin(), pipelines.end(), pipeline), pipelines.end());
}

void Shm_Worker::clearPipelines()
{
    std::unique_lock list (listLock);
    pipelines.clear();
}

int Shm_Worker::getNumPipelines() const
{
    std::shared_lock list (listLock);
    return (int) pipelines.size();
}

std::vector<Shm_Pipeline*> Shm_Worker::getPipelines() const
{
    std::shared_lock list (listLock);
    return pipelines;
}

void Shm_Worker::setEnabled (bool shouldBeEnabled)
{
    enabled.store (shouldBeEnabled);

    if (shouldBeEnabled)
    {
        wake();
    }
    else
    {
        // a pass that already began finishes before the caller touches the updaters
        const std::lock_guard pass (passLock);
    }
}

void Shm_Worker::wake()
{
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::normal);
    else
        notify();
}

void Shm_Worker::run()
{
    double last = clock.now() - 0.01;
    std::vector<Shm_Pipeline*> copy;
    copy.reserve (32);

    while (! threadShouldExit())
    {
        {
            std::shared_lock list (listLock);
            copy.assign (pipelines.begin(), pipelines.end());
        }

        if (copy.empty() || ! enabled.load())
        {
            idle = true;
            wait (-1);
            idle = false;
            last = clock.now() - 0.01;
            continue;
        }

        {
            const std::lock_guard pass (passLock);
            if (! enabled.load())
                continue;

            runPass (copy, last);
        }

        // `last` is the pass's own time, so the next elapsed includes this wait
        wait (10);
    }
}

void Shm_Worker::runPass (const std::vector<Shm_Pipeline*>& list, double& last)
{
    for (auto* pipeline : list)
    {
        const auto slot = pipeline->getBoundSlot();
        if (slot == -1)
            continue;

        auto& record = pipeline->getRecordBuffer();
        const auto served = pipeline->getReader().serveBinding (slot, pipeline->getMeterTypeBit(), record);

        if (served == juce::QvSharedMemoryReader::ServeResult::newRecord)
            pipeline->getUpdater().update (record);
    }

    const auto now = clock.now();
    const auto elapsed = now - last;

    for (auto* pipeline : list)
        pipeline->getUpdater().tick (elapsed);

    last = now;
    passCount.fetch_add (1);
}
