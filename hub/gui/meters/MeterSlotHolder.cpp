#include "MeterSlotHolder.h"

#include "hub/node_link/MeterTypeMasks.h"
#include "shared_names/MeterTypeBits.h"

namespace juce::qv
{
MeterSlotHolder meterSlotHolderOf (int slotParamId) noexcept
{
    const auto* info = node_link::findMeterSlot (slotParamId);
    if (info == nullptr)
        return {};

    MeterSlotHolder holder;
    holder.slotParamId = slotParamId;
    holder.nameParamId = info->nameParamId;

    switch (info->mask)
    {
        case MeterType::kMeter:
            holder.labelMode = 3;
            break;
        case MeterType::loudness:
            holder.labelMode = 3;
            holder.removeButtonMode = 4;
            break;
        case MeterType::levels:
            holder.stereoParamId = info->stereoParamId;
            holder.colourParamId = info->colourParamId;
            holder.labelMode = 3;
            break;
        case MeterType::ledBar:
            holder.colourParamId = info->colourParamId;
            holder.labelMode = 3;
            break;
        case MeterType::vu:
            holder.colourParamId = info->colourParamId;
            break;
        default: // spectrum and correlation: modes 0, 0
            break;
    }

    return holder;
}
} // namespace juce::qv
