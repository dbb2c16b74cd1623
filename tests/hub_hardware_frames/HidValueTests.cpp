/*
 * Checks the HidValue conversions that turn juce::var parameter values into frame fields: tenths
 * and counts kept to 16 bits, integers clamped to int, level codes scaled against a floor, and
 * NUL-ended text. Each test walks a table of inputs and expected results, and SCOPED_TRACE prints
 * the input so a failing row names itself.
 */
#include "hub/hardware/frames/HidValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Non-finite inputs shared by the tables below, to show where each conversion sends NaN and the
// infinities.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// One conversion row: the var handed to the converter and the int it must produce.
struct IntCase
{
    juce::var value;
    int expected;
};

TEST (HidValue, TenthsRoundHalfToEvenAndWrapAtSixteenBits)
{
    // toTenths multiplies by ten and rounds half to even, so -1.25 gives -12.5 and then -12.
    // Results outside 16 bits wrap, so 3276.7 gives 32767 while -3276.9 gives -32769, which has
    // the same low 16 bits. The 1.0e30 row builds its expectation with the same float arithmetic.
    // Non-finite values saturate, with NaN going to the bottom.
    const IntCase cases[] = {
        { -23.0, -230 },
        { -100.0, -1000 },
        { -12.3, -123 },
        { -0.25, -2 }, // -2.5 goes to the even neighbour
        { -1.25, -12 },
        { 0.25, 2 },
        { -18.75, -188 },
        { 0.35, 4 }, // 0.35f * 10 is 3.5 in single precision
        { 3276.7, 32767 },
        { -3276.9, 32767 }, // -32769 wraps
        { 6553.6, 0 }, // 65536 wraps to 0
        { 1.0e30, (int) std::fmod (std::nearbyint (1.0e30f * 10.0f), 65536.0f) },
        { 5, 50 },
        { true, 10 },
        { nan, -32768 },
        { inf, 32767 },
        { -inf, -32768 },
        { 1.0e300, 32767 }, // beyond float: an infinity
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString());
        const auto tenths = HidValue::toTenths (c.value);
        // Both sides are masked, so a negative result and its 16-bit pattern compare equal: -32769
        // & 0xFFFF and 32767 & 0xFFFF are both 0x7FFF.
        EXPECT_EQ (tenths & 0xFFFF, c.expected & 0xFFFF);
    }
}

TEST (HidValue, CountsCutTowardZeroAndWrapAtSixteenBits)
{
    // toCount16 cuts toward zero and keeps 16 bits: 70000 - 65536 = 4464, -1 becomes 65535, and
    // the int64 0x100000002 keeps only 2. NaN and -inf give 0, while +inf gives 65535.
    const IntCase cases[] = {
        { 3.9, 3 },
        { -0.9, 0 },
        { 65535, 65535 },
        { 65536, 0 },
        { 70000, 4464 },
        { 70000.5, 4464 },
        { (juce::int64) 0x100000002LL, 2 },
        { -1, 65535 },
        { 1.0e12, (int) std::fmod (1.0e12, 65536.0) },
        { nan, 0 },
        { inf, 65535 },
        { -inf, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString());
        // Only the result is masked, because every expected count is already within 0..65535.
        EXPECT_EQ (HidValue::toCount16 (c.value) & 0xFFFF, c.expected);
    }
}

TEST (HidValue, IntegersNeverConvertANonFiniteOrOutOfRangeDouble)
{
    // toInt cuts toward zero and clamps at the int limits instead of converting an out-of-range
    // double, and NaN gives 0. The string "12" is parsed, true gives 1, and a negative int passes
    // through unchanged.
    const IntCase cases[] = {
        { 2.9, 2 },
        { -2.9, -2 },
        { 1.0e20, std::numeric_limits<int>::max() },
        { nan, 0 },
        { -inf, std::numeric_limits<int>::min() },
        { "12", 12 },
        { true, 1 },
        { (int) 0xFFEF4206, (int) 0xFFEF4206 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString());
        EXPECT_EQ (HidValue::toInt (c.value), c.expected);
    }
}

// One level row: the floor in dB, the level in dB and the expected code.
struct LevelCase
{
    float floorDb;
    double levelDb;
    int code;
};

TEST (HidValue, LevelCodesScaleToTheFloor)
{
    // Codes run from 0 at 0 dB to 399 at the floor, so -21 dB over a -42 dB floor gives 0.5 * 399
    // = 199.5. Levels below the floor clamp to 399 and levels above 0 dB clamp to 0. NaN reads as
    // the floor, except with a 0 dB floor.
    const LevelCase cases[] = {
        { -42.0f, 0.0, 0 },     { -42.0f, -21.0, 200 }, // 199.5 rounds to the even 200
        { -42.0f, -42.0, 399 }, { -42.0f, -60.0, 399 }, { -42.0f, 3.0, 0 },
        { -84.0f, -42.0, 200 }, { -84.0f, -84.0, 399 }, { 0.0f, -50.0, 0 }, // no range: always 0
        { 0.0f, 10.0, 0 },      { 0.0f, nan, 0 },       { -42.0f, nan, 399 },
        { -42.0f, inf, 0 },     { -42.0f, -inf, 399 },  { -42.0f, 1.0e300, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.floorDb) + " dB floor, level " + juce::String (c.levelDb));
        EXPECT_EQ (HidValue::toLevelCode (c.levelDb, c.floorDb), c.code);
    }
}

struct TextCase
{
    const char* what;
    juce::String text;
    int size;
    std::vector<uint8_t> expected;
};

TEST (HidValue, TextsKeepTheirFirstCharactersAndBytesAndEndWithNul)
{
    const auto eAcute = juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"));
    // Text goes in as UTF-8 bytes, up to size - 1 bytes, followed by a NUL and zero fill. The cut
    // counts bytes, not characters, so "A" with four é into 5 bytes keeps A, C3 A9, the lone C3
    // and the NUL.
    const TextCase cases[] = {
        { "12 characters in 9 bytes", "ABCDEFGHIJKL", 9, { 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0 } },
        { "empty", "", 9, std::vector<uint8_t> (9, 0) },
        { "short, zero-filled", "AB", 4, { 'A', 'B', 0, 0 } },
        { "eight two-byte characters keep their first 8 bytes",
          juce::String::repeatedString (eAcute, 8),
          9,
          { 0xC3, 0xA9, 0xC3, 0xA9, 0xC3, 0xA9, 0xC3, 0xA9, 0 } },
        { "a cut inside a character",
          "A" + juce::String::repeatedString (eAcute, 4),
          5,
          { 'A', 0xC3, 0xA9, 0xC3, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The buffer is filled with 'x' first, so any byte that toText leaves unwritten shows up
        // in the comparison.
        std::vector<char> buffer ((size_t) c.size, 'x');
        HidValue::toText (buffer.data(), c.size, c.text);
        EXPECT_EQ (std::vector<uint8_t> (buffer.begin(), buffer.end()), c.expected);
    }
}
} // namespace
