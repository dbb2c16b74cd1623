#pragma once

#include "HidBridge_Meter.h"

#include "dsp_meter/MData_Dorr.h"

#include <atomic>

/** Feeds one screen's LED-bar meter. The meter type and the bound node's channel role choose
    what the bars show: a two-bar type (3) shows channel 0 on both bars for a one-channel node,
    else channel 0 on bar A and channel 1 on bar B; any other type shows on bar A alone channel 0
    (one channel or the first), the louder channel (both) or channel 1 (the second), and leaves
    bar B as it was. The choice is one atomic word set on the message thread, so the device
    thread never runs a half-replaced callback. A non-finite level reads as the meter's floor
    (-180 dB), +inf as 0 dB.

    Thread contract: as HidBridge_Meter.
*/
class HidBridge_DORR final : public HidBridge_MeterOf<juce::qv::dsp_meter::MData_Dorr<2>>
{
public:
    /** What an update shows, by meter type and channel role. */
    enum class Action
    {
        bothBarsChannel0,
        barsFromBothChannels,
        barAChannel0,
        barALouder,
        barAChannel1
    };

    static Action actionFor (int meterType, int channelRole) noexcept;

    HidBridge_DORR (Drak_PluginInstance& processor, int screen);
    ~HidBridge_DORR() override;

    void updateMeasurement() override;

    Action getAction() const noexcept { return action.load(); }

private:
    void parameterChanged (int index, const juce::var& value) override;
    void configure (const juce::var& slotValue, int meterType) noexcept;

    const int slotId;
    const int typeId;
    const int firstLevelId; // bar A lower, bar A higher, bar B lower, bar B higher
    juce::qv::dsp_meter::MData_Dorr<2> record;
    std::atomic<Action> action { Action::barAChannel0 };
    float smoothedA = -181.0f;
    float smoothedB = -181.0f;
};
