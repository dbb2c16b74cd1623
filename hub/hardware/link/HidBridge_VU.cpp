/*
 * Drives one needle value of a VU or PPM display from a peak reading. The message thread turns the
 * cell-slot, style and reference-shift parameters into one packed configuration word (output id,
 * channel, max, own source) and a shift target with a serial; the device thread reads only those
 * atomics. Each updateMeasurement ramps the shift toward a new target over rampSteps updates. It
 * then reads a peak from the partner's record or from its own source, smooths it, and writes shift
 * plus level to the configured output. The partner's record pointer is taken at construction.
 */
#include "HidBridge_VU.h"

#include "hub/node_link/Drak_NodesManager.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
namespace Id = Drak_ParamId;

// Parameter indices of the three reference shifts; they are followed with listenTo and read with
// getValue when the style changes.
constexpr int ppmShift = 395; // "PPM REFERENCE SHIFT"
constexpr int vu1Shift = 393; // "VU1 REFERENCE SHIFT"
constexpr int vu2Shift = 394; // "VU2 REFERENCE SHIFT"

constexpr float levelCeiling = 40.0f;

bool sameFloat (float a, float b) noexcept
{
    const float difference = std::abs (a - b);
    return difference <= FLT_MIN || difference <= std::max (std::abs (a), std::abs (b)) * FLT_EPSILON;
}
} // namespace

// Negative screens map to 0 and any positive screen to 1, and the cell is clamped to 0-3. The
// source's node updater is fetched through the base's nodes, which is constructed first.
HidBridge_VU::HidBridge_VU (Drak_PluginInstance& processorToUse,
                            int screenToUse,
                            int sideToUse,
                            int cellToUse,
                            HidBridge_VU* partner,
                            Role roleToUse)
    : HidBridge_Meter (processorToUse)
    , screen (screenToUse > 0 ? 1 : 0)
    , side (sideToUse != 0 ? 1 : 0)
    , cell (juce::jlimit (0, 3, cellToUse))
    , role (roleToUse)
    , cellSlotId (Id::quadVuSlots.of (screen).at (cell))
    , quadOutputId (Id::vuLevels.of (side).at (cell))
    , singleOutputId (Id::vuLevels.of (side).at (0))
    , source (processorToUse.getVuPipeline (0), nodes.getVuPipeline (screen, cell).getTypedUpdater())
    , partnerRecord (partner != nullptr ? partner->record : nullptr)
{
    // A reader is configured before listenTo, whose immediate callbacks may replace it; this first
    // one reads channel 0 of the node source into the quad output.
    configure (quadOutputId, 0, false, false);

    listenTo (cellSlotId);
    // The style comes before the shifts, so shiftId is known when their immediate callbacks
    // arrive; only the shift matching the style gets through parameterChanged.
    listenTo (Id::vuStyle);
    for (const int id : { vu1Shift, vu2Shift, ppmShift })
        listenTo (id);
}

HidBridge_VU::~HidBridge_VU() { stopListening(); }

void HidBridge_VU::registerReaderThread (juce::qv::dsp_meter::ReaderThreadId id)
{
    source.registerReaderThread (id);
}

void HidBridge_VU::unregisterReaderThread (juce::qv::dsp_meter::ReaderThreadId id)
{
    source.unregisterReaderThread (id);
}

//==============================================================================
std::uint32_t HidBridge_VU::pack (int outputId, int channel, bool max, bool own) noexcept
{
    // Bit 0 is own, bit 1 is max, bit 2 is the channel, and the output id starts at bit 3. Output
    // 5, channel 1 and own give 40 | 4 | 1 = 45.
    return ((std::uint32_t) outputId << 3) | ((std::uint32_t) (channel & 1) << 2) | ((max ? 1u : 0u) << 1)
           | (own ? 1u : 0u);
}

void HidBridge_VU::configure (int outputId, int channel, bool max, bool own)
{
    // maxReader and the source's own flag are kept so an unknown channel type can reapply them.
    // The packed word is stored last, as the single atomic the device thread reads.
    maxReader = max;
    source.setReadsOwn (own);
    config.store (pack (outputId, channel, max, own));
}

HidBridge_VU::Binding HidBridge_VU::bindingOfCell (int cellToRead) const
{
    const auto value = getValue (Id::quadVuSlots.of (screen).at (juce::jlimit (0, 3, cellToRead)));
    const auto* block = value.getBinaryData();

    // Only a binary block of exactly a node entry's size is decoded; anything else gives a default
    // Binding.
    if (block == nullptr || block->getSize() != (size_t) juce::NodeEntry::sizeInBytes)
        return {};

    const auto entry = juce::NodeEntry::fromVar (value);
    return { nodes.isOwnId ((juce::uint32) entry.nodeId), (int) entry.isStereo };
}

