/*
 * Checks that finiteMeterLevel maps NaN and negative infinity to the lower bound and positive
 * infinity to the upper one. Finite values outside the range are clamped, values inside pass
 * through unchanged, and the function can be evaluated in a constant expression.
 */
#include "hub/gui/meters/QvMeterFiniteLevel.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct LevelCase
{
    float in, expected;
};
} // namespace

TEST (MeterFiniteLevel, NonFiniteAndOutOfRangeValuesLandOnTheRange)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const LevelCase cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), -181.0f },
        { -inf, -181.0f },
        { inf, 6.0f },
        { -181.0f, -181.0f },
        { -23.5f, -23.5f },
        { 6.0f, 6.0f },
        { 6.5f, 6.0f },
        { -1.0e30f, -181.0f },
        { std::numeric_limits<float>::max(), 6.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (juce::qv::finiteMeterLevel (c.in, -181.0f, 6.0f), c.expected) << c.in;
}

static_assert (juce::qv::finiteMeterLevel (0.0f, -1.0f, 1.0f) == 0.0f, "usable in constant expressions");
