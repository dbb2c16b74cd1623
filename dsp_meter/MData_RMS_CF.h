#pragma once

namespace juce::qv::dsp_meter
{
/** Result record of the RMS and crest-factor meter: the RMS level of the loudest channel in dBFS
    (floor -120) and the crest factor in dB (the highest absolute peak of any channel over that
    RMS, 0 or more). Plain data. */
struct MData_RMS_CF
{
    static constexpr float floorLevel = -120.0f;

    float rmsDb = floorLevel;
    float crestDb = 1.0f;
};
} // namespace juce::qv::dsp_meter
