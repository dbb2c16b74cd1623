/*
 * Gives held records their needle ballistics. update raises held values to the block's, restarting
 * their fall rates and hold timers. decay lowers them toward the rest level, or the maxima toward
 * maxFloor, dividing each drop by a per-channel rate. blend mixes the record fields by a factor.
 * The per-channel rates and timers are shared between update and decay, so each fall depends on
 * the last rise.
 */
#include "MNeedleResponse.h"

#include "MBallistics.h"
#include "MData_Dorr.h"
#include "MData_VU_dbfs.h"

#include <cmath>

namespace juce::qv::dsp_meter
{
template <int NumChannels, typename Record, int RecordChannels>
MNeedleResponse<NumChannels, Record, RecordChannels>::MNeedleResponse (float initialReference) noexcept
    : reference (initialReference), restLevel (initialReference)
{
    for (int c = 0; c < RecordChannels; ++c)
    {
        // Every rate starts at initialRate and every timer at zero, the same state a rise leaves.
        peakRate[c] = holdRate[c] = peakMaxRate[c] = rmsRate[c] = rmsMaxRate[c] = initialRate;
        holdTimer[c] = peakMaxTimer[c] = rmsMaxTimer[c] = 0.0f;
    }
}

template <int NumChannels, typename Record, int RecordChannels>
void MNeedleResponse<NumChannels, Record, RecordChannels>::applyStyle (int newStyle) noexcept
{
    style = newStyle;
    reference = referenceLevelFor (newStyle);
    // The rest level follows both settings, for example a reference of -18 with a shift of 2 rests
    // at -20.
    restLevel = reference - shift;
}

template <int NumChannels, typename Record, int RecordChannels>
void MNeedleResponse<NumChannels, Record, RecordChannels>::applyShift (float newShift) noexcept
{
    shift = newShift;
    restLevel = reference - shift;
}

template <int NumChannels, typename Record, int RecordChannels>
void MNeedleResponse<NumChannels, Record, RecordChannels>::clearHolds() noexcept
{
    for (int c = 0; c < RecordChannels; ++c)
    {
        // A rise sets these timers to 0; a clear sets them to the released values instead.
        holdTimer[c] = releasedPeakTimersSeconds;
        peakMaxTimer[c] = releasedPeakTimersSeconds;
        rmsMaxTimer[c] = releasedRmsMaxTimerSeconds;
    }
}

template <int NumChannels, typename Record, int RecordChannels>
void MNeedleResponse<NumChannels, Record, RecordChannels>::update (const Record& block, Record& held)
{
    for (int c = 0; c < RecordChannels; ++c)
    {
        // When riseTo reports a rise, only that needle's fall rate restarts.
        if (riseTo (held.peak[c], block.peak[c]))
            peakRate[c] = initialRate;
        // peakHold follows the already raised peak. A new hold also copies the peak into peakMax
        // and restarts both of their timers.
        if (riseTo (held.peakHold[c], held.peak[c]))
        {
            held.peakMax[c] = held.peak[c];
            holdRate[c] = peakMaxRate[c] = initialRate;
            holdTimer[c] = peakMaxTimer[c] = 0.0f;
        }
        if (riseTo (held.rms[c], block.rms[c]))
            rmsRate[c] = initialRate;
        // rmsMax rises from the held RMS, not from the block's RMS.
        if (riseTo (held.rmsMax[c], held.rms[c]))
        {
            rmsMaxRate[c] = initialRate;
            rmsMaxTimer[c] = 0.0f;
        }
    }
}

template <int NumChannels, typename Record, int RecordChannels>
void MNeedleResponse<NumChannels, Record, RecordChannels>::decay (Record& held, double elapsedSeconds)
{
    const float dt = (float) elapsedSeconds;
    // Steps scale with elapsed time: for example 0.05 s at 20 steps per second is one step.
    const float steps = stepsPerSecond * dt;
    const float shrink = std::pow (rateShrinkPerStep, steps);

    auto fall = [steps, shrink] (float& v, float target, float& rate)
    {
        // Values at or below the target, and NaN, are left alone.
        if (! (v > target))
            return;
        const float d = (v - target) * steps;
        // Example: 10 dB above the target with 1 step and a rate of 4 drops 2.5 dB. Once the
        // distance times steps is within landingStepDb, the value lands on the target.
        v = d > landingStepDb ? v - d / rate : target;
        // The rate is multiplied by shrink on each call only while it is at or above
        // shrinkingRateFloor.
        if (rate >= shrinkingRateFloor)
            rate *= shrink;
    };

    for (int c = 0; c < RecordChannels; ++c)
    {
        fall (held.peak[c], restLevel, peakRate[c]);
        // peakHold falls only through holdThenFall, which is given its timer, peakHoldSeconds and
        // dt.
        holdThenFall (holdTimer[c],
                      peakHoldSeconds,
                      dt,
                      [&] { fall (held.peakHold[c], restLevel, holdRate[c]); });
        fall (held.rms[c], restLevel, rmsRate[c]);

        // With keepMax set, neither maximum decays; they change only on a rise or a reset.
        if (keepMax == 0)
        {
            // The maxima fall toward maxFloor, not toward the rest level.
            holdThenFall (peakMaxTimer[c],
                          peakMaxHoldSeconds,
                          dt,
                          [&] { fall (held.peakMax[c], maxFloor, peakMaxRate[c]); });
            holdThenFall (rmsMaxTimer[c],
                          rmsMaxHoldSeconds,
                          dt,
                          [&] { fall (held.rmsMax[c], maxFloor, rmsMaxRate[c]); });
        }
    }
}

template <int NumChannels, typename Record, int RecordChannels>
void MNeedleResponse<NumChannels, Record, RecordChannels>::blend (Record& previous,
                                                                  const Record& current,
                                                                  Record& out,
                                                                  float factor)
{
    // Only the five listed fields are blended, over RecordChannels channels.
    blendChannels (previous,
                   current,
                   out,
                   factor,
                   RecordChannels,
                   &Record::peak,
                   &Record::peakHold,
                   &Record::rms,
                   &Record::peakMax,
                   &Record::rmsMax);
}

template class MNeedleResponse<2, MData_VU_dbfs<2>, 2>;
template class MNeedleResponse<2, MData_Dorr<2>, 2>;
} // namespace juce::qv::dsp_meter
