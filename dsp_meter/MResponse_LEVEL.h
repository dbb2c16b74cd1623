#pragma once

#include "MBallistics.h"
#include "MData_LEVEL.h"
#include "MResponse.h"

#include <cstdint>

namespace juce::qv::dsp_meter
{
/** Ballistics of the level bars: instant rise, a constant fall of 32 dB/s down to -120, a 1 s
    peak hold, a maximum that stays until a level reset, and a clip flag latched until a level
    reset. Plain state, owned by the thread that owns the held record. */
template <int NumChannels>
class MResponse_LEVEL : public MResponse<NumChannels, MData_LEVEL>
{
public:
    static constexpr int channels = MData_LEVEL::numChannels;
    static constexpr double fallDbPerSecond = 32.0;
    static constexpr float holdSeconds = 1.0f;
    static constexpr float maxHoldSeconds = 1000000.0f;

    float holdTimer[channels];
    float maxTimer[channels];
    std::uint8_t clipLatch[channels];

    MResponse_LEVEL() noexcept
    {
        for (int c = 0; c < channels; ++c)
        {
            holdTimer[c] = holdSeconds;
            maxTimer[c] = maxHoldSeconds;
            clipLatch[c] = 0;
        }
    }

    /** Level reset: both holds are over, so values fall from the next decay on, and the
        next decay clears the clip flags. */
    void releaseHolds() noexcept
    {
        for (int c = 0; c < channels; ++c)
        {
            holdTimer[c] = 2.0f;
            maxTimer[c] = 1000001.0f;
            clipLatch[c] = 0;
        }
    }

    void update (const MData_LEVEL& block, MData_LEVEL& held) override
    {
        for (int c = 0; c < channels; ++c)
        {
            riseTo (held.level[c], block.level[c]);
            if (riseTo (held.peakHold[c], block.peakHold[c]))
                holdTimer[c] = 0.0f;
            if (riseTo (held.peakMax[c], block.peakMax[c]))
                maxTimer[c] = 0.0f;
            if (block.clip[c] == 1)
            {
                held.clip[c] = 1;
                clipLatch[c] = 1;
            }
        }
    }

    void decay (MData_LEVEL& held, double elapsedSeconds) override
    {
        const double step = fallDbPerSecond * elapsedSeconds;
        auto fall = [step] (float& v) { fallToFloor (v, step, MData_LEVEL::floorLevel); };

        for (int c = 0; c < channels; ++c)
        {
            fall (held.level[c]);
            holdThenFall (holdTimer[c],
                          holdSeconds,
                          (float) elapsedSeconds,
                          [&] { fall (held.peakHold[c]); });
            holdThenFall (maxTimer[c],
                          maxHoldSeconds,
                          (float) elapsedSeconds,
                          [&] { fall (held.peakMax[c]); });

            if (clipLatch[c] == 0)
                held.clip[c] = 0;
        }
    }

    void interpolate (MData_LEVEL& previous,
                      double& previousTime,
                      const MData_LEVEL& current,
                      const double& currentTime,
                      MData_LEVEL& out,
                      double now) override
    {
        const float f = blendFactor (previousTime,
                                     currentTime,
                                     now,
                                     MResponse<NumChannels, MData_LEVEL>::readLatencySeconds);
        blendChannels (previous,
                       current,
                       out,
                       f,
                       channels,
                       &MData_LEVEL::level,
                       &MData_LEVEL::peakHold,
                       &MData_LEVEL::peakMax);
        for (int c = 0; c < channels; ++c)
            out.clip[c] = current.clip[c];
        previousTime = currentTime;
        previous = out;
    }
};
} // namespace juce::qv::dsp_meter
