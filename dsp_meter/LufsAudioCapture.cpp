/*
 * Measures the true peak of each pushed block before it is stored, and K-weights the samples the
 * base capture stores, with one filter per channel.
 */
#include "LufsAudioCapture.h"

#include <cmath>

namespace juce::qv::dsp_meter
{
int LufsAudioCapture::oversamplingFactorFor (double sampleRate) noexcept
{
    if (! (sampleRate > 0.0))
        return 1;
    // For example, 192000 / 44100 is 4.35, which gives 4, and 176400 gives 1.09, which gives 1; a
    // zero, negative or NaN rate gives 1.
    return (int) std::nearbyint (192000.0 / sampleRate);
}

void LufsAudioCapture::prepare (int capacity, int numChannelsToUse, double sampleRate)
{
    AudioCapture::prepare (capacity, numChannelsToUse, sampleRate);

    // 4x at 44.1 and 48 kHz, 2x at 88.2 and 96 kHz, none from 176.4 kHz on.
    const int factor = oversamplingFactorFor (sampleRate);
    // The second argument is log2 of the factor, truncated and capped at 4: a factor of 9 at 22.05
    // kHz gives 3.
    oversampler.prepare (getNumChannels(),
                         factor < 2 ? 0 : juce::jmin (4, (int) std::log2 ((double) factor)));

    weighting.resize ((size_t) getNumChannels());
    for (auto& f : weighting)
        f.prepare (sampleRate);
}

float LufsAudioCapture::peakOf (const juce::AudioBuffer<float>& block) noexcept
{
    const int n = block.getNumSamples();
    const int channels = juce::jmin (block.getNumChannels(), getNumChannels());
    float peak = 0.0f;

    if (channels <= 0 || n <= 0)
        return 0.0f;

    for (int c = 0; c < channels; ++c)
        peak = std::max (peak, oversampler.peakOf (c, block.getReadPointer (c), n));
    return peak;
}

void LufsAudioCapture::push (const juce::AudioBuffer<float>& block) noexcept
{
    // The whole block counts for the true peak, also what a full ring will drop.
    const float peak = peakOf (block);
    // Peaks below 1e-6 read as -120 dB, the floor. The loop keeps the larger value: a failed
    // exchange reloads current, so the loop ends once a higher value is already stored.
    const double db = 20.0 * std::log10 (juce::jmax ((double) peak, 0.000001));
    double current = truePeak.load (std::memory_order_relaxed);
    while (db > current && ! truePeak.compare_exchange_weak (current, db))
    {
    }

    AudioCapture::push (block);
}

void LufsAudioCapture::storedStretch (int channel, float* samples, int numSamples) noexcept
{
    if ((size_t) channel < weighting.size())
        weighting[(size_t) channel].process (samples, numSamples);
}
} // namespace juce::qv::dsp_meter
