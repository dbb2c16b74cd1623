/*
 * Level-bar ballistics across the record's channels. update raises the held level, peak hold and
 * maximum to a new block's values, and each rise of the peak hold or maximum restarts its
 * seconds-since-rise timer. decay advances the timers and lets values fall at 32 dB per second.
 * The clip flag follows its own latch, so only releaseHolds followed by a decay clears it.
 */
#include "MResponse_LEVEL.h"

#include "MBallistics.h"

namespace juce::qv::dsp_meter
{
template <int NumChannels>
MResponse_LEVEL<NumChannels>::MResponse_LEVEL() noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        // Each timer starts as if its value last rose one full hold ago.
        holdTimer[c] = holdSeconds;
        maxTimer[c] = maxHoldSeconds;
        clipLatch[c] = 0;
    }
}

template <int NumChannels>
void MResponse_LEVEL<NumChannels>::releaseHolds() noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        holdTimer[c] = releasedHoldTimerSeconds;
        maxTimer[c] = releasedMaxTimerSeconds;
        clipLatch[c] = 0;
    }
}

template <int NumChannels>
void MResponse_LEVEL<NumChannels>::update (const MData_LEVEL& block, MData_LEVEL& held)
{
    for (int c = 0; c < channels; ++c)
    {
        riseTo (held.level[c], block.level[c]);
        // A rise sets the seconds-since-rise count back to 0; the plain level has no timer and
        // falls on every decay.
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

template <int NumChannels>
void MResponse_LEVEL<NumChannels>::decay (MData_LEVEL& held, double elapsedSeconds)
{
    // At 0.02 s elapsed the step is 32 * 0.02 = 0.64 dB.
    const double step = fallDbPerSecond * elapsedSeconds;
    auto fall = [step] (float& v) { fallToFloor (v, step, MData_LEVEL::floorLevel); };

    for (int c = 0; c < channels; ++c)
    {
        fall (held.level[c]);
        holdThenFall (holdTimer[c], holdSeconds, (float) elapsedSeconds, [&] { fall (held.peakHold[c]); });
        holdThenFall (maxTimer[c], maxHoldSeconds, (float) elapsedSeconds, [&] { fall (held.peakMax[c]); });

        // Only a released latch lets decay clear the flag; any new clip in update latches it
        // again.
        if (clipLatch[c] == 0)
            held.clip[c] = 0;
    }
}

template <int NumChannels>
void MResponse_LEVEL<NumChannels>::blend (MData_LEVEL& previous,
                                          const MData_LEVEL& current,
                                          MData_LEVEL& out,
                                          float factor)
{
    blendChannels (previous,
                   current,
                   out,
                   factor,
                   channels,
                   &MData_LEVEL::level,
                   &MData_LEVEL::peakHold,
                   &MData_LEVEL::peakMax);
    for (int c = 0; c < channels; ++c)
        out.clip[c] = current.clip[c];
}

// Two-channel instantiation, matching the extern declaration in the header.
template class MResponse_LEVEL<2>;
} // namespace juce::qv::dsp_meter
