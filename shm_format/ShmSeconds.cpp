/*
 * Supplies the millisecond source and the millisecond-to-whole-second rounding behind
 * ShmSeconds::now.
 */
#include "ShmSeconds.h"

#include "platform/MonotonicClock.h"

uint64_t ShmSeconds::monotonicMilliseconds() noexcept
{
    constexpr auto ticksPerMillisecond = juce::qv::platform::MonotonicClock::ticksPerSecond / 1000u;
    return juce::qv::platform::MonotonicClock::nowTicks() / ticksPerMillisecond;
}

uint32_t ShmSeconds::fromMilliseconds (uint64_t milliseconds) noexcept
{
    auto seconds = milliseconds / 1000u;
    const auto rest = milliseconds % 1000u;

    // Example: 1500 ms gives second 1 with rest 500, and 1 is odd, so 2; 2500 ms stays at 2; 1501
    // ms gives 2.
    if (rest > 500u || (rest == 500u && (seconds & 1u) != 0))
        ++seconds;

    return (uint32_t) seconds;
}
