#include "MeterTestSupport.h"

#include "dsp_meter/MPipeline_KMTR.h"
#include "dsp_meter/WindowSquareSum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace juce::qv::dsp_meter;

namespace
{
// Noise whose level changes by orders of magnitude every 10000 samples, so old hops that leave
// the window matter.
juce::AudioBuffer<float> steppedNoise (int n, unsigned seed)
{
    auto s = qvtest::makeNoise (1, n, seed, 1.0f);
    const float levels[] = { 1.0f, 1.0e-4f, 0.3f, 1.0e-2f, 0.9f };
    for (int i = 0; i < n; ++i)
        s.setSample (0, i, s.getSample (0, i) * levels[(i / 10000) % 5]);
    return s;
}

double directSum (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * (double) x[i];
    return sum;
}
} // namespace

// Kept per hop, the window reads what a sum over the frame reads, whether the frame is a whole
// number of hops (48 kHz) or not (32 kHz, 22.05 kHz, small odd layouts), and with more hops
// than it keeps (summed whole).
TEST (WindowSquareSum, ReadsTheSumOverTheFrameForEveryLayout)
{
    struct Layout
    {
        int frameLength, hop;
    };
    const Layout layouts[] = { { 14400, 800 }, { 28800, 800 }, { 19200, 533 }, { 13230, 368 },
                               { 6615, 368 },  { 80, 24 },     { 10, 10 },     { 2000, 1 } };

    for (const auto& l : layouts)
    {
        SCOPED_TRACE (std::to_string (l.frameLength) + " / " + std::to_string (l.hop));
        const int hops = 60000 / l.hop;
        const auto stream = steppedNoise (hops * l.hop, 3u);
        WindowSquareSum window (true);
        std::vector<float> frame ((size_t) l.frameLength);

        for (int h = 1; h <= hops; ++h)
        {
            const int end = h * l.hop;
            for (int i = 0; i < l.frameLength; ++i)
            {
                const int at = end - l.frameLength + i;
                frame[(size_t) i] = at < 0 ? 0.0f : stream.getSample (0, at);
            }
            const double expected = directSum (frame.data(), l.frameLength);
            const double got = window.update (frame.data(), l.frameLength, l.hop);
            ASSERT_NEAR (got, expected, expected * 1.0e-12 + 1.0e-30) << "hop " << h;
        }
    }
}

TEST (WindowSquareSum, ANonFiniteSampleLeavesWithItsHop)
{
    const int frameLength = 1000, hop = 100;
    WindowSquareSum window;
    std::vector<float> frame ((size_t) frameLength, 0.5f);
    ASSERT_DOUBLE_EQ (window.update (frame.data(), frameLength, hop), 250.0);

    auto slide = [&] (float value)
    {
        std::move (frame.begin() + hop, frame.end(), frame.begin());
        std::fill (frame.end() - hop, frame.end(), value);
        return window.update (frame.data(), frameLength, hop);
    };

    EXPECT_TRUE (std::isnan (slide (std::numeric_limits<float>::quiet_NaN())));
    for (int h = 1; h < frameLength / hop; ++h)
        EXPECT_TRUE (std::isnan (slide (0.5f))) << h;
    EXPECT_DOUBLE_EQ (slide (0.5f), 250.0) << "the NaN hop has left the window";
}

// The K-meter's RMS over the 600 ms frame, read every hop, stays within 0.001 dB of a slow sum
// over the newest 600 ms at rates whose frame is not a whole number of hops.
TEST (KMeterEngine, RmsMatchesASlowSumAtEveryRate)
{
    for (const double rate : { 48000.0, 44100.0, 32000.0, 22050.0 })
    {
        SCOPED_TRACE (rate);
        MPipeline_KMTR<2, 2> pipeline;
        pipeline.prepare (512, 2, rate);
        const int frameLength = pipeline.getFrameProvider().getFrameLength();
        const int hop = pipeline.getFrameProvider().getHop();
        const auto signal = steppedNoise ((int) (3 * rate), 9u);
        juce::AudioBuffer<float> stereo (2, signal.getNumSamples());
        stereo.copyFrom (0, 0, signal, 0, 0, signal.getNumSamples());
        stereo.copyFrom (1, 0, signal, 0, 0, signal.getNumSamples());

        int hops = 0;
        qvtest::feed (
            pipeline,
            stereo,
            { 512 },
            [&]
            {
                ++hops;
                double sum = 0.0;
                for (int i = hops * hop - frameLength; i < hops * hop; ++i)
                    if (i >= 0)
                        sum += (double) signal.getSample (0, i) * signal.getSample (0, i);
                const double expected =
                    20.0 * std::log10 (std::max (std::sqrt (sum / frameLength), 8.9125045e-9)) + 12.0;
                ASSERT_NEAR (pipeline.getEngine().blockRecord.rms[0], expected, 0.001) << "hop " << hops;
            });
        EXPECT_GT (hops, 100);
    }
}
