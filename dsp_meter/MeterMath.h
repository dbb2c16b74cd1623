#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace juce::qv::dsp_meter::meter_math
{
/** 20 * log10 (v) in single precision with v clamped to [low, high]. NaN reads as low, so a
    corrupt sample never turns a reading into NaN. */
inline float amplitudeToDb (float v, float low, float high) noexcept
{
    if (! (v >= low)) // also catches NaN
        v = low;
    else if (v > high)
        v = high;
    return 20.0f * std::log10 (v);
}

/** Largest absolute value of the last count samples of data[0 .. n). NaN samples are
    skipped; infinity counts as infinity. */
inline float peakOfNewest (const float* data, int n, int count) noexcept
{
    float peak = 0.0f;
    for (int i = juce::jmax (0, n - juce::jmax (0, count)); i < n; ++i)
    {
        const float a = std::abs (data[i]);
        if (a > peak)
            peak = a;
    }
    return peak;
}

/** Square root of the mean square of data[start .. start + count): squares in single
    precision, summed in double precision. 0 for no samples. */
inline float rmsOf (const float* data, int start, int count) noexcept
{
    if (count <= 0)
        return 0.0f;

    double sum = 0.0;
    for (int i = start; i < start + count; ++i)
    {
        const float square = data[i] * data[i];
        sum += (double) square;
    }
    return (float) std::sqrt (sum / (double) count);
}
} // namespace juce::qv::dsp_meter::meter_math
