#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace qvtest
{
/** Signal of numChannels x numSamples from a per-sample generator (channel, index). */
inline juce::AudioBuffer<float>
    makeSignal (int numChannels, int numSamples, const std::function<float (int, int)>& sample)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, sample (c, i));
    return b;
}

inline juce::AudioBuffer<float>
    makeSine (int numChannels, int numSamples, double sampleRate, double hz, float amplitude)
{
    return makeSignal (
        numChannels,
        numSamples,
        [=] (int, int i) {
            return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / sampleRate);
        });
}

inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, unsigned seed, float amplitude)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    return makeSignal (numChannels, numSamples, [&] (int, int) { return dist (rng); });
}

/** A view of samples [start, start + n) of source as its own buffer (copied). */
inline juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& source, int start, int n)
{
    juce::AudioBuffer<float> b (source.getNumChannels(), n);
    for (int c = 0; c < source.getNumChannels(); ++c)
        b.copyFrom (c, 0, source, c, start, n);
    return b;
}

/** One worker pass that serves every waiting hop, then publishes. */
template <typename Pipeline>
void runPass (Pipeline& pipeline, double elapsedSeconds)
{
    pipeline.beginPass();
    while (pipeline.pullFrame())
        pipeline.process();
    pipeline.publish (elapsedSeconds);
}

/** Pushes source into pipeline in blocks of the given sizes (cycled), draining every whole
    hop after each block and calling onHop after each processed hop. */
template <typename Pipeline>
void feed (Pipeline& pipeline,
           const juce::AudioBuffer<float>& source,
           const std::vector<int>& blockSizes,
           const std::function<void()>& onHop)
{
    int pos = 0;
    size_t k = 0;
    while (pos < source.getNumSamples())
    {
        const int n = juce::jmin (blockSizes[k++ % blockSizes.size()], source.getNumSamples() - pos);
        pipeline.getCapture().push (slice (source, pos, n));
        pos += n;
        while (pipeline.pullFrame())
        {
            pipeline.process();
            if (onHop)
                onHop();
        }
    }
}
} // namespace qvtest
