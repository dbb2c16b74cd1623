/*
 * Feeds one level slot on one screen: each update smooths both channels' levels and peak holds,
 * then writes them with the two clip flags into the screen's level data.
 */
#include "HidBridge_LVL.h"

#include "hub/node_link/ShmPipelines.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_PluginInstance.h"

namespace
{
namespace ParamId = Drak_ParamId;

// An out-of-range slot moves to the nearest valid one, for the pipeline and both parameter ids.
int clampSlot (int slot) noexcept { return juce::jlimit (0, HidBridge_LVL::numSlots - 1, slot); }
} // namespace

// Each slot owns two consecutive level entries, channel 0 then channel 1, hence the index 2 *
// slot.
HidBridge_LVL::HidBridge_LVL (Drak_PluginInstance& processorToUse, int screen, int slot)
    : HidBridge_MeterOf (processorToUse,
                         processorToUse.getLevelPipeline(),
                         processorToUse.getNodesManager()
                             .getLevelPipeline (screen != 0 ? 1 : 0, clampSlot (slot))
                             .getTypedUpdater())
    , slotId (ParamId::levelsSlots.of (screen).at (clampSlot (slot)))
    , levelId (ParamId::levelData.of (screen).at (2 * clampSlot (slot)))
{
    listenTo (slotId);
}

HidBridge_LVL::~HidBridge_LVL() { stopListening(); }

void HidBridge_LVL::parameterChanged (int index, const juce::var& value)
{
    if (index == slotId)
        bindSource (value);
}

void HidBridge_LVL::updateMeasurement()
{
    source.read (record);

    constexpr float floorLevel = juce::qv::dsp_meter::MData_LEVEL::floorLevel;
    const float measured[] = { record.level[0], record.level[1], record.peakHold[0], record.peakHold[1] };
    // NaN and -inf read as the floor and +inf as 0 before smoothing, so a smoother at -40 that
    // measures -20 moves to -30.
    for (size_t i = 0; i < smoothed.size(); ++i)
        smoothed[i] =
            HidBridgeValues::smooth (smoothed[i], HidBridgeValues::finiteOr (measured[i], floorLevel, 0.0f));

    // Peak holds sit one run after the levels and clip flags two runs after; clip flags are not
    // smoothed, and any nonzero value reads as clipped.
    constexpr int run = ParamId::levelDataRun;
    setDouble (levelId, smoothed[0]);
    setDouble (levelId + 1, smoothed[1]);
    setDouble (levelId + run, smoothed[2]);
    setDouble (levelId + run + 1, smoothed[3]);
    setBool (levelId + 2 * run, record.clip[0] != 0);
    setBool (levelId + 2 * run + 1, record.clip[1] != 0);
}
