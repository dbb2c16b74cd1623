/*
 * These tests build frames with qvtest::makeSignal, run them through the RMS and crest-factor
 * engine's process with a hop of 800 and check the per-frame blockRecord. They then pass that
 * record to the response's update and decay to check how heldRecord holds new maxima and then
 * falls. Other tests check that prepare sizes the frame provider and capture but leaves the
 * records alone, and that repeated pushes and passes allocate nothing.
 */
#include "AllocationCounter.h"
#include "MeterTestSupport.h"

#include "dsp_meter/MPipeline_RMS_CF.h"

#include <gtest/gtest.h>

#include <limits>

using namespace juce::qv::dsp_meter;

namespace
{
constexpr double sampleRate = 48000.0;
// At 48 kHz, 14400 samples are 0.3 s, and prepare must arrive at this same length.
constexpr int frameLength = 14400; // 300 ms
using RmsCrest = MPipeline_RMS_CF<2>;
} // namespace

TEST (RmsCrestFactor, FramesReadTheLoudestChannelsRmsAndTheHighestPeak)
{
    struct Case
    {
        const char* name;
        std::function<float (int, int)> sample;
        bool markedClear;
        float rmsDb, crestDb;
    };

    const auto sine = [] (int, int i) { return (float) std::sin (2.0 * M_PI * 1000.0 * i / sampleRate); };
    // Expected values, traced: a unit sine has RMS 1/√2, so -3.01 dB, and peak 0 dB, so crest 3.01
    // dB. In the quiet-peak case the loudest RMS is channel 0's 0.25/√2 (-9.03 dB) while the
    // highest peak, 1.0 on channel 1, gives 0 dB. The crest therefore pairs the peak over all
    // channels with the loudest channel's RMS: 0 - (-9.03) = 9.03. A cleared frame and silence
    // both give the -120 dB floor with crest 0.
    const Case cases[] = {
        { "full-scale sine on one channel",
          [&] (int c, int i) { return c == 0 ? sine (c, i) : 0.0f; },
          false,
          -3.01f,
          3.01f },
        { "DC 0.5 on both", [] (int, int) { return 0.5f; }, false, -6.02f, 0.0f },
        { "peak on the quiet channel",
          [&] (int c, int i) { return c == 0 ? 0.5f * sine (c, i) : (i == 99 ? 1.0f : 0.0f); },
          false,
          -9.03f,
          9.03f },
        { "frame marked clear", [] (int, int) { return 0.7f; }, true, -120.0f, 0.0f },
        { "silence", [] (int, int) { return 0.0f; }, false, -120.0f, 0.0f },
        { "NaN and infinity among full-scale DC",
          [] (int, int i)
          {
              return i == 5 ? std::numeric_limits<float>::quiet_NaN()
                            : (i == 6 ? std::numeric_limits<float>::infinity() : 1.0f);
          },
          false,
          0.0f,
          0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RmsCrest meter;
        auto frame = qvtest::makeSignal (2, frameLength, c.sample);
        if (c.markedClear)
            frame.clear();

        // 800 is the same hop that prepare is expected to choose.
        meter.getEngine().process (frame, 800);
        const auto& latest = meter.getEngine().blockRecord;
        EXPECT_NEAR (latest.rmsDb, c.rmsDb, 0.01f);
        EXPECT_NEAR (latest.crestDb, c.crestDb, 0.01f);
    }
}

TEST (RmsCrestFactor, PrepareSizesFramesAndCaptureButLeavesTheRecords)
{
    RmsCrest meter;
    meter.prepare (512, 1, sampleRate);

    EXPECT_EQ (meter.getFrameProvider().getFrameLength(), frameLength);
    EXPECT_EQ (meter.getFrameProvider().getHop(), 800);
    EXPECT_EQ (meter.getCapture().getNumChannels(), 1);
    EXPECT_GE (meter.getCapture().getCapacity(), 4 * 800);

    // construction values until the first frame is processed
    EXPECT_EQ (meter.getEngine().heldRecord.rmsDb, -120.0f);
    // The construction crest of 1 differs from the 0 that a silent frame produces, so this shows
    // that prepare has not run a frame.
    EXPECT_EQ (meter.getEngine().heldRecord.crestDb, 1.0f);
}

TEST (RmsCrestFactor, NewMaximaHoldForOneSecondThenFallAt12DbPerSecond)
{
    RmsCrest meter;
    auto& engine = meter.getEngine();
    auto& held = engine.heldRecord;

    const auto oneSided = qvtest::makeSignal (
        2,
        frameLength,
        [] (int c, int i)
        { return c == 0 ? (float) std::sin (2.0 * M_PI * 1000.0 * i / sampleRate) : 0.0f; });
    juce::AudioBuffer<float> silence (2, frameLength);
    silence.clear();

    // Only update moves blockRecord into heldRecord; process alone leaves the held values as they
    // were.
    engine.process (oneSided, 800);
    engine.getResponse().update (engine.blockRecord, held);
    ASSERT_NEAR (held.rmsDb, -3.01f, 0.01f);

    // silence changes nothing during the hold; 0.9 s of the hold pass
    engine.process (silence, 800);
    // Nine steps of 0.1 s make 0.9 s, which is still inside the one-second hold.
    for (int i = 0; i < 9; ++i)
    {
        engine.getResponse().update (engine.blockRecord, held);
        engine.getResponse().decay (held, 0.1);
    }
    EXPECT_NEAR (held.rmsDb, -3.01f, 0.01f);
    EXPECT_NEAR (held.crestDb, 3.01f, 0.01f);

    // a lower value during the hold changes nothing, a higher one restarts it
    const auto louderDc = qvtest::makeSignal (2, frameLength, [] (int, int) { return 0.9f; });
    // DC at 0.9 reads 20·log10(0.9) ≈ -0.92 dB, which beats -3.01 and restarts the RMS hold. Its
    // crest of 0 is lower, so the crest hold keeps running from where it was.
    engine.process (louderDc, 800);
    engine.getResponse().update (engine.blockRecord, held);
    EXPECT_NEAR (held.rmsDb, -0.92f, 0.01f);
    EXPECT_NEAR (held.crestDb, 3.01f, 0.01f); // DC's crest of 0 is lower
    engine.process (silence, 800);

    // RMS: a fresh second of hold (the timer reaches exactly 0 after ten steps), then 12 dB/s
    for (int i = 0; i < 10; ++i)
        engine.getResponse().decay (held, 0.1);
    EXPECT_NEAR (held.rmsDb, -0.92f, 0.01f);
    // Once the hold has run out, 0.5 s at 12 dB/s takes the RMS down 6 dB, from -0.92 to -6.92.
    engine.getResponse().decay (held, 0.5);
    EXPECT_NEAR (held.rmsDb, -6.92f, 0.01f);
    // the crest's older hold ended a second ago, so it has been falling: 3.01 - 12 x 0.5 < 0
    EXPECT_EQ (held.crestDb, 0.0f);

    // Twenty seconds at 12 dB/s is a fall of 240 dB, more than enough to pin both values at their
    // floors.
    for (int i = 0; i < 20; ++i)
        engine.getResponse().decay (held, 1.0);
    EXPECT_EQ (held.rmsDb, -120.0f);
    EXPECT_EQ (held.crestDb, 0.0f);
}

TEST (RmsCrestFactor, ProcessingAndPublishingNeverAllocate)
{
    RmsCrest meter;
    meter.prepare (512, 2, sampleRate);
    const auto noise = qvtest::makeNoise (2, 512, 3u, 0.5f);

    const long n = qvtest::allocationsDuring (
        [&]
        {
            for (int i = 0; i < 200; ++i)
            {
                meter.getCapture().push (noise);
                qvtest::runPass (meter, 0.01);
            }
        });
    EXPECT_EQ (n, 0);
    // The held RMS rising above -20 dB shows that the passes really processed the noise, so the
    // zero count does not come from an idle path.
    EXPECT_GT (meter.getEngine().heldRecord.rmsDb, -20.0f);
}
