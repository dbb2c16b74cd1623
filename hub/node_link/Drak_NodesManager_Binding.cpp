// Meter-slot binding: what the registry does when a meter-slot parameter or a screen's node entry
// changes. A binding lives in three places kept in step here: the parameter (the node entry), the
// pair of the slot last applied (`screenSlots`), and the pipeline (or, for the hub itself,
// `ownBoundMask` and the processor's own measurement).

#include "Drak_NodesManager.h"

#include "MeterTypeMasks.h"
#include "hub/params/Drak_ParamIds.h"
#include "shared_names/ScreenType.h"

namespace
{
namespace ParamId = Drak_ParamId;
namespace MeterType = juce::qv::MeterType;
namespace node_link = juce::qv::node_link;

/** The single-slot meters of a screen, in the order a screen's node reaches them. */
constexpr ParamId::Pair singleSlotMeters[] = { ParamId::kMeterSlot,
                                               ParamId::lufsSlotA,
                                               ParamId::spectrumSlot,
                                               ParamId::correlation30Slot,
                                               ParamId::ledBarSlot };

bool isLevelOrVuSlot (int paramId) noexcept
{
    const auto mask = node_link::meterTypeMaskOf (paramId);
    return mask == MeterType::levels || mask == MeterType::vu;
}
} // namespace

//==============================================================================
int Drak_NodesManager::vuSlotParamId (int screen, int vuIndex) noexcept
{
    const auto& cells = ParamId::quadVuSlots.of (screen);
    return juce::isPositiveAndBelow (vuIndex, cells.count) ? cells.at (vuIndex) : -1;
}

std::map<int, juce::uint32> Drak_NodesManager::getSlotBindings (int screen) const
{
    const auto side = screenIndex (screen) == 0 ? node_link::Screen::left : node_link::Screen::right;

    std::map<int, juce::uint32> bindings;
    for (const auto& row : node_link::meterSlots)
        if (row.screen == side)
            bindings[row.paramId] = screenSlots[slotIndexOf (row.paramId)].nodeId;

    return bindings;
}

juce::NodeEntry Drak_NodesManager::entryOfParam (int paramId) const
{
    return juce::NodeEntry::fromVar (params.getNonAutomatableValue (paramId));
}

void Drak_NodesManager::setEntryOfParam (int paramId, const juce::NodeEntry& entry, bool excludeRegistry)
{
    params.setNonAutomatableValue (excludeRegistry ? this : nullptr, paramId, entry.toVar());
}

int Drak_NodesManager::findNodeSlot (juce::NodeEntry& entry)
{
    const SegmentReadHold hold (*this);
    int nodeId = entry.nodeId;
    const auto slot = reader.claimRequestEntry (nodeId);
    entry.nodeId = nodeId;
    return slot;
}

void Drak_NodesManager::listPipeline (Shm_Pipeline& pipeline)
{
    supersedePendingRemoval (pipeline.getParamId(), false);
    worker.addPipeline (&pipeline);
}

