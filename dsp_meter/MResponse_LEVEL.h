#pragma once

#include "MData_LEVEL.h"
#include "MResponse.h"

#include <cstdint>

namespace juce::qv::dsp_meter
{
/** Ballistics of the level bars: instant rise, a constant fall of 32 dB/s down to -120, a 1 s
    peak hold, a maximum that stays until a level reset (its hold, a million seconds, never
    runs out in practice), and a clip flag latched until a level reset. Timers count the
    seconds since their value last rose. Plain state, owned by the thread that owns the held
    record. */
template <int NumChannels>
class MResponse_LEVEL : public MResponse<NumChannels, MData_LEVEL>
{
public:
    static constexpr int channels = MData_LEVEL::numChannels;
    static constexpr double fallDbPerSecond = 32.0;
    static constexpr float holdSeconds = 1.0f;
    static constexpr float maxHoldSeconds = 1000000.0f;
    /** Timers after a level reset: past both holds, so the values fall from the next decay. */
    static constexpr float releasedHoldTimerSeconds = 2.0f;
    static constexpr float releasedMaxTimerSeconds = maxHoldSeconds + 1.0f;

    float holdTimer[channels];
    float maxTimer[channels];
    std::uint8_t clipLatch[channels];

    MResponse_LEVEL() noexcept;

    /** Level reset: both holds are over, so values fall from the next decay on, and the
        next decay clears the clip flags. */
    void releaseHolds() noexcept;

    void update (const MData_LEVEL& block, MData_LEVEL& held) override;
    void decay (MData_LEVEL& held, double elapsedSeconds) override;

protected:
    void blend (MData_LEVEL& previous, const MData_LEVEL& current, MData_LEVEL& out, float factor) override;
};

extern template class MResponse<2, MData_LEVEL>;
extern template class MResponse_LEVEL<2>;
} // namespace juce::qv::dsp_meter