void HidBridge_VU::applyScreenVariant (int variant)
{
    if (variant >= 0 && variant <= 3)
    {
        const auto binding = bindingOfCell (variant);
        // Channel type 2 reads channel 0, type 3 reads channel 1, and any other type reads the
        // bridge's own side; a single needle never takes the max.
        const int channel = binding.channelType == 2 ? 0 : binding.channelType == 3 ? 1 : side;
        configure (singleOutputId, channel, false, binding.own);
        return;
    }

    const auto binding = bindingOfCell (cell);

    // A channel type the unit does not know keeps the reader it had.
    if (binding.channelType < 0 || binding.channelType > 3)
    {
        configure (quadOutputId, 0, maxReader, source.readsOwn());
        return;
    }

    // Type 3 reads channel 1, type 1 reads the larger of both channels, and the other known types
    // read channel 0.
    configure (quadOutputId, binding.channelType == 3 ? 1 : 0, binding.channelType == 1, binding.own);
}

//==============================================================================
void HidBridge_VU::parameterChanged (int index, const juce::var& value)
{
    if (index == cellSlotId)
    {
        // A fixed bridge stays a four-needle cell; a single bridge shows its own cell.
        applyScreenVariant (role == Role::fixedQuad ? Id::quadVuVariant : cell);
    }
    else if (index == Id::vuStyle)
        styleChanged ((int) value);
    else if (index == shiftId)
        shiftChanged (shiftOf ((double) value));
}

void HidBridge_VU::styleChanged (int style)
{
    // Style 0 follows the PPM shift, 2 the VU2 shift and 3 none (shift 0); any other style follows
    // the VU1 shift.
    const int id = style == 0 ? ppmShift : style == 2 ? vu2Shift : style == 3 ? -1 : vu1Shift;

    if (id == shiftId)
        return;

    shiftId = id;
    shiftChanged (id >= 0 ? shiftOf ((double) getValue (id)) : 0.0f);
}

float HidBridge_VU::shiftOf (double value) noexcept
{
    // The shift is rounded to a whole unit, so 2.6 becomes 3; a non-finite value becomes 0.
    return std::isfinite (value) ? (float) std::nearbyint (value) : 0.0f;
}

void HidBridge_VU::shiftChanged (float target)
{
    // requestedShift lives on the message thread and filters out repeats, so an unchanged value
    // never restarts the ramp.
    if (sameFloat (target, requestedShift))
        return;

    requestedShift = target;
    // The target is stored before the serial is bumped, so a device thread that sees the new
    // serial also sees this target or a newer one.
    shiftTarget.store (target);
    shiftSerial.fetch_add (1);
}

//==============================================================================
void HidBridge_VU::updateMeasurement()
{
    const auto serial = shiftSerial.load();
    if (serial != seenShiftSerial)
    {
        seenShiftSerial = serial;
        rampTarget = shiftTarget.load();
        rampRemaining = rampSteps;
        // The ramp starts from wherever the shift is now: with rampSteps of 3, a move from 0 to 6
        // goes 2, 4, 6.
        rampStep = (rampTarget - shift) / (float) rampSteps;
    }

    if (rampRemaining > 0)
    {
        --rampRemaining;
        // The last step lands exactly on the target, so float rounding in the steps leaves no
        // residue.
        shift = rampRemaining == 0 ? rampTarget : shift + rampStep;
    }
    else
        shift = rampTarget;

    // One load gives a matching output, channel, max and own, even if configure runs in the
    // meantime.
    const auto word = config.load();
    const int outputId = (int) (word >> 3);
    const int channel = (int) ((word >> 2) & 1);
    const bool max = (word & 2) != 0;
    const bool own = (word & 1) != 0;

    float measured;

    if (partnerRecord != nullptr && ! own)
    {
        // The partner read the node for both screens this turn or the last.
        measured = partnerRecord->peak[side];
    }
    else
    {
        source.read (*record);

        if (max)
        {
            auto& r = *record;
            // With max, channel 0 of each pair becomes the larger of both values; configure always
            // pairs max with channel 0, so peak[channel] reads that maximum.
            for (float* pair : { r.peak, r.peakHold, r.rms, r.peakMax, r.rmsMax })
                pair[0] = std::max (pair[0], pair[1]);
        }

        measured = record->peak[channel];
    }

    // A non-finite peak reads as Record::floorMax and +inf as levelCeiling. Shift plus smoothed
    // level is written on every update, changed or not.
    level =
        HidBridgeValues::smooth (level, HidBridgeValues::finiteOr (measured, Record::floorMax, levelCeiling));
    setDouble (outputId, (double) (shift + level));
}