//==============================================================================
void Drak_NodesManager::applyMeterSlot (int paramId, const juce::var& value)
{
    const auto* info = node_link::findMeterSlot (paramId);
    if (info == nullptr || getPipeline (paramId) == nullptr)
        return;

    const auto bit = info->mask;
    const int s = info->screen == node_link::Screen::left ? 0 : 1;
    auto e = juce::NodeEntry::fromVar (value);
    const auto previous = screenSlots[slotIndexOf (paramId)];

    // the same node again (a new label or colour of it, say) is not bound again
    if ((juce::int32) previous.nodeId == e.nodeId)
        return;

    const auto givenId = e.nodeId;
    const auto newSlot = findNodeSlot (e);
    if (e.nodeId != givenId)
    {
        // found by its alternate id: the parameter learns the node's id, whose change binds it
        setEntryOfParam (paramId, e, false);
        return;
    }

    if (bit == MeterType::vu)
    {
        // a VU cell is shown by the quad VU on both screens
        for (const auto variantId : { ParamId::vuVariant.left, ParamId::vuVariant.right })
            if ((int) params.getNonAutomatableValue (variantId) != ParamId::quadVuVariant)
                params.setNonAutomatableValue (nullptr, variantId, ParamId::quadVuVariant);
    }

    syncSiblingSlots (s, bit, e);

    screenSlots[slotIndexOf (paramId)] = { newSlot, (juce::uint32) e.nodeId };

    if (previous.nodeId != 0)
    {
        setLabelFollower (info->nameParamId, previous.nodeId, false);
        setColourFollower (info->colourParamId, previous.nodeId, false);
        setStereoFollower (info->stereoParamId, previous.nodeId, false);
    }

    // a binding moving to another slot of the screen keeps the node's request
    if (! movingBinding)
        sendNodeRequest (previous.slot, s, bit, false, getPipeline (paramId)->getIndex());

    if (e.nodeId != 0)
    {
        const auto nodeId = (juce::uint32) e.nodeId;
        setLabelFollower (info->nameParamId, nodeId, true);
        setColourFollower (info->colourParamId, nodeId, true);
        setStereoFollower (info->stereoParamId, nodeId, true);

        auto bound = e;
        bound.slotIndex = newSlot;
        connectSlotPipeline (paramId, s, bit, bound, true);
    }
    else
    {
        if (previous.nodeId == 0)
            return;

        juce::NodeEntry leaving;
        leaving.slotIndex = previous.slot;
        leaving.nodeId = (juce::int32) previous.nodeId;
        connectSlotPipeline (paramId, s, bit, leaving, false);
    }

    if (screenNodeGuard[(size_t) s] || isLevelOrVuSlot (paramId))
        return;

    // a single-slot meter's node becomes the screen's node
    setEntryOfParam (ParamId::screenNodeEntry.of (s), e, true);
    propagateScreenNode (s, paramId, e, (int) previous.nodeId);
}

void Drak_NodesManager::connectSlotPipeline (int paramId,
                                             int screen,
                                             juce::uint16 meterTypeBit,
                                             const juce::NodeEntry& entry,
                                             bool connect)
{
    auto* pipeline = getPipeline (paramId);
    if (pipeline == nullptr)
        return;

    const auto s = screenIndex (screen);
    const auto nodeId = (juce::uint32) entry.nodeId;
    const auto index = pipeline->getIndex();

    if (isOwnId (nodeId))
    {
        // the hub itself: its own measurement, not a pipeline
        if (connect)
        {
            ownBoundMask[s] |= meterTypeBit;
            owner.setInternalMeterRequest (meterTypeBit, (int) s, index, entry.isStereo != 0);
        }
        else if (! movingBinding)
        {
            ownBoundMask[s] &= (juce::uint16) ~meterTypeBit;
            owner.setInternalMeterRequest (meterTypeBit, (int) s, -1, entry.isStereo != 0);
        }
        return;
    }

    if (connect)
    {
        pipeline->setBinding (entry.slotIndex, nodeId);
        supersedePendingRemoval (paramId);

        if (entry.slotIndex != -1)
            sendNodeRequest (entry.slotIndex, (int) s, meterTypeBit, true, index);

        const auto shown = (int) params.getNonAutomatableValue (ParamId::screenMeterType.of ((int) s));
        if (juce::qv::meterTypeOf (juce::qv::toScreenType (shown)) == meterTypeBit)
            worker.addPipeline (pipeline);
        return;
    }

    auto keepRequest = movingBinding;
    for (const auto* other : slotPipelines)
        keepRequest = keepRequest || (other != pipeline && other->getBoundSlot() == entry.slotIndex);

    scheduleDelayedPipelineRemoval (paramId, false, keepRequest);
}

