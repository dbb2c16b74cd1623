#include "MeterTestSupport.h"

#include "dsp_meter/AudioCapture.h"
#include "dsp_meter/MPipeline.h"
#include "dsp_meter/OverlapFrameProvider.h"

#include <gtest/gtest.h>

using namespace juce::qv::dsp_meter;

namespace
{
struct CountingListener : AudioCapture::DataArrivedListener
{
    void dataArrived (const AudioCapture&) noexcept override { ++calls; }
    int calls = 0;
};

// Sample value that encodes its position in the stream, so any misplaced sample shows.
float ramp (int channel, int index) { return (float) (index + 1) + (channel == 0 ? 0.0f : 0.5f); }

// Drains every whole hop of capture into provider; returns how many hops were taken.
int drain (AudioCapture& capture, OverlapFrameProvider& provider)
{
    int hops = 0;
    while (capture.readHop (provider.getHop(), provider))
        ++hops;
    return hops;
}
} // namespace

TEST (AudioCapture, StoresWhatFitsDropsTheRestAndSignalsOnlyWhenItStored)
{
    AudioCapture capture;
    capture.prepare (101, 2, 48000.0); // stores 100 samples at most
    CountingListener listener;
    capture.onNewDataArrived.set (&listener);

    capture.push (qvtest::makeSignal (2, 150, ramp));
    EXPECT_EQ (capture.getNumReady(), 100);
    EXPECT_EQ (listener.calls, 1) << "a partly stored block still signals";

    capture.push (qvtest::makeSignal (2, 10, ramp));
    EXPECT_EQ (capture.getNumReady(), 100);
    EXPECT_EQ (listener.calls, 1) << "a block that stored nothing does not signal";

    // What is stored is the start of the block, in order.
    OverlapFrameProvider provider (0);
    provider.prepare (100, 2, 48000.0); // exponent 0: frame = hop = 100 samples
    ASSERT_TRUE (capture.readHop (100, provider));
    EXPECT_EQ (provider.getFrame().getSample (0, 0), ramp (0, 0));
    EXPECT_EQ (provider.getFrame().getSample (1, 99), ramp (1, 99));
}

TEST (AudioCapture, ClearBlocksAndMissingChannelsStoreSilence)
{
    AudioCapture capture;
    capture.prepare (64, 2, 48000.0);
    OverlapFrameProvider provider (0);
    provider.prepare (16, 2, 48000.0);

    // Non-silent audio first, so stale samples would show if the ring kept them.
    capture.push (qvtest::makeSignal (2, 16, ramp));
    ASSERT_TRUE (capture.readHop (16, provider));

    juce::AudioBuffer<float> cleared (2, 16);
    cleared.clear();
    capture.push (cleared);
    ASSERT_TRUE (capture.readHop (16, provider));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ (provider.getFrame().getSample (c, i), 0.0f);

    capture.push (qvtest::makeSignal (1, 16, ramp)); // mono block into a stereo capture
    ASSERT_TRUE (capture.readHop (16, provider));
    EXPECT_EQ (provider.getFrame().getSample (0, 5), ramp (0, 5));
    EXPECT_EQ (provider.getFrame().getSample (1, 5), 0.0f);
}

TEST (AudioCapture, LargeHostBlocksAreKeptWhole)
{
    // 8192-sample blocks at 48 kHz are more than four hops (3200 samples): the pipeline's
    // capture must still take every sample of a block.
    for (int blockSize : { 4096, 8192 })
    {
        const int hop = 800;
        AudioCapture capture;
        capture.prepare (MPipeline<2, float>::defaultCaptureCapacity (blockSize, hop), 2, 48000.0);
        capture.push (qvtest::makeSignal (2, blockSize, ramp));
        EXPECT_EQ (capture.getNumReady(), blockSize);
        EXPECT_GE (capture.getFreeSpace(), blockSize) << "a second block must fit while the worker is behind";
    }
}

