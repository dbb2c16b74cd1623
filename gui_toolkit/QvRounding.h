#pragma once

#include <cmath>

namespace juce::qv
{
/** A length computed from a scale, rounded to the nearest integer with halves going to the even
    neighbour (the default rounding mode, which nothing in the GUI changes). */
inline int roundHalfEven (double value) noexcept { return (int) std::nearbyint (value); }
} // namespace juce::qv
