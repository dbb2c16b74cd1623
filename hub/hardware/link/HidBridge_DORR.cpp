/*
 * Each device update reads the two-channel peak record, cleans both levels and passes them through
 * one or two smoothers to the bar parameters, as the stored Action says. The Action is rebuilt on
 * the message thread whenever the slot or type parameter changes, using both of their current
 * values. The device thread loads it once per update.
 */
#include "HidBridge_DORR.h"

#include "hub/hardware/frames/HidValue.h"
#include "hub/node_link/NodeEntry.h"
#include "hub/node_link/ShmPipelines.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <algorithm>

namespace
{
namespace ParamId = Drak_ParamId;

constexpr int twoBarType = 3;
constexpr int oneChannel = 0, bothChannels = 1, firstChannel = 2;

// NaN and -inf become the record's floor level, and +inf becomes 0.
float clean (float v) noexcept
{
    return HidBridgeValues::finiteOr (v, juce::qv::dsp_meter::MData_Dorr<2>::floorLevel, 0.0f);
}
} // namespace

// On the two-bar type, any role other than oneChannel gives barsFromBothChannels. On other types,
// any role outside 0..2 gives barAChannel1, so actionFor (0, 5) is barAChannel1.
HidBridge_DORR::Action HidBridge_DORR::actionFor (int meterType, int channelRole) noexcept
{
    if (meterType == twoBarType)
        return channelRole == oneChannel ? Action::bothBarsChannel0 : Action::barsFromBothChannels;
    if (channelRole == oneChannel || channelRole == firstChannel)
        return Action::barAChannel0;
    return channelRole == bothChannels ? Action::barALouder : Action::barAChannel1;
}

// Any screen above 0 counts as screen 1 and any other as screen 0, for the pipeline and all three
// parameter ids alike.
HidBridge_DORR::HidBridge_DORR (Drak_PluginInstance& processorToUse, int screen)
    : HidBridge_MeterOf (
        processorToUse,
        processorToUse.getDorrPipeline(),
        processorToUse.getNodesManager().getLedBarPipeline (screen > 0 ? 1 : 0).getTypedUpdater())
    , slotId (ParamId::ledBarSlot.of (screen > 0 ? 1 : 0))
    , typeId (ParamId::ledBarType.of (screen > 0 ? 1 : 0))
    , firstLevelId (ParamId::ledBarLevels.of (screen > 0 ? 1 : 0).first)
{
    record.fill (-180.0f, -181.0f);

    listenTo (slotId);
    listenTo (typeId);
}

HidBridge_DORR::~HidBridge_DORR() { stopListening(); }

// Each change rereads the other parameter's current value, so the action always combines the
// newest slot and type.
void HidBridge_DORR::parameterChanged (int index, const juce::var& value)
{
    if (index == slotId)
        configure (value, HidValue::toInt (getValue (typeId)));
    else if (index == typeId)
        configure (getValue (slotId), HidValue::toInt (value));
}

void HidBridge_DORR::configure (const juce::var& slotValue, int meterType) noexcept
{
    // anything but a node entry reads as no node, one channel
    const auto entry = juce::NodeEntry::fromVar (slotValue);
    // The entry's isStereo field is the channel role given to actionFor; the action is stored
    // before the source is rebound.
    action.store (actionFor (meterType, entry.isStereo));
    bindSource (slotValue);
}

void HidBridge_DORR::updateMeasurement()
{
    source.read (record);

    const float channel0 = clean (record.peak[0]);
    const float channel1 = clean (record.peak[1]);
    // Writes one value to both the lower and the higher field of a bar.
    const auto setBar = [this] (int bar, float v)
    {
        setDouble (firstLevelId + 2 * bar, v);
        setDouble (firstLevelId + 2 * bar + 1, v);
    };

    // The smoothers persist when the action changes: smoothedB advances only under
    // barsFromBothChannels, so on a return to it bar B starts from its last value.
    switch (action.load())
    {
        case Action::bothBarsChannel0:
            smoothedA = HidBridgeValues::smooth (smoothedA, channel0);
            setBar (0, smoothedA);
            setBar (1, smoothedA);
            break;

        case Action::barsFromBothChannels:
            smoothedA = HidBridgeValues::smooth (smoothedA, channel0);
            smoothedB = HidBridgeValues::smooth (smoothedB, channel1);
            setBar (0, smoothedA);
            setBar (1, smoothedB);
            break;

        case Action::barAChannel0:
            smoothedA = HidBridgeValues::smooth (smoothedA, channel0);
            setBar (0, smoothedA);
            break;

        case Action::barALouder:
            // The louder level is taken after cleaning, so a NaN channel loses to any finite one.
            // For example, -12 and -6 give -6, and a smoother at -20 moves to -13.
            smoothedA = HidBridgeValues::smooth (smoothedA, std::max (channel0, channel1));
            setBar (0, smoothedA);
            break;

        case Action::barAChannel1:
            smoothedA = HidBridgeValues::smooth (smoothedA, channel1);
            setBar (0, smoothedA);
            break;
    }
}
