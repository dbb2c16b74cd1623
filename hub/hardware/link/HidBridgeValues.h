#pragma once

#include <cmath>

/** The arithmetic every meter bridge shares. */
namespace HidBridgeValues
{
/** One step of the bridges' one-pole smoothing, taken once per device update. */
inline float smooth (float previous, float measured) noexcept
{
    return previous + (measured - previous) * 0.5f;
}

/** A measured value fit to enter a smoother, a hold or a device field: NaN reads as the meter's
    floor, -inf as the floor and +inf as the ceiling; finite values pass unchanged. */
inline float finiteOr (float value, float floor, float ceiling) noexcept
{
    if (std::isnan (value))
        return floor;
    if (std::isinf (value))
        return value > 0.0f ? ceiling : floor;
    return value;
}

/** A measured value limited to [low, high], NaN reading as `restValue`. */
inline float finiteIn (float value, float restValue, float low, float high) noexcept
{
    if (std::isnan (value))
        return restValue;
    return value < low ? low : (value > high ? high : value);
}
} // namespace HidBridgeValues
