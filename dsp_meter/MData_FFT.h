#pragma once

#include "MBandValues.h"

namespace juce::qv::dsp_meter
{
/** Result record of the spectrum analyser: one level in dB per band, 30 bands spaced
    logarithmically from 30 Hz to 25 kHz, band 0 lowest. Copies take as many bands as the
    shorter record holds (MBandValues). */
struct MData_FFT
{
    static constexpr int numBands = 30;
    static constexpr float floorLevel = -180.0f;

    MBandValues<(std::size_t) numBands> bands { (std::size_t) numBands, floorLevel };

    std::size_t size() const noexcept { return bands.size(); }
    float& operator[] (std::size_t i) noexcept { return bands[i]; }
    float operator[] (std::size_t i) const noexcept { return bands[i]; }

    static MData_FFT makeFloor() noexcept { return {}; }
    void fillFloor() noexcept { bands.assign ((std::size_t) numBands, floorLevel); }
};
} // namespace juce::qv::dsp_meter
