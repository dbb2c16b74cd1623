/*
 * Implements the four level-to-angle laws. Each law goes through withinStops, which pins a level
 * at or beyond a face's stops to that stop's angle and hands any other level to the face's
 * formula. dBFS and PPM use a straight line in dB; the two VU faces pick a piece from their table
 * in piecewise and clamp its result between that piece's start angle and the next one's.
 */
#include "QVTL_NeedleLaws.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

namespace QVTL_NeedleLaw
{
namespace
{
    // Level tests in the faces' order: the lower stop first.
    template <typename Law>
    float withinStops (float a, const Stops& stops, Law&& law) noexcept
    {
        if (a <= stops.minLevel)
            return stops.minAngle;
        if (a >= stops.maxLevel)
            return stops.maxAngle;
        return law (a);
    }

    /** One piece of a VU law, gain x 10^(a/20) + offset, from fromDb on; it may not leave
        [startAngle, the next piece's startAngle] (the upper stop for the last piece). */
    struct Piece
    {
        float fromDb, gain, offset, startAngle;
    };

    template <size_t N>
    float piecewise (float a, const Stops& stops, const std::array<Piece, N>& pieces) noexcept
    {
        return withinStops (a,
                            stops,
                            [&] (float level)
                            {
                                // Searches down from the last piece to the first one whose fromDb
                                // the level reaches, with piece 0 as the fallback. For vu1, -5 dB
                                // stops at piece 1 (from -10) and -12 dB at piece 0 (from -22).
                                size_t i = N - 1;
                                while (i > 0 && level < pieces[i].fromDb)
                                    --i;

                                // The last piece has no next piece, so the face's upper stop angle
                                // caps it.
                                const float upper = i + 1 < N ? pieces[i + 1].startAngle : stops.maxAngle;
                                const float angle =
                                    pieces[i].gain * std::pow (10.0f, level / 20.0f) + pieces[i].offset;
                                return juce::jlimit (pieces[i].startAngle, upper, angle);
                            });
    }

    // Columns are fromDb, gain, offset and startAngle. The first start angle of each table equals
    // the minAngle of that face's stops, so the lowest piece joins the lower stop.
    constexpr std::array<Piece, 3> vu1Pieces { {
        { -22.0f, 0.9477f, 5.45f, 5.54477f },
        { -10.0f, 1.215f, 5.353f, 5.737217f },
        { 0.0f, 1.2f, 5.376f, 6.576f },
    } };

    constexpr std::array<Piece, 4> vu2Pieces { {
        { -22.0f, 0.724f, 5.427f, 5.4994f },
        { -10.0f, 1.105f, 5.307f, 5.656432f },
        { -5.0f, 1.386f, 5.151f, 5.930405f },
        { 0.0f, 1.389f, 5.143f, 6.532f },
    } };
} // namespace

float dbfs (float levelDb) noexcept
{
    return withinStops (levelDb, dbfsStops, [] (float a) { return 0.03756252f * a + 0.64798754f; });
}

float ppm (float levelDb) noexcept
{
    return withinStops (levelDb, ppmStops, [] (float a) { return 0.056113258f * a + 0.47715014f; });
}

float vu1 (float levelDb) noexcept { return piecewise (levelDb, vu1Stops, vu1Pieces); }

float vu2 (float levelDb) noexcept { return piecewise (levelDb, vu2Stops, vu2Pieces); }
} // namespace QVTL_NeedleLaw
