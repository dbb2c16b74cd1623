#pragma once

#include <cstddef>
#include <cstdint>

namespace juce::qv::dsp_meter
{
/** Result record of the K-meter: per channel the peak and RMS level on the K scale (dB, the
    scale's offset added), their held maxima, and the count of worker passes in which the
    channel was above full scale. Plain data, copied byte for byte. */
template <int NumChannels>
struct MData_KMTR
{
    static constexpr float floorLevel = -140.0f;

    float peak[(size_t) NumChannels];
    float peakHold[(size_t) NumChannels];
    float rms[(size_t) NumChannels];
    float rmsHold[(size_t) NumChannels];
    std::uint64_t overCount[(size_t) NumChannels];

    MData_KMTR() noexcept { fillFloor(); }

    void fillFloor() noexcept
    {
        for (int c = 0; c < NumChannels; ++c)
        {
            peak[c] = peakHold[c] = rms[c] = rmsHold[c] = floorLevel;
            overCount[c] = 0;
        }
    }

    static MData_KMTR makeFloor() noexcept { return {}; }

    /** Fills count consecutive records (the four publish slots) with the floor. */
    static void setToFloor (MData_KMTR* records, std::size_t count = 4) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
            records[i].fillFloor();
    }
};
} // namespace juce::qv::dsp_meter
