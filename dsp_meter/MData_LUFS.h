#pragma once

#include <cstdint>

namespace juce::qv::dsp_meter
{
/** Result record of the loudness meter: BS.1770 loudness values in LUFS (LU for the range),
    true peak in dBTP, limit counts, extremes and the state of the measurement transport.
    Plain data with its floor values as initialisers, copied byte for byte. */
struct MData_LUFS
{
    static constexpr float floorLevel = -120.0f;

    double truePeak = -120.0;
    float momentary = floorLevel;
    float shortTerm = floorLevel;
    float integrated = floorLevel;
    float loudnessRange = 0.0f; // -1 when it cannot be computed yet
    std::uint32_t belowShortMinCount = 0;
    std::uint32_t aboveShortMaxCount = 0;
    float maxTruePeak = floorLevel;
    float maxMomentary = floorLevel;
    float lastIntegrated = floorLevel;
    float minIntegrated = 120.0f;
    float maxIntegrated = floorLevel;
    std::uint8_t targetWarning = 0;
    std::uint8_t targetWarningHold = 0;
    std::uint8_t integrationTimeReached = 0;
    double measuredMs = 0.0;
    std::uint32_t restartCount = 0;

    static MData_LUFS makeFloor() noexcept { return {}; }

    /** Every field back to the floor except the restart count. */
    void setToFloorKeepingRestarts() noexcept
    {
        const auto restarts = restartCount;
        *this = {};
        restartCount = restarts;
    }
};
} // namespace juce::qv::dsp_meter
