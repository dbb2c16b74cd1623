#pragma once

#include <cstdint>
#include <functional>

/** Whole seconds since boot, the unit of every stamp and heartbeat in the segment. Hub and node
    both take them from here so their values compare.

    They come from the 64-bit monotonic millisecond clock, rounded to the nearest second (ties to
    even), and are stored as 32 bits: that range lasts 136 years, so no comparison ever sees a
    wrapped value. Thread contract: every function may be called from any thread; none allocates
    or blocks.
*/
struct ShmSeconds
{
    /** Milliseconds since boot from the platform's monotonic clock (the base of JUCE's millisecond
        counter and of the engine's time). */
    static uint64_t monotonicMilliseconds() noexcept;

    static uint32_t fromMilliseconds (uint64_t milliseconds) noexcept;

    static uint32_t now() noexcept { return fromMilliseconds (monotonicMilliseconds()); }

    /** True when `stamp` lies at least `seconds` behind `now`. A stamp ahead of now (another clock,
        a node that started later) is never behind. */
    static constexpr bool isBehindBy (uint32_t now, uint32_t stamp, uint32_t seconds) noexcept
    {
        return now > stamp && now - stamp >= seconds;
    }
};

/** Where an object takes its seconds from; tests put a hand-set clock here. Called on the thread
    that uses the object, so it must be cheap and must not block. */
using ShmSecondsClock = std::function<uint32_t()>;

inline ShmSecondsClock systemShmSecondsClock()
{
    return [] { return ShmSeconds::now(); };
}
