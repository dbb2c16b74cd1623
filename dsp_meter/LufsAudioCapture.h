#pragma once

#include "AudioCapture.h"
#include "KWeightingFilter.h"
#include "TruePeakUpsampler.h"

#include <atomic>
#include <vector>

namespace juce::qv::dsp_meter
{
/** Capture of the loudness meter. On the audio thread it measures the true peak of every
    block on an oversampled copy (4x at 44.1/48 kHz, 2x at 88.2/96 kHz, none from 176.4 kHz)
    and K-weights the samples it stores, so the ring holds weighted audio in stream order. The
    upsampling uses the half-band FIR filters of juce::dsp::Oversampling at maximum quality.

    Real-time contract: prepare allocates (oversampler, filters) while the audio thread is not
    pushing; push is noexcept and allocates nothing. The true peak is a running maximum that
    the loudness engine takes with an atomic exchange (takeTruePeak).
*/
class LufsAudioCapture : public AudioCapture
{
public:
    static constexpr double floorDb = -120.0;

    void prepare (int capacity, int numChannels, double sampleRate) override;
    void push (const juce::AudioBuffer<float>& block) noexcept override;

    /** Integer nearest 192000 / sampleRate (ties to even); below 2 no oversampling is used. */
    static int oversamplingFactorFor (double sampleRate) noexcept;

    /** The running true-peak maximum in dBTP that the engine takes and resets. */
    std::atomic<double>& getTruePeakSource() noexcept { return truePeak; }

    /** Highest true peak since the previous call, which starts a new maximum. Any thread. */
    double takeTruePeak() noexcept { return truePeak.exchange (floorDb); }
    void resetTruePeak() noexcept { truePeak.exchange (floorDb); }

    int getOversamplingFactor() const noexcept { return oversampler.getFactor(); }

protected:
    void storedStretch (int channel, float* samples, int numSamples) noexcept override;

private:
    float peakOf (const juce::AudioBuffer<float>& block) noexcept;

    TruePeakUpsampler oversampler; // the filters of juce::dsp::Oversampling, computed faster
    std::vector<KWeightingFilter> weighting;
    std::atomic<double> truePeak { floorDb };
};
} // namespace juce::qv::dsp_meter
