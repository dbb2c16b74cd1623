#pragma once

#include "HidBridge_Meter.h"

#include "dsp_meter/MData_Correl_WMB.h"

#include <array>
#include <cstdint>

/** Feeds one screen's correlation display at one resolution (0: 30 bands, 1: 10, 2: 3): the
    phase of the whole signal and the bands as 9-bit codes, four to a 40-bit record, each record
    carried by one 64-bit data parameter.

    A record's parameter is set right after its first band was refreshed, so the other three
    bands of a record reach the unit one update later. Fields no band fills keep their start
    values. A non-finite correlation reads as 0 (the rest value); infinities as +1 or -1.

    Thread contract: as HidBridge_Meter.
*/
class HidBridge_Corr final : public HidBridge_MeterOf<juce::qv::dsp_meter::MData_Correl_WMB>
{
public:
    static constexpr int maxRecords = 8;

    HidBridge_Corr (Drak_PluginInstance& processor, int screen, int resolution);
    ~HidBridge_Corr() override;

    void updateMeasurement() override;

    static int bandCountOf (int resolution) noexcept;

    /** The 9-bit code of a smoothed band value: 0 for +1, 150 for 0, 299 for -1. */
    static int bandCode (float smoothed) noexcept;

private:
    void parameterChanged (int index, const juce::var& value) override;

    const int bandCount;
    const int slotId;
    const int phaseId;
    const int firstDataId;
    juce::qv::dsp_meter::MData_Correl_WMB record;
    std::array<std::array<std::uint8_t, 5>, maxRecords> packed {};
    std::array<float, juce::qv::dsp_meter::MData_Correl_WMB::maxBands> smoothed {};
    float phase = 0.5f;
};
