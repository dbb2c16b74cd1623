#pragma once

namespace juce::qv::platform
{
/** The vector operations the meter engines use, with the results of their Accelerate
    counterparts (vclr, vmul, vsmul, vdbcon, vclip, vmax, vfill) on contiguous data.

    Every function accepts dst equal to a source (in place). n <= 0 does nothing. Plain loops
    that the compiler vectorises; no allocation, safe on any thread.
*/
namespace VectorOps
{
    enum class DecibelKind
    {
        power, // 10 * log10 (x / reference)
        amplitude // 20 * log10 (x / reference)
    };

    void clear (float* dst, int n) noexcept;
    void fill (float value, float* dst, int n) noexcept;
    void multiply (const float* a, const float* b, float* dst, int n) noexcept;
    void multiplyByScalar (const float* a, float scalar, float* dst, int n) noexcept;

    /** Zero input gives -infinity, as the Accelerate routine does; clip first when a floor is
        wanted. */
    void toDecibels (const float* a, float reference, float* dst, int n, DecibelKind kind) noexcept;

    /** dst = min (max (a, low), high) per element. */
    void clip (const float* a, float low, float high, float* dst, int n) noexcept;

    /** Element-wise maximum of two vectors. */
    void maximum (const float* a, const float* b, float* dst, int n) noexcept;
} // namespace VectorOps
} // namespace juce::qv::platform
