#pragma once

#include <cstdint>

namespace juce::qv::dsp_meter
{
/** Result record of one level bar pair: levels in dBFS and clip flags for two channels.
    Plain data, copied byte for byte (also into shared memory); the two padding bytes are
    always zero so the bytes that cross are defined. */
struct MData_LEVEL
{
    static constexpr int numChannels = 2;
    static constexpr float floorLevel = -120.0f;

    float level[numChannels];
    float peakHold[numChannels];
    float peakMax[numChannels];
    std::uint8_t clip[numChannels];
    std::uint8_t padding[2] {};

    MData_LEVEL() noexcept { setToFloor(); }

    void setToFloor() noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            level[c] = peakHold[c] = peakMax[c] = floorLevel;
            clip[c] = 0;
        }
    }

    static MData_LEVEL makeFloor() noexcept { return {}; }
};

static_assert (sizeof (MData_LEVEL) == 28, "six floats, two clip bytes, two padding bytes");
} // namespace juce::qv::dsp_meter
