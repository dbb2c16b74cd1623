// Saved binding recall and link refresh: a saved binding names its node by id, and that node may
// not hold a slot yet, so the meter slot is bound only once the node is found (tried at once, then
// every second, 11 more times), and emptied when it never is.

#include "Drak_NodesManager.h"

#include "MeterTypeMasks.h"

namespace
{
namespace node_link = juce::qv::node_link;
} // namespace

Drak_NodesManager::SavedNodeConnectionRecaller::SavedNodeConnectionRecaller (Drak_NodesManager& registry,
                                                                             int paramId,
                                                                             const juce::NodeEntry& entry)
    : checkFunction ([&registry, paramId] (juce::NodeEntry& e)
                     { return registry.checkSavedNode (paramId, e); })
    , applyFunction (
          [weakRegistry = juce::WeakReference<Drak_NodesManager> (&registry), paramId] (bool found,
                                                                                        juce::NodeEntry& e)
          {
              if (auto* r = weakRegistry.get())
                  r->applySavedNode (paramId, found, e);
          })
    , savedEntry (entry)
{
}

void Drak_NodesManager::SavedNodeConnectionRecaller::connectWithSavedNode()
{
    if (checkFunction (savedEntry))
        postApply (true);
    else
        startTimer (intervalMs);
}

void Drak_NodesManager::SavedNodeConnectionRecaller::timerCallback()
{
    if (! checkFunction (savedEntry) && retryCount++ < maxTimedTries - 1)
        return;

    stopTimer();
    postApply (retryCount < maxTimedTries);
}

void Drak_NodesManager::SavedNodeConnectionRecaller::postApply (bool found)
{
    // the call carries its own copy: the recaller may be gone (with its registry) when it runs
    juce::MessageManager::callAsync ([apply = applyFunction, entry = savedEntry, found]() mutable
                                     { apply (found, entry); });
}

//==============================================================================
void Drak_NodesManager::restoreSavedNodeIdConnection (int paramId, const juce::NodeEntry& entry)
{
    if (! node_link::isMeterSlotParam (paramId) || recallers.count (paramId) != 0)
        return;

    auto& recaller = recallers[paramId];
    recaller = std::make_unique<SavedNodeConnectionRecaller> (*this, paramId, entry);
    recaller->connectWithSavedNode();
}

bool Drak_NodesManager::hasPendingRecall (int paramId) const { return recallers.count (paramId) != 0; }

bool Drak_NodesManager::checkSavedNode (int paramId, juce::NodeEntry& entry)
{
    if (! node_link::isMeterSlotParam (paramId))
        return false;

    if (entryOfParam (paramId).nodeId == entry.nodeId)
        return true;

    if (! isOwnId ((juce::uint32) entry.nodeId) && findNodeSlot (entry) == -1)
        return false;

    setEntryOfParam (paramId, entry, false);
    return true;
}

void Drak_NodesManager::applySavedNode (int paramId, bool found, juce::NodeEntry& entry)
{
    const auto nodeId = (juce::uint32) entry.nodeId;

    // Never found: the slot is unbound the registry's own way, so its pair, followers and request
    // go with it and the node it showed before can be bound again.
    if (! found && node_link::isMeterSlotParam (paramId))
        setEntryOfParam (paramId, juce::NodeEntry(), false);

    recallers.erase (paramId);

    if (const auto label = savedLabels.find (nodeId); label != savedLabels.end())
        setNodeLabel ((int) nodeId, label->second);
    if (const auto colour = savedColours.find (nodeId); colour != savedColours.end())
        setNodeColour ((int) nodeId, colour->second);
}

//==============================================================================
void Drak_NodesManager::snapshotNodeBindings()
{
    savedBindings.clear();
    for (const auto& row : node_link::meterSlots)
        savedBindings[row.paramId] = (juce::uint32) entryOfParam (row.paramId).nodeId;

    savedLabels.clear();
    savedColours.clear();
    const auto& list = scanNodes();
    for (size_t i = 1; i < list.size(); ++i)
    {
        if (list[i].nodeId == 0)
            continue;

        savedLabels[(juce::uint32) list[i].nodeId] = list[i].getLabel();
        savedColours[(juce::uint32) list[i].nodeId] = list[i].colour;
    }

    for (const auto& row : node_link::meterSlots)
        setEntryOfParam (row.paramId, juce::NodeEntry(), false);
}

bool Drak_NodesManager::startLinkRefresh()
{
    if (reconnectPhase > 0)
        return false;

    snapshotNodeBindings();
    restorePending = true;
    reconnectPhase = 1;
    return true;
}

void Drak_NodesManager::recallSavedBindings()
{
    if (! restorePending)
        return;

    // the recalls may bind and so change nothing of this map, but a copy costs nothing here
    const auto bindings = std::exchange (savedBindings, {});
    for (const auto& [paramId, nodeId] : bindings)
    {
        juce::NodeEntry entry;
        entry.nodeId = (juce::int32) nodeId;
        restoreSavedNodeIdConnection (paramId, entry);
    }

    restorePending = false;
}