void Drak_NodesManager::syncSiblingSlots (int screen, juce::uint16 meterTypeBit, const juce::NodeEntry& bound)
{
    const auto nodeId = bound.nodeId;
    const auto isStereo = bound.isStereo;

    if (meterTypeBit == MeterType::levels)
    {
        clearDuplicateSlot (screen, meterTypeBit, nodeId, isStereo);
        return;
    }

    if (meterTypeBit == MeterType::correlation30 || meterTypeBit == MeterType::correlation10
        || meterTypeBit == MeterType::correlation3)
    {
        // the three resolutions of a screen show one node, the whole entry (its channel role
        // too: a sibling keeping its old role would hand it back to the dropped slot through the
        // screen's node); a change of the 10-band slot carries the 3-band slot along through its
        // own binding
        auto follow = [this, screen, &bound] (const ParamId::Pair& pair)
        {
            if (entryOfParam (pair.of (screen)).nodeId == bound.nodeId)
                return false;

            setEntryOfParam (pair.of (screen), bound, false);
            return true;
        };

        follow (ParamId::correlation30Slot);
        if (! follow (ParamId::correlation10Slot))
            follow (ParamId::correlation3Slot);
        return;
    }

    if (meterTypeBit == MeterType::vu)
    {
        const auto own = (int) params.getNonAutomatableValue (ParamId::vuVariant.of (screen));
        const auto otherId = ParamId::vuVariant.of (1 - (int) screenIndex (screen));
        const auto other = (int) params.getNonAutomatableValue (otherId);

        if (own != ParamId::quadVuVariant)
        {
            if (isStereo != 0 && other != own)
                params.setNonAutomatableValue (nullptr, otherId, own);
            else if (isStereo == 0 && other != ParamId::quadVuVariant)
                params.setNonAutomatableValue (nullptr, otherId, ParamId::quadVuVariant);
        }

        clearDuplicateSlot (screen, meterTypeBit, nodeId, isStereo);
    }
}

void Drak_NodesManager::clearDuplicateSlot (int screen, juce::uint16 meterTypeBit, int nodeId, int isStereo)
{
    if (nodeId == 0)
        return;

    const auto side = screenIndex (screen) == 0 ? node_link::Screen::left : node_link::Screen::right;

    for (const auto& row : node_link::meterSlots)
    {
        auto& pair = screenSlots[slotIndexOf (row.paramId)];
        if (row.screen != side || row.mask != meterTypeBit || (juce::int32) pair.nodeId != nodeId)
            continue;

        // the node moves: its request and the hub's own measurement stay while the slot empties
        const auto shown = entryOfParam (row.paramId);
        if (shown.nodeId != 0 && shown.isStereo == isStereo)
        {
            movingBinding = true;
            setEntryOfParam (row.paramId, juce::NodeEntry(), false);
            movingBinding = false;
        }

        pair.nodeId = 0;
        return;
    }
}

void Drak_NodesManager::propagateScreenNode (int screen,
                                             int sourceParamId,
                                             const juce::NodeEntry& entry,
                                             int previousNodeId)
{
    auto& guard = screenNodeGuard[screenIndex (screen)];
    const auto wasGuarded = std::exchange (guard, true);

    for (const auto& pair : singleSlotMeters)
    {
        const auto id = pair.of (screen);
        if (id != sourceParamId && entryOfParam (id) != entry)
            setEntryOfParam (id, entry, false);
    }

    if (previousNodeId != 0)
    {
        // one VU cell and one level slot that showed the previous node follow it too
        for (const auto& cells : { ParamId::quadVuSlots.of (screen), ParamId::levelsSlots.of (screen) })
        {
            for (int i = 0; i < cells.count; ++i)
            {
                const auto id = cells.at (i);
                const auto shown = entryOfParam (id);
                if (id != sourceParamId && shown != entry && shown.nodeId == previousNodeId)
                {
                    setEntryOfParam (id, entry, false);
                    break;
                }
            }
        }
    }

    guard = wasGuarded;
}
