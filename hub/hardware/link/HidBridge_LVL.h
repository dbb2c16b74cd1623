#pragma once

#include "HidBridge_Meter.h"

#include "dsp_meter/MData_LEVEL.h"

#include <array>

/** Feeds one slot (two neighbouring bars) of a screen's levels display: smoothed level and peak
    of both channels, and their clip lamps as they are. A non-finite level reads as the meter's
    floor (-120 dB), +inf as 0 dB (the top of every levels scale).

    Thread contract: as HidBridge_Meter.
*/
class HidBridge_LVL final : public HidBridge_MeterOf<juce::qv::dsp_meter::MData_LEVEL>
{
public:
    static constexpr int numSlots = 8;

    HidBridge_LVL (Drak_PluginInstance& processor, int screen, int slot);
    ~HidBridge_LVL() override;

    void updateMeasurement() override;

private:
    void parameterChanged (int index, const juce::var& value) override;

    const int slotId;
    const int levelId; // of the slot's first bar; peak and clip follow one data run apart each
    juce::qv::dsp_meter::MData_LEVEL record;
    std::array<float, 4> smoothed { -181.0f, -181.0f, -181.0f, -181.0f }; // levels 0, 1, peaks 0, 1
};
