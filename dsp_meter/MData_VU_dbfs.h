#pragma once

#include <cstddef>

namespace juce::qv::dsp_meter
{
/** Result record of the needle meters (PPM, VU and dBFS faces), all levels in dBFS.
    Plain data, copied byte for byte (also into shared memory). */
template <int NumChannels>
struct MData_VU_dbfs
{
    static constexpr float floorLevel = -180.0f;
    static constexpr float floorMax = -181.0f;

    float peak[(size_t) NumChannels]; // peak needle
    float peakHold[(size_t) NumChannels]; // peak-hold needle
    float rms[(size_t) NumChannels]; // RMS needle
    float peakMax[(size_t) NumChannels]; // peak text value
    float rmsMax[(size_t) NumChannels]; // RMS text value

    MData_VU_dbfs() noexcept { fill (floorLevel, floorMax); }

    /** Levels to level, both maxima to max. */
    void fill (float level, float max) noexcept
    {
        for (int c = 0; c < NumChannels; ++c)
        {
            peak[c] = peakHold[c] = rms[c] = level;
            peakMax[c] = rmsMax[c] = max;
        }
    }

    static MData_VU_dbfs makeFloor() noexcept { return {}; }

    /** Fills count consecutive records with the floor (levels -180, maxima -181). */
    static void setToFloor (MData_VU_dbfs* records, std::size_t count = 4) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
            records[i].fill (floorLevel, floorMax);
    }
};

static_assert (sizeof (MData_VU_dbfs<2>) == 40, "ten floats, no padding");
} // namespace juce::qv::dsp_meter
