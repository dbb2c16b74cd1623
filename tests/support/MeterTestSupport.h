#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <thread>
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

/** Waits for a condition another thread brings about; the time-out only guards against a hang. */
inline bool eventually (const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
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

/** The block sizes of every block-size test: single samples, a prime, a common host block, a
    prime, and a block of several hops. */
inline const std::vector<int>& irregularBlockSizes()
{
    static const std::vector<int> sizes { 1, 7, 64, 509, 4095 };
    return sizes;
}

/** Block-size invariance. run (prepareBlockSize, blockSizes) feeds the signal into a fresh meter
    prepared for that host block size, in blocks of the given sizes (cycled), and returns one
    record per hop. The signal in one block and in each list of sizes must give the same records
    hop by hop; sameRecord (whole, split) checks one pair with gtest assertions. Returns the
    records of the one-block run, for checks of their own. */
template <typename Run, typename Same>
auto expectSameRecordsForAnyBlockSizes (const juce::AudioBuffer<float>& signal,
                                        Run&& run,
                                        Same&& sameRecord,
                                        const std::vector<std::vector<int>>& sizeLists = {
                                            irregularBlockSizes() })
{
    const int n = signal.getNumSamples();
    const auto whole = run (n, std::vector<int> { n });
    for (const auto& sizes : sizeLists)
    {
        const auto split = run (*std::max_element (sizes.begin(), sizes.end()), sizes);
        EXPECT_EQ (split.size(), whole.size());
        for (size_t k = 0; k < std::min (whole.size(), split.size()) && ! ::testing::Test::HasFailure(); ++k)
        {
            SCOPED_TRACE ("hop " + std::to_string (k));
            sameRecord (whole[k], split[k]);
        }
    }
    return whole;
}
} // namespace qvtest
