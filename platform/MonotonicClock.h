#pragma once

#include <cstdint>

namespace juce::qv::platform
{
/** Monotonic clock of the engine and of shared-memory time stamps.

    Ticks are nanoseconds of CLOCK_MONOTONIC (time since boot, never set back), the base that
    JUCE's high-resolution millisecond counter uses on Linux, so nowSeconds() equals
    Time::getMillisecondCounterHiRes() / 1000. All calls are lock-free and safe on the audio
    thread (clock_gettime is served from the vDSO without a system call).
*/
class MonotonicClock
{
public:
    static constexpr std::uint64_t ticksPerSecond = 1000000000ull;

    /** Raw ticks (nanoseconds since boot). */
    static std::uint64_t nowTicks() noexcept;

    static double ticksToSeconds (std::uint64_t ticks) noexcept { return (double) ticks * 1.0e-9; }
    static double ticksToMilliseconds (std::uint64_t ticks) noexcept { return (double) ticks * 1.0e-6; }
    static std::uint64_t secondsToTicks (double seconds) noexcept;

    /** Seconds since boot as a double: the engine's time base. */
    static double nowSeconds() noexcept { return ticksToSeconds (nowTicks()); }

    /** Milliseconds since boot with sub-millisecond resolution. */
    static double nowMillisecondsHiRes() noexcept { return ticksToMilliseconds (nowTicks()); }
};
} // namespace juce::qv::platform
