#pragma once

/** The level-to-angle laws of the four needle faces: the angle (radians, 0 straight up,
    clockwise positive) at which a face's needle stands for a smoothed level in dB. Single
    precision throughout. The VU angles carry one added whole turn, as the faces' constants do.

    dBFS and PPM are straight lines in dB between their stops. The VU laws are piecewise fits of
    the printed scales; each piece is held between the angle where it starts and the angle where
    the next one starts, so the needle never steps back while the level rises. At the printed
    marks the pieces lie inside those bounds, so the marks keep their angles.

    Pure functions and constants; any thread.
*/
namespace QVTL_NeedleLaw
{
/** The levels at which a face's needle stops at its left and right end, and its angles there. */
struct Stops
{
    float minLevel, maxLevel, minAngle, maxAngle;
};

constexpr Stops dbfsStops { -40.0f, 6.0f, -0.8545132f, 0.8733628f };
constexpr Stops ppmStops { -22.5f, 6.0f, -0.7853982f, 0.8138297f };
constexpr Stops vu1Stops { -22.0f, 3.2f, 5.54477f, 7.071045f };
constexpr Stops vu2Stops { -22.0f, 3.2f, 5.4994f, 7.105015f };

float dbfs (float levelDb) noexcept;
float ppm (float levelDb) noexcept;
float vu1 (float levelDb) noexcept;
float vu2 (float levelDb) noexcept;
} // namespace QVTL_NeedleLaw