TEST (OverlapFrameProvider, LengthsFollowTheSampleRate)
{
    struct Case
    {
        double sampleRate, frameMs, hopMs;
        int frameLength, hop;
    };
    const Case cases[] = {
        { 48000.0, 300.0, 1000.0 / 60.0, 14400, 800 }, { 44100.0, 300.0, 1000.0 / 60.0, 13230, 735 },
        { 32000.0, 600.0, 1000.0 / 60.0, 19200, 533 }, { 44100.0, 400.0, 100.0, 17640, 4410 },
        { 22050.0, 300.0, 1000.0 / 60.0, 6615, 368 }, // 367.5 rounds to even
    };
    for (const auto& c : cases)
    {
        OverlapFrameProvider provider (c.frameMs, c.hopMs);
        provider.prepare (512, 2, c.sampleRate);
        EXPECT_EQ (provider.getFrameLength(), c.frameLength) << c.sampleRate;
        EXPECT_EQ (provider.getHop(), c.hop) << c.sampleRate;
        EXPECT_EQ (provider.getFrame().getNumSamples(), c.frameLength);
    }

    OverlapFrameProvider exponentMode (1);
    exponentMode.prepare (4096, 2, 48000.0);
    EXPECT_EQ (exponentMode.getFrameLength(), 4096);
    EXPECT_EQ (exponentMode.getHop(), 2048);
    EXPECT_EQ (exponentMode.getOverlapLog2(), 1);
}

// Whatever the ratio of frame length to hop (whole at 48 kHz, not whole at 32 kHz) and however
// the hops are split by the ring's wrap, every frame is the newest frameLength samples of the
// stream, oldest first, with silence before the stream began.
TEST (OverlapFrameProvider, EveryHopRenewsTheFrameWithTheNewestSamples)
{
    struct Case
    {
        double sampleRate, frameMs, hopMs;
        int captureCapacity;
    };
    const Case cases[] = {
        { 48000.0, 300.0, 1000.0 / 60.0, 2001 },
        { 32000.0, 600.0, 1000.0 / 60.0, 1500 }, // 19200 / 533: not a whole number of hops
        { 32000.0, 300.0, 1000.0 / 60.0, 1201 },
        { 8000.0, 10.0, 3.0, 50 }, // 80 / 24
    };

    for (const auto& c : cases)
    {
        OverlapFrameProvider provider (c.frameMs, c.hopMs);
        provider.prepare (0, 2, c.sampleRate);
        AudioCapture capture;
        capture.prepare (c.captureCapacity, 2, c.sampleRate);

        const int frameLength = provider.getFrameLength();
        const int hop = provider.getHop();
        const int total = frameLength * 2 + hop * 3 + 17;
        const auto stream = qvtest::makeSignal (2, total, ramp);

        int pushed = 0, hopsSeen = 0;
        while (pushed < total)
        {
            const int n =
                juce::jmin ((c.captureCapacity - 1) / 2, total - pushed); // always fits after a drain
            capture.push (qvtest::slice (stream, pushed, n));
            pushed += n;

            while (capture.readHop (hop, provider))
            {
                ++hopsSeen;
                const int end = hopsSeen * hop; // samples of the stream consumed so far
                const auto& frame = provider.getFrame();
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < frameLength; ++i)
                    {
                        const int streamIndex = end - frameLength + i;
                        const float expected = streamIndex < 0 ? 0.0f : ramp (ch, streamIndex);
                        ASSERT_EQ (frame.getSample (ch, i), expected)
                            << c.sampleRate << " Hz, hop " << hopsSeen << ", channel " << ch << ", sample "
                            << i;
                    }
            }
        }
        EXPECT_EQ (hopsSeen, total / hop);
    }
}

TEST (OverlapFrameProvider, PrepareStartsAgainFromSilence)
{
    OverlapFrameProvider provider (0);
    provider.prepare (8, 1, 48000.0);
    AudioCapture capture;
    capture.prepare (32, 1, 48000.0);
    capture.push (qvtest::makeSignal (1, 8, ramp));
    ASSERT_EQ (drain (capture, provider), 1);
    ASSERT_NE (provider.getFrame().getSample (0, 0), 0.0f);

    provider.prepare (8, 1, 48000.0);
    EXPECT_TRUE (provider.getFrame().hasBeenCleared());
    EXPECT_EQ (provider.getFrame().getSample (0, 7), 0.0f);
}
