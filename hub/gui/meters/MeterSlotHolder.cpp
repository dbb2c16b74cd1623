/*
 * Builds a MeterSlotHolder for a slot parameter from the node-link slot table. The slot and name
 * ids are always copied; the meter type then chooses which extra ids to carry and the label and
 * remove-button modes. Cases leave unset fields at the holder's defaults.
 */
#include "MeterSlotHolder.h"

#include "hub/node_link/MeterTypeMasks.h"
#include "shared_names/MeterTypeBits.h"

namespace juce::qv
{
MeterSlotHolder meterSlotHolderOf (int slotParamId) noexcept
{
    const auto* info = node_link::findMeterSlot (slotParamId);
    // An unknown slot id yields a default holder.
    if (info == nullptr)
        return {};

    MeterSlotHolder holder;
    holder.slotParamId = slotParamId;
    holder.nameParamId = info->nameParamId;

    switch (info->mask)
    {
        case MeterType::kMeter:
            holder.labelMode = SlotLabelMode::always;
            break;
        case MeterType::loudness:
            holder.labelMode = SlotLabelMode::always;
            holder.removeButtonMode = SlotRemoveButtonMode::whileBoundAndOverLabel;
            break;
        case MeterType::levels:
            // Only levels meters carry the stereo id.
            holder.stereoParamId = info->stereoParamId;
            holder.colourParamId = info->colourParamId;
            holder.labelMode = SlotLabelMode::always;
            break;
        case MeterType::ledBar:
            holder.colourParamId = info->colourParamId;
            holder.labelMode = SlotLabelMode::always;
            break;
        case MeterType::vu:
            // VU keeps its colour id but the default label mode.
            holder.colourParamId = info->colourParamId;
            break;
        default: // spectrum and correlation: shown while bound and hovered
            break;
    }

    return holder;
}
} // namespace juce::qv
