/*
 * Reads CLOCK_MONOTONIC as nanoseconds and converts seconds to ticks.
 */
#include "MonotonicClock.h"

#include <ctime>

namespace juce::qv::platform
{
std::uint64_t MonotonicClock::nowTicks() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (std::uint64_t) t.tv_sec * ticksPerSecond + (std::uint64_t) t.tv_nsec;
}

std::uint64_t MonotonicClock::secondsToTicks (double seconds) noexcept
{
    // Adding 0.5 before truncating rounds to the nearest tick. Zero and negative seconds give 0.
    return seconds <= 0.0 ? 0u : (std::uint64_t) (seconds * (double) ticksPerSecond + 0.5);
}
} // namespace juce::qv::platform
