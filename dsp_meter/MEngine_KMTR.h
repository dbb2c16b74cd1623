#pragma once

#include "KWeightingFilter.h"
#include "MEngine.h"
#include "MResponse_KMTR.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace juce::qv::dsp_meter
{
/** K-meter engine (K-12, K-14, K-20): per channel the peak of the newest hop and the RMS of
    the whole 600 ms frame (optionally K-weighted), on the K scale, with held maxima and a
    count of passes above full scale.

    Threads: process and copyResults on the worker; prepare while the worker is not
    processing. Scale, weighting and hold time are requested from any thread (stored before
    settingsPending is raised) and applied by the worker at its next pass. prepare allocates
    the weighting scratch buffer; nothing allocates afterwards.
*/
template <int NumChannels, int NumLevels = NumChannels>
class MEngine_KMTR : public MEngine<NumChannels, MData_KMTR<NumChannels>>
{
    using Record = MData_KMTR<NumChannels>;
    using Base = MEngine<NumChannels, Record>;

public:
    static constexpr float lowestAmplitude = 8.9125045e-9f; // -161 dBFS
    static constexpr float highestAmplitude = 17.782799f; // +25 dBFS
    static constexpr double frameMs = 600.0;

    /** Offset of a scale: 0 K-12, 1 K-14, 2 K-20. */
    static float offsetOfScale (unsigned int scale) noexcept
    {
        return scale == 2 ? 20.0f : (scale == 1 ? 14.0f : 12.0f);
    }

    explicit MEngine_KMTR (const MClock& clockToUse = MClock::system())
        : Base (Record::makeFloor(), clockToUse)
    {
    }

    MResponse_KMTR<NumChannels, NumLevels>& getResponse() override { return response; }

    void prepare (int blockSize, int numChannelsToUse, double sampleRate) override
    {
        (void) blockSize;
        (void) numChannelsToUse;
        for (auto& f : weightingFilters)
            f.prepare (sampleRate);
        scratch.assign ((size_t) juce::jmax (1, (int) std::lround (sampleRate * frameMs / 1000.0)), 0.0f);

        this->blockRecord = Record::makeFloor();
        this->heldRecord = Record::makeFloor();
        const double t = this->clock->now();
        this->publishBuffer.publishRecord (this->heldRecord, t);
        this->publishBuffer.restartReaders (t);
    }

    void process (const juce::AudioBuffer<float>& frame, int hop) override
    {
        const int n = frame.getNumSamples();
        const int channels = std::min ({ frame.getNumChannels(), NumChannels, 2 });
        const bool silent = frame.hasBeenCleared();
        auto& block = this->blockRecord;

        for (int c = 0; c < channels; ++c)
        {
            float peak = 0.0f, rms = 0.0f;
            if (! silent && n > 0)
            {
                const float* data = frame.getReadPointer (c);
                for (int i = std::max (0, n - std::max (0, hop)); i < n; ++i)
                    peak = std::max (peak, std::abs (data[i])); // NaN never wins a max

                rms = weighting ? weightedRms (c, data, n) : (float) std::sqrt (sumOfSquares (data, n) / n);
            }

            block.rms[c] = toKScale (rms);
            block.peak[c] = toKScale (peak);
            block.peakHold[c] = std::max (block.peakHold[c], block.peak[c]);
            block.rmsHold[c] = std::max (block.rmsHold[c], block.rms[c]);
        }
    }

    void copyResults (Record& out, double elapsedSeconds) override
    {
        (void) elapsedSeconds;
        bool expected = true;
        if (settingsPending.compare_exchange_strong (expected, false))
            applySettings();

        auto& block = this->blockRecord;
        for (int c = 0; c < NumChannels; ++c)
        {
            if (block.peak[c] > offset || block.rms[c] > offset)
                ++block.overCount[c];
            this->heldRecord.overCount[c] = block.overCount[c];
        }
        out = this->heldRecord;
    }

    //==============================================================================
    // Any thread: settings that the worker applies at its next pass.

    void setScale (unsigned int newScale) noexcept
    {
        requestedScale.store (newScale);
        settingsPending.store (true);
    }

    void setWeighting (bool shouldWeight) noexcept
    {
        requestedWeighting.store (shouldWeight);
        settingsPending.store (true);
    }

    void setHoldTime (float seconds) noexcept
    {
        requestedHoldTime.store (seconds);
        settingsPending.store (true);
    }

    /** Worker: the scale offset and weighting in force. */
    float getOffset() const noexcept { return offset; }
    bool isWeighting() const noexcept { return weighting; }

    std::atomic<bool> settingsPending { true };
    std::atomic<bool> requestedWeighting { false };
    std::atomic<unsigned int> requestedScale { 0 };
    std::atomic<float> requestedHoldTime { 2.0f };

private:
    float toKScale (float v) const noexcept
    {
        if (! (v >= lowestAmplitude))
            v = lowestAmplitude;
        else if (v > highestAmplitude)
            v = highestAmplitude;
        return 20.0f * std::log10 (v) + offset;
    }

    static double sumOfSquares (const float* x, int n) noexcept
    {
        double a0 = 0.0, a1 = 0.0;
        int i = 0;
        for (; i + 2 <= n; i += 2)
        {
            a0 += (double) x[i] * (double) x[i];
            a1 += (double) x[i + 1] * (double) x[i + 1];
        }
        if (i < n)
            a0 += (double) x[i] * (double) x[i];
        return a0 + a1;
    }

    // The whole frame runs through the channel's filter, whose state carries on to the next
    // frame; the frame itself is left untouched.
    float weightedRms (int channel, const float* data, int n) noexcept
    {
        double sum = 0.0;
        const int chunk = (int) scratch.size();
        for (int start = 0; start < n; start += chunk)
        {
            const int count = std::min (chunk, n - start);
            std::copy (data + start, data + start + count, scratch.data());
            weightingFilters[channel].process (scratch.data(), count);
            sum += sumOfSquares (scratch.data(), count);
        }
        return (float) std::sqrt (sum / n);
    }

    void applySettings() noexcept
    {
        weighting = requestedWeighting.load();

        const unsigned int newScale = requestedScale.load();
        if (newScale != scale)
        {
            scale = newScale;
            const float old = offset;
            if (newScale <= 2)
            {
                offset = offsetOfScale (newScale);
                response.offset = offset;
            }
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

        const float holdTime = requestedHoldTime.load();
        if (std::abs (holdTime - response.holdTime)
            > 1.1920929e-07f * std::max (std::abs (holdTime), std::abs (response.holdTime)))
        {
            for (float& timer : response.holdTimer)
                if (timer > 0.0f)
                    timer += holdTime - response.holdTime;
            response.holdTime = holdTime;
        }
    }

    MResponse_KMTR<NumChannels, NumLevels> response;
    bool weighting = false;
    unsigned int scale = 0;
    KWeightingFilter weightingFilters[2];
    float offset = 12.0f;
    std::vector<float> scratch;
};
} // namespace juce::qv::dsp_meter
