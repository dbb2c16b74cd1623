/*
 * Checks each vector operation against its scalar definition. Element-wise operations run over
 * several lengths, with a sentinel past the end to catch writes beyond n. Multiply is also run
 * with its output aliasing an input. Decibel conversion is tested for both kinds, and clip is
 * tested on NaN and infinities. Inputs come from a seeded generator, so every run sees the same
 * values.
 */
#include "platform/VectorOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace ops = juce::qv::platform::VectorOps;

namespace
{
// Lengths around typical vector widths, so both the vectorised body and the remainder run.
const int lengths[] = { 0, 1, 3, 4, 7, 8, 17, 64, 1023 };

std::vector<float> randomVector (int n, unsigned seed, float low = -2.0f, float high = 2.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (low, high);
    // Because of the extra element, an operation that reads one element past n still reads inside
    // the allocation.
    std::vector<float> v ((size_t) n + 1); // one guard element past the end
    for (auto& x : v)
        x = dist (rng);
    return v;
}
} // namespace

TEST (VectorOps, ElementWiseOperationsMatchTheScalarDefinitionAndStayInBounds)
{
    for (int n : lengths)
    {
        const auto a = randomVector (n, 1u);
        const auto b = randomVector (n, 2u);
        // No operation here can produce 12345, so any write at index n shows up as a change.
        const float guard = 12345.0f;

        struct Op
        {
            const char* name;
            std::function<void (float*)> run;
            std::function<float (int)> expected;
        };
        const Op opsTable[] = {
            { "clear", [&] (float* d) { ops::clear (d, n); }, [] (int) { return 0.0f; } },
            { "fill", [&] (float* d) { ops::fill (-7.5f, d, n); }, [] (int) { return -7.5f; } },
            { "multiply",
              [&] (float* d) { ops::multiply (a.data(), b.data(), d, n); },
              [&] (int i) { return a[(size_t) i] * b[(size_t) i]; } },
            { "multiplyByScalar",
              [&] (float* d) { ops::multiplyByScalar (a.data(), 0.25f, d, n); },
              [&] (int i) { return a[(size_t) i] * 0.25f; } },
            { "clip",
              [&] (float* d) { ops::clip (a.data(), -0.5f, 0.75f, d, n); },
              [&] (int i) { return std::min (std::max (a[(size_t) i], -0.5f), 0.75f); } },
            { "maximum",
              [&] (float* d) { ops::maximum (a.data(), b.data(), d, n); },
              [&] (int i) { return std::max (a[(size_t) i], b[(size_t) i]); } },
        };

        for (const auto& op : opsTable)
        {
            // Outputs start at 99, which no operation yields from inputs in [-2, 2], so any
            // element an operation skips fails the comparison.
            std::vector<float> out ((size_t) n + 1, 99.0f);
            out[(size_t) n] = guard;
            op.run (out.data());
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (out[(size_t) i], op.expected (i)) << op.name << " n=" << n << " i=" << i;
            EXPECT_EQ (out[(size_t) n], guard) << op.name << " wrote past n=" << n;
        }
    }
}

TEST (VectorOps, InPlaceUseGivesTheSameResult)
{
    const int n = 37;
    auto a = randomVector (n, 3u);
    const auto b = randomVector (n, 4u);
    std::vector<float> separate ((size_t) n);

    ops::multiply (a.data(), b.data(), separate.data(), n);
    // The output is the first input, so the result matches only if writing an element never
    // changes an input value still to be read.
    ops::multiply (a.data(), b.data(), a.data(), n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ (a[(size_t) i], separate[(size_t) i]);
}

TEST (VectorOps, DecibelConversionByKind)
{
    struct Case
    {
        float x, reference;
        ops::DecibelKind kind;
        float expected;
    };
    // Amplitude is 20·log10(x/ref) and power is 10·log10(x/ref). Power 10 over 1 gives 10 dB.
    // Amplitude 2 over 4 is a ratio of 0.5, the same as 0.5 over 1. Amplitude 1e-6 gives -120 dB,
    // so no floor applies at or above that level.
    const Case cases[] = {
        { 1.0f, 1.0f, ops::DecibelKind::amplitude, 0.0f },
        { 0.5f, 1.0f, ops::DecibelKind::amplitude, 20.0f * std::log10 (0.5f) },
        { 10.0f, 1.0f, ops::DecibelKind::power, 10.0f },
        { 2.0f, 4.0f, ops::DecibelKind::amplitude, 20.0f * std::log10 (0.5f) },
        { 1.0e-6f, 1.0f, ops::DecibelKind::amplitude, -120.0f },
    };

    for (const auto& c : cases)
    {
        float out = 0.0f;
        ops::toDecibels (&c.x, c.reference, &out, 1, c.kind);
        EXPECT_NEAR (out, c.expected, 1.0e-4f) << c.x;
    }

    // A zero input is not held at a floor: it must come out as negative infinity, as log10(0)
    // does.
    const float zero = 0.0f;
    float out = 0.0f;
    ops::toDecibels (&zero, 1.0f, &out, 1, ops::DecibelKind::amplitude);
    EXPECT_TRUE (std::isinf (out) && out < 0.0f);
}

TEST (VectorOps, ClipPassesNaNThroughLikeTheComparisonDefinition)
{
    const float in[] = { std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity() };
    float out[3] {};
    // min(max(NaN, -1), 1) keeps the NaN because every comparison with it is false, while the
    // infinities clamp to the bounds.
    ops::clip (in, -1.0f, 1.0f, out, 3);
    EXPECT_TRUE (std::isnan (out[0]));
    EXPECT_EQ (out[1], 1.0f);
    EXPECT_EQ (out[2], -1.0f);
}
