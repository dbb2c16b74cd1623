#pragma once

#include <cstdint>

namespace juce::qv::dsp_meter
{
/** An OVER count shown from a reset on, for a counter that the reset cannot reach (a node's
    counters, or a hub count that another thread restarts later).

    restartFrom keeps the count seen at the reset; since gives the count less that base. A count
    below the base means the counter itself was restarted meanwhile, so it is shown as it is from
    then on. Plain value; used by one thread. */
class OverCountSinceReset
{
public:
    void restartFrom (std::uint64_t countAtReset) noexcept { base = countAtReset; }

    std::uint64_t since (std::uint64_t count) noexcept
    {
        if (count < base)
            base = 0;
        return count - base;
    }

    std::uint64_t getBase() const noexcept { return base; }

private:
    std::uint64_t base = 0;
};
} // namespace juce::qv::dsp_meter
