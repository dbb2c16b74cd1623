/*
 * Runs the needle and bar meters. process writes each channel's newest-hop peak and frame RMS in
 * dB into the block record. applyPendingChanges turns requests from other threads into response
 * changes and resets. applyReset puts both records at the response's rest level and publishes
 * them. The constructor and prepare call applyReset directly.
 */
#include "MNeedleEngine.h"

#include "MeterMath.h"

namespace juce::qv::dsp_meter
{
template <int NumChannels, int RecordChannels, typename Record, typename Response>
MNeedleEngine<NumChannels, RecordChannels, Record, Response>::MNeedleEngine (const MClock& clockToUse)
    : Base (Record::makeFloor(), clockToUse)
{
    // Requests start equal to the response's own settings, so the first pass sees no style change
    // and does no extra reset.
    requestedStyle.store (response.style);
    requestedShift.store (response.shift);
    requestedKeepMax.store (response.keepMax != 0);
    applyReset();
}

template <int NumChannels, int RecordChannels, typename Record, typename Response>
void MNeedleEngine<NumChannels, RecordChannels, Record, Response>::prepare (int, int, double)
{
    applyPendingChanges();
    // Clears a request made since the call above, because the reset follows at once.
    resetRequested.store (false);
    applyReset();
    for (auto& w : rmsWindows)
        w.invalidate(); // the frame provider starts again from silence
}

template <int NumChannels, int RecordChannels, typename Record, typename Response>
void MNeedleEngine<NumChannels, RecordChannels, Record, Response>::process (
    const juce::AudioBuffer<float>& frame,
    int hop)
{
    const int n = frame.getNumSamples();
    const int channels = juce::jmin (frame.getNumChannels(), RecordChannels);
    // For a cleared or empty frame, both amplitudes stay at zero and the window is marked invalid.
    const bool silent = frame.hasBeenCleared();

    for (int c = 0; c < channels; ++c)
    {
        float peak = 0.0f, rms = 0.0f;
        if (! silent && n >= 1)
        {
            const float* data = frame.getReadPointer (c);
            // update returns the frame's sum of squares, and dividing by n gives the mean square.
            // Example: a steady ±0.5 square wave gives 0.25 n, so the RMS is 0.5.
            rms = (float) std::sqrt (rmsWindows[c].update (data, n, hop) / (double) n);
            peak = meter_math::peakOfNewest (data, n, hop);
        }
        else
        {
            rmsWindows[c].invalidate();
        }

        const float peakDb = meter_math::amplitudeToDb (peak, lowestAmplitude, highestAmplitude);
        const float rmsDb = meter_math::amplitudeToDb (rms, lowestAmplitude, highestAmplitude);
        auto& block = this->blockRecord;
        // Every hold and maximum field in the block record gets the fresh reading; the response
        // decides how the held record follows it.
        block.peak[c] = block.peakHold[c] = block.peakMax[c] = peakDb;
        block.rms[c] = block.rmsMax[c] = rmsDb;
    }
}

template <int NumChannels, int RecordChannels, typename Record, typename Response>
void MNeedleEngine<NumChannels, RecordChannels, Record, Response>::applyPendingChanges() noexcept
{
    // exchange clears the flag as it reads it, so each request is served once; a style change
    // below also forces a reset.
    bool reset = resetRequested.exchange (false);

    const float shift = requestedShift.load();
    // A shift moves only the rest level and does not reset.
    if (shift != response.shift)
        response.applyShift (shift);

    const int style = requestedStyle.load();
    if (style != response.style)
    {
        response.applyStyle (style);
        reset = true;
    }

    response.keepMax = requestedKeepMax.load() ? 1 : 0;

    if (reset)
        applyReset();
}

template <int NumChannels, int RecordChannels, typename Record, typename Response>
void MNeedleEngine<NumChannels, RecordChannels, Record, Response>::applyReset() noexcept
{
    // The rest level is the reference less the shift; both maxima in both records go to
    // Response::restMax.
    const float level = response.resetLevel();
    this->blockRecord.fill (level, Response::restMax);
    this->heldRecord.fill (level, Response::restMax);
    response.clearHolds();
    this->publishHeldAndRestartReaders();
}

template class MNeedleEngine<2, 2, MData_VU_dbfs<2>, MResponse_VU_dbfs<2, 2>>;
template class MNeedleEngine<2, 2, MData_Dorr<2>, MResponse_Dorr<2, 2>>;
} // namespace juce::qv::dsp_meter
