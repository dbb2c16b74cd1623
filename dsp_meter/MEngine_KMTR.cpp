/*
 * Measures each channel's hop peak and whole-frame RMS on the K scale and raises the block
 * record's holds from them, while copyResults counts overs and hands out the held record. process
 * gets the RMS from windowSumOf, which feeds the channel's WindowSquareSum either raw samples or
 * K-weighted ones from the scratch buffer. The setters store a value, then raise settingsPending;
 * copyResults consumes that flag and runs applySettings, and applyPendingChanges consumes the clip
 * reset. prepare sizes the filters and scratch to the sample rate before process runs.
 */
#include "MEngine_KMTR.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace juce::qv::dsp_meter
{
template <int NumChannels, int NumLevels>
float MEngine_KMTR<NumChannels, NumLevels>::offsetOfScale (unsigned int scale) noexcept
{
    // Scales above 2 read entry 0, so scale 7 gives 12 dB, the same as K-12.
    return scaleOffsetsDb[scale <= 2 ? scale : 0];
}

template <int NumChannels, int NumLevels>
MEngine_KMTR<NumChannels, NumLevels>::MEngine_KMTR (const MClock& clockToUse)
    : Base (Record::makeFloor(), clockToUse)
{
}

template <int NumChannels, int NumLevels>
void MEngine_KMTR<NumChannels, NumLevels>::prepare (int, int, double sampleRate)
{
    for (auto& f : weightingFilters)
        f.prepare (sampleRate);
    // One 600 ms frame of samples, at least one: at 48 kHz that is 48000 * 600 / 1000 = 28800
    // samples.
    scratch.assign ((size_t) juce::jmax (1, (int) std::lround (sampleRate * frameMs / 1000.0)), 0.0f);
    for (auto& w : rmsWindows)
        w.invalidate(); // the frame provider starts again from silence

    // Both records go back to the floor and are published, so readers see no levels measured
    // before prepare.
    this->blockRecord = Record::makeFloor();
    this->heldRecord = Record::makeFloor();
    this->publishHeldAndRestartReaders();
}

template <int NumChannels, int NumLevels>
void MEngine_KMTR<NumChannels, NumLevels>::process (const juce::AudioBuffer<float>& frame, int hop)
{
    const int n = frame.getNumSamples();
    // The filter and window arrays hold measuredChannels entries, so no more channels than that
    // are read.
    const int channels = std::min ({ frame.getNumChannels(), NumChannels, measuredChannels });
    const bool silent = frame.hasBeenCleared();
    auto& block = this->blockRecord;

    for (int c = 0; c < channels; ++c)
    {
        float peak = 0.0f, rms = 0.0f;
        // A cleared or empty frame reads 0 for both values, which toKScale floors at -161 dBFS
        // plus the offset, e.g. -141 on K-20.
        if (! silent && n > 0)
        {
            const float* data = frame.getReadPointer (c);
            // Only the newest hop is scanned: with n = 28800 and hop = 4800 the loop covers
            // samples 24000 to 28799; a hop larger than n covers the whole frame and a negative
            // hop covers nothing.
            for (int i = std::max (0, n - std::max (0, hop)); i < n; ++i)
                peak = std::max (peak, std::abs (data[i])); // NaN never wins a max

            // The window's sum of squares over the whole frame is divided by n for the mean
            // square.
            rms = (float) std::sqrt (windowSumOf (c, data, n, hop) / n);
        }
        else
        {
            rmsWindows[c].invalidate();
        }

        block.rms[c] = toKScale (rms);
        block.peak[c] = toKScale (peak);
        // Holds only rise here; they come down only through a clip reset or a scale change.
        block.peakHold[c] = std::max (block.peakHold[c], block.peak[c]);
        block.rmsHold[c] = std::max (block.rmsHold[c], block.rms[c]);
    }
}

template <int NumChannels, int NumLevels>
double MEngine_KMTR<NumChannels, NumLevels>::windowSumOf (int channel,
                                                          const float* data,
                                                          int n,
                                                          int hop) noexcept
{
    // A frame longer than prepare allowed for is measured unweighted.
    const bool weigh = weighting && (size_t) n <= scratch.size();
    auto& window = rmsWindows[channel];
    // Stored hop sums are either all weighted or all unweighted, so switching the choice restarts
    // the window.
    if (windowWeighted[channel] != weigh)
    {
        window.invalidate();
        windowWeighted[channel] = weigh;
    }

    if (! weigh)
        return window.update (data, n, hop);

    // The filter sees every sample once, in stream order; only a window that starts afresh
    // weights the whole frame, from a cleared filter.
    auto& filter = weightingFilters[channel];
    // The whole-frame path weights the frame from a cleared filter; otherwise only the newest hop
    // is weighted, continuing the filter's state, and written at the tail of scratch.
    if (window.needsWholeFrame (n, hop))
    {
        std::copy (data, data + n, scratch.data());
        filter.reset();
        filter.process (scratch.data(), n);
    }
    else
    {
        std::copy (data + n - hop, data + n, scratch.data() + n - hop);
        filter.process (scratch.data() + n - hop, hop);
    }
    return window.update (scratch.data(), n, hop);
}

template <int NumChannels, int NumLevels>
void MEngine_KMTR<NumChannels, NumLevels>::copyResults (Record& out, double)
{
    bool expected = true;
    // The flag is cleared only if it is set; a request raised after this point stays pending for
    // the next pass.
    if (settingsPending.compare_exchange_strong (expected, false))
        applySettings();

    auto& block = this->blockRecord;
    for (int c = 0; c < NumChannels; ++c)
    {
        // One over is counted per pass, not per sample, when either value lies above offset, i.e.
        // above full scale: on K-20 an amplitude of 1.0 reads exactly 20 and is not counted, 1.1
        // reads about 20.83 and is.
        if (block.peak[c] > offset || block.rms[c] > offset)
            ++block.overCount[c];
        // Only the over count is copied into the held record, so out carries this pass's count.
        this->heldRecord.overCount[c] = block.overCount[c];
    }
    out = this->heldRecord;
}

template <int NumChannels, int NumLevels>
void MEngine_KMTR<NumChannels, NumLevels>::applyPendingChanges() noexcept
{
    // Reads and clears the request in one step.
    if (! clipResetRequested.exchange (false))
        return;

    auto& block = this->blockRecord;
    for (int c = 0; c < NumChannels; ++c)
    {
        // Holds restart from the current values, and the counts clear in both records before the
        // result is published.
        block.peakHold[c] = block.peak[c];
        block.rmsHold[c] = block.rms[c];
        block.overCount[c] = 0;
        this->heldRecord.overCount[c] = 0;
    }
    response.releaseHolds (this->heldRecord);
    this->publishHeldAndRestartReaders();
}

template <int NumChannels, int NumLevels>
void MEngine_KMTR<NumChannels, NumLevels>::setScale (unsigned int newScale) noexcept
{
    // The value is stored before the flag, so a worker that sees the flag also reads this value.
    requestedScale.store (newScale);
    settingsPending.store (true);
}

template <int NumChannels, int NumLevels>
void MEngine_KMTR<NumChannels, NumLevels>::setWeighting (bool shouldWeight) noexcept
{
    requestedWeighting.store (shouldWeight);
    settingsPending.store (true);
}

template <int NumChannels, int NumLevels>
void MEngine_KMTR<NumChannels, NumLevels>::setHoldTime (float seconds) noexcept
{
    requestedHoldTime.store (seconds);
    settingsPending.store (true);
}

template <int NumChannels, int NumLevels>
float MEngine_KMTR<NumChannels, NumLevels>::toKScale (float v) const noexcept
{
    // The negated test also sends NaN to the floor; e.g. v = 1.0 reads exactly offset.
    if (! (v >= lowestAmplitude))
        v = lowestAmplitude;
    else if (v > highestAmplitude)
        v = highestAmplitude;
    return 20.0f * std::log10 (v) + offset;
}

template <int NumChannels, int NumLevels>
void MEngine_KMTR<NumChannels, NumLevels>::applySettings() noexcept
{
    weighting = requestedWeighting.load();

    const unsigned int newScale = requestedScale.load();
    if (newScale != scale)
    {
        scale = newScale;
        const float old = offset;
        // A scale above 2 is recorded but keeps the old offset, so the shift is 0.
        if (newScale <= 2)
        {
            offset = offsetOfScale (newScale);
            response.offset = offset;
        }
        // Every level moves by the change in offset: going from K-12 to K-20 gives a shift of 8,
        // so a held peak of -3 reads 5; the held record's holds are released to the shifted
        // values.
        const float shift = offset - old;
        auto& held = this->heldRecord;
        auto& block = this->blockRecord;
        for (int c = 0; c < NumChannels; ++c)
        {
            held.peak[c] += shift;
            held.rms[c] += shift;
            held.peakHold[c] = held.peak[c];
            held.rmsHold[c] = held.rms[c];
            for (float* v : { &block.peak[c], &block.peakHold[c], &block.rms[c], &block.rmsHold[c] })
                *v += shift;
        }
    }

    // A new hold time lengthens (or shortens) the holds running now by the difference.
    const float holdTime = requestedHoldTime.load();
    // Relative comparison: going from 2 s to 3 s differs by 1, far above epsilon * 3, so a hold
    // with 0.5 s left runs on for 1.5 s.
    if (std::abs (holdTime - response.holdTime)
        > std::numeric_limits<float>::epsilon()
              * std::max (std::abs (holdTime), std::abs (response.holdTime)))
    {
        for (float& timer : response.holdTimer)
            if (timer > 0.0f)
                timer += holdTime - response.holdTime;
        response.holdTime = holdTime;
    }
}

// Explicit instantiation for two channels and two levels.
template class MEngine_KMTR<2, 2>;
} // namespace juce::qv::dsp_meter
