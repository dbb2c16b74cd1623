/*
 * Turns parameter vars into device field values. Each conversion clamps, saturates or wraps before
 * narrowing, so an out-of-range double never reaches a cast. Text is written into fixed-size,
 * zero-filled byte buffers.
 */
#include "HidValue.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace HidValue
{
int toInt (const juce::var& value) noexcept
{
    if (! value.isDouble())
        return (int) value;

    const auto d = (double) value;
    if (std::isnan (d))
        return 0;
    // A double beyond the int range cannot be cast. For example, 3e9 saturates to INT_MAX instead.
    if (d >= (double) INT_MAX)
        return INT_MAX;
    if (d <= (double) INT_MIN)
        return INT_MIN;

    return (int) d;
}

float toFloat (const juce::var& value) noexcept
{
    const auto d = (double) value;
    // NaN fails both comparisons and stays NaN, so callers test for it themselves.
    if (d > (double) FLT_MAX)
        return INFINITY;
    if (d < (double) -FLT_MAX)
        return -INFINITY;

    return (float) d;
}

int roundHalfEven (float value) noexcept
{
    // The default rounding mode rounds halfway cases to the even neighbour.
    return (int) std::nearbyint (value);
}

int toTenths (const juce::var& value) noexcept
{
    // For example, 12.34 gives 123.4, which rounds to 123, while 6553.7 gives 65537, which wraps
    // to 1. A value of -0.05 gives -0.5, which rounds to the even neighbour 0. The fmod result
    // keeps the sign of its input.
    const auto tenths = toFloat (value) * 10.0f;
    if (std::isnan (tenths))
        return -32768;
    if (std::isinf (tenths))
        return tenths > 0.0f ? 32767 : -32768;

    // fmod is exact, so the low 16 bits are those of the full integer however large it is.
    return (int) std::fmod (std::nearbyint (tenths), 65536.0f);
}

int toCount16 (const juce::var& value) noexcept
{
    if (! value.isDouble())
        return (int) value;

    const auto d = (double) value;
    if (std::isnan (d))
        return 0;
    if (std::isinf (d))
        return d > 0.0 ? 65535 : 0;

    // For example, 70000.9 truncates to 70000, which wraps to 4464.
    return (int) std::fmod (std::trunc (d), 65536.0);
}

int toLevelCode (const juce::var& levelDb, float floorDb) noexcept
{
    // A floor of 0 dB would divide by zero below.
    if (floorDb == 0.0f)
        return 0;

    const auto x = toFloat (levelDb);
    const auto y = (std::isnan (x) || x < floorDb) ? floorDb : std::min (x, 0.0f);
    // With a floor of -60 dB, -30 dB gives 199.5, which rounds to 200, and -80 dB clamps to the
    // floor and gives 399.
    return roundHalfEven (y * 399.0f / floorDb);
}

// Building the String may allocate, which is why this overload is neither noexcept nor real-time
// safe.
void toText (char* buffer, int size, const juce::var& value) { toText (buffer, size, value.toString()); }

void toText (char* buffer, int size, const juce::String& text) noexcept
{
    std::memset (buffer, 0, (size_t) size);

    static_assert (std::is_same_v<juce::String::CharPointerType, juce::CharPointer_UTF8>);

    // Step over size - 1 characters, then keep at most size - 1 bytes.
    auto end = text.getCharPointer();
    // The pointer steps by whole UTF-8 characters, so the byte count can cut a character. For
    // example, "éé" with size 4 steps over both characters (4 bytes) and copies 3 bytes: the first
    // é and half of the second.
    for (int i = 0; i < size - 1 && ! end.isEmpty(); ++i)
        ++end;

    const auto* start = text.getCharPointer().getAddress();
    std::memcpy (buffer, start, (size_t) std::min ((long) size - 1, (long) (end.getAddress() - start)));
}
} // namespace HidValue
