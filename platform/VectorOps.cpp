/*
 * Plain per-element loops over n floats. Each loop reads element i of its inputs before writing
 * dst[i], which is why dst may be one of the sources, and n <= 0 skips the loop.
 */
#include "VectorOps.h"

#include <cmath>

namespace juce::qv::platform::VectorOps
{
void clear (float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = 0.0f;
}

void fill (float value, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = value;
}

void multiply (const float* a, const float* b, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = a[i] * b[i];
}

void multiplyByScalar (const float* a, float scalar, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = a[i] * scalar;
}

void toDecibels (const float* a, float reference, float* dst, int n, DecibelKind kind) noexcept
{
    // 20 for amplitude, 10 for power: amplitude 0.5 against reference 1 gives 20 * log10 (0.5),
    // about -6.02.
    const float factor = kind == DecibelKind::amplitude ? 20.0f : 10.0f;
    for (int i = 0; i < n; ++i)
        dst[i] = factor * std::log10 (a[i] / reference);
}

void clip (const float* a, float low, float high, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // A NaN fails both comparisons and comes out unchanged.
        const float v = a[i] < low ? low : a[i];
        dst[i] = v > high ? high : v;
    }
}

void maximum (const float* a, const float* b, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = a[i] > b[i] ? a[i] : b[i];
}
} // namespace juce::qv::platform::VectorOps
