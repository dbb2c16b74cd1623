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

/** Sum of the squares of x[0 .. n) in double precision, each square formed in double
    (squaresInDouble) or in single precision. Four sums in turn keep the additions independent;
    the order is fixed, so the result depends on the samples alone. */
inline double sumOfSquares (const float* x, int n, bool squaresInDouble) noexcept
{
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    int i = 0;
    if (squaresInDouble)
    {
        for (; i + 4 <= n; i += 4)
        {
            a0 += (double) x[i] * (double) x[i];
            a1 += (double) x[i + 1] * (double) x[i + 1];
            a2 += (double) x[i + 2] * (double) x[i + 2];
            a3 += (double) x[i + 3] * (double) x[i + 3];
        }
        for (; i < n; ++i)
            a0 += (double) x[i] * (double) x[i];
    }
    else
    {
        for (; i + 4 <= n; i += 4)
        {
            a0 += (double) (x[i] * x[i]);
            a1 += (double) (x[i + 1] * x[i + 1]);
            a2 += (double) (x[i + 2] * x[i + 2]);
            a3 += (double) (x[i + 3] * x[i + 3]);
        }
        for (; i < n; ++i)
            a0 += (double) (x[i] * x[i]);
    }
    return (a0 + a1) + (a2 + a3);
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
