#pragma once

#include "QvMeterFiniteLevel.h"

#include <cmath>

namespace juce::qv
{
/** A correlation reading as the meters draw it: NaN as no correlation (0), anything else held to
    -1..+1 by the one non-finite gate. Pure; any thread. */
inline float correlationReading (float r) noexcept
{
    return std::isnan (r) ? 0.0f : finiteMeterLevel (r, -1.0f, 1.0f);
}
} // namespace juce::qv
