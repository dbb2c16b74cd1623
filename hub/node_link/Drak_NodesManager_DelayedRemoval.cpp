// Removal of a meter slot's pipeline from the reader thread's list 300 ms after the binding asked
// for it, so an unbind followed at once by a new binding does not starve the meter in between.

#include "Drak_NodesManager.h"

#include <algorithm>

Drak_NodesManager::DelayedPipelineRemover::DelayedPipelineRemover (Drak_NodesManager& managerToUse,
                                                                   int paramIdToUse,
                                                                   bool keepBindingToUse,
                                                                   bool keepRequestToUse,
                                                                   int delay,
                                                                   std::uint64_t serialToUse)
    : manager (managerToUse)
    , paramId (paramIdToUse)
    , delayMs (delay)
    , keepBinding (keepBindingToUse)
    , keepRequest (keepRequestToUse)
    , serial (serialToUse)
{
    if (const auto* pipeline = manager.getPipeline (paramId))
    {
        nodeId = pipeline->getBoundNodeId();
        slot = pipeline->getBoundSlot();
    }

    asyncDestructor = [weakManager = juce::WeakReference<Drak_NodesManager> (&manager), s = serial]
    {
        if (auto* registry = weakManager.get())
            registry->finishRemoval (s);
    };
}

void Drak_NodesManager::DelayedPipelineRemover::timerCallback()
{
    stopTimer();
    fired = true;

    if (auto* pipeline = manager.getPipeline (paramId))
    {
        // a pipeline bound or listed again stays where its new binding put it
        if (! superseded)
            manager.worker.removePipeline (pipeline);

        if (! keepRequest)
            manager.releaseRequestIfUnused (nodeId, slot, superseded || keepBinding ? nullptr : pipeline);

        if (! keepBinding && ! superseded)
            pipeline->clearBinding();
    }

    juce::MessageManager::callAsync (asyncDestructor);
}

//==============================================================================
void Drak_NodesManager::scheduleDelayedPipelineRemoval (int paramId, bool keepBinding, bool keepRequest)
{
    if (paramId == -1 || removers.count (paramId) != 0)
        return;

    auto remover = std::make_unique<DelayedPipelineRemover> (*this,
                                                             paramId,
                                                             keepBinding,
                                                             keepRequest,
                                                             removalDelayMs,
                                                             nextRemoverSerial++);
    remover->startTimer (juce::jmax (1, remover->getDelayMs()));
    removers[paramId] = std::move (remover);
}

void Drak_NodesManager::supersedePendingRemoval (int paramId, bool bindingChanged)
{
    const auto* pipeline = getPipeline (paramId);
    if (pipeline == nullptr)
        return;

    // the loudness slots of a screen share a pipeline: a removal asked for by either is meant
    for (auto it = removers.begin(); it != removers.end();)
    {
        if (getPipeline (it->first) != pipeline || (! bindingChanged && ! it->second->keepsBinding()))
        {
            ++it;
            continue;
        }

        auto remover = std::move (it->second);
        it = removers.erase (it);

        // one that fired has done its work, one that keeps the request has nothing left to do
        if (! remover->hasFired() && ! remover->keepsRequest())
        {
            remover->supersede();
            supersededRemovers.push_back (std::move (remover));
        }
    }
}

bool Drak_NodesManager::hasPendingRemoval (int paramId) const { return removers.count (paramId) != 0; }

void Drak_NodesManager::finishRemoval (std::uint64_t serial)
{
    for (auto it = removers.begin(); it != removers.end(); ++it)
    {
        if (it->second->getSerial() == serial)
        {
            removers.erase (it);
            return;
        }
    }

    supersededRemovers.erase (std::remove_if (supersededRemovers.begin(),
                                              supersededRemovers.end(),
                                              [serial] (const auto& r) { return r->getSerial() == serial; }),
                              supersededRemovers.end());
}

void Drak_NodesManager::releaseRequestIfUnused (juce::uint32 nodeId, int slot, const Shm_Pipeline* leaving)
{
    if (nodeId == 0)
        return;

    // a binding made since the removal was asked for may read the same node again
    if (slot != -1)
        for (const auto* pipeline : slotPipelines)
            if (pipeline != leaving && pipeline->getBoundSlot() == slot)
                return;

    const SegmentReadHold hold (*this);
    reader.releaseNodeRequest (nodeId);
}
