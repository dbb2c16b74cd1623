/*
 * Checks the four needle laws (dBFS, PPM, VU1, VU2), each a noexcept function from a level in dB
 * to a needle angle in radians. The first test checks fixed values at the stops and at known
 * levels. The second holds the VU laws to the printed-scale pieces and to the face pictures'
 * tables of marks in degrees. The third sweeps the level upward and requires the angle never to
 * fall.
 */
#include "hub/gui/meters/QVTL_NeedleLaws.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>

namespace Law = QVTL_NeedleLaw;

namespace
{
using LawFn = float (*) (float) noexcept;

// One expected angle for one face. A tolerance of 0 makes EXPECT_NEAR demand the exact float,
// which is how the stop angles are checked.
struct AngleCase
{
    const char* face;
    LawFn law;
    float levelDb, expected, tolerance;
};

/** The VU pieces as the printed scales were fitted (a piece's own value, not held to its
    bounds): what the marks of the face pictures were placed by. */
double printedVu1 (double a)
{
    // p is the amplitude ratio of the level, so -20 dB gives p = 0.1.
    const double p = std::pow (10.0, a / 20.0);
    // The lower bound of each piece is exclusive, so exactly -10 uses the middle piece. For
    // example -10 gives 1.215 × 0.31623 + 5.353 = 5.7372, and 0 gives 1.2 + 5.376 = 6.576,
    // matching the first test's VU1 cases.
    return a < -10 ? 0.9477 * p + 5.45 : a < 0 ? 1.215 * p + 5.353 : 1.2 * p + 5.376;
}

double printedVu2 (double a)
{
    const double p = std::pow (10.0, a / 20.0);
    // Four pieces split at -10, -5 and 0, each split level belonging to the piece above it.
    return a < -10  ? 0.724 * p + 5.427
           : a < -5 ? 1.105 * p + 5.307
           : a < 0  ? 1.386 * p + 5.151
                    : 1.389 * p + 5.143;
}

struct ScaleMark
{
    float levelDb, degrees; // the picture's table: the angle without the added whole turn
};

// clang-format off
const ScaleMark vu1Marks[] = { { -20, -42.31f }, { -10, -31.28f }, { -7, -22.20f }, { -6, -18.41f }, { -5, -14.15f },
                               { -4, -9.37f }, { -3, -4.01f }, { -2, 2.00f }, { -1, 8.75f }, { -0.5f, 12.42f },
                               { 0, 16.78f }, { 0.5f, 20.85f }, { 1, 25.17f }, { 2, 34.58f }, { 3, 45.14f } };
// VU2's table has no half-dB marks, so it holds 13 marks to VU1's 15.
const ScaleMark vu2Marks[] = { { -20, -44.91f }, { -10, -35.91f }, { -7, -27.65f }, { -6, -24.20f }, { -5, -20.21f },
                               { -4, -14.76f }, { -3, -8.65f }, { -2, -1.79f }, { -1, 5.91f }, { 0, 14.26f },
                               { 1, 23.97f }, { 2, 34.86f }, { 3, 47.09f } };
// clang-format on

constexpr double twoPi = juce::MathConstants<double>::twoPi;
} // namespace

TEST (NeedleLaw, AnglesAtStopsAndKnownLevels)
{
    // dBFS gives the same angle at -40 and -50 dB, so below -40 the needle rests on its lower
    // stop. VU1 at -22 lies below where the printed -10 piece would put it, so the law does not
    // simply extend that piece.
    const AngleCase cases[] = {
        { "dBFS", Law::dbfs, -40.0f, -0.8545132f, 0.0f }, { "dBFS", Law::dbfs, 0.0f, 0.6479875f, 1.0e-6f },
        { "dBFS", Law::dbfs, 6.0f, 0.8733628f, 0.0f },    { "dBFS", Law::dbfs, -50.0f, -0.8545132f, 0.0f },
        { "PPM", Law::ppm, -22.5f, -0.7853982f, 0.0f },   { "PPM", Law::ppm, 6.0f, 0.8138297f, 0.0f },
        { "VU1", Law::vu1, -10.0f, 5.7372f, 1.0e-4f },    { "VU1", Law::vu1, 0.0f, 6.576f, 1.0e-6f },
        { "VU1", Law::vu1, -22.0f, 5.54477f, 0.0f },      { "VU1", Law::vu1, 3.2f, 7.071045f, 0.0f },
        { "VU2", Law::vu2, -22.0f, 5.4994f, 0.0f },       { "VU2", Law::vu2, 3.2f, 7.105015f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.law (c.levelDb), c.expected, c.tolerance) << c.face << " at " << c.levelDb;
}

TEST (NeedleLaw, PrintedVuMarksKeepTheirAngles)
{
    struct Face
    {
        const char* name;
        LawFn law;
        double (*printed) (double);
        const ScaleMark* begin;
        const ScaleMark* end;
    };

    const Face faces[] = { { "VU1", Law::vu1, printedVu1, std::begin (vu1Marks), std::end (vu1Marks) },
                           { "VU2", Law::vu2, printedVu2, std::begin (vu2Marks), std::end (vu2Marks) } };

    for (const auto& face : faces)
    {
        // Each mark is checked twice: against the printed piece within 1e-5 rad, and against the
        // picture's table within 0.005°. For VU1 at 0 dB, 6.576 - 2π = 0.29281 rad, which is
        // 16.78°, the table's value.
        for (auto* m = face.begin; m != face.end; ++m)
        {
            const double angle = face.law (m->levelDb);
            EXPECT_NEAR (angle, face.printed (m->levelDb), 1.0e-5) << face.name << " mark " << m->levelDb;
            EXPECT_NEAR (juce::radiansToDegrees (angle - twoPi), m->degrees, 0.005)
                << face.name << " mark " << m->levelDb;
        }
    }
}

TEST (NeedleLaw, RisingLevelNeverTurnsANeedleBack)
{
    const std::pair<const char*, LawFn> laws[] = { { "dBFS", Law::dbfs },
                                                   { "PPM", Law::ppm },
                                                   { "VU1", Law::vu1 },
                                                   { "VU2", Law::vu2 } };

    for (const auto& [name, law] : laws)
    {
        float previous = law (-30.0f);
        // Covers -30 dB to +6 dB in 0.01 dB steps. Each level is computed from the step count
        // rather than summed, so rounding does not build up over the 3600 steps.
        for (int step = 1; step <= 3600; ++step)
        {
            const float level = -30.0f + 0.01f * (float) step;
            const float angle = law (level);
            // Equal angles pass, so flat stretches at a stop are allowed. ASSERT ends the whole
            // test at the first backward step, so later laws are then left unchecked.
            ASSERT_GE (angle, previous) << name << " steps back at " << level << " dB";
            previous = angle;
        }
    }
}
