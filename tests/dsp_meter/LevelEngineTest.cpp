/*
 * Tests the two-channel level engine through its pipeline at 48 kHz. Each test pushes audio with
 * qvtest::feed, which processes every whole hop, then reads the per-hop blockRecord, the decayed
 * heldRecord, or the record a reader gets from readLatest or readResponse. Time moves only through
 * explicit publish calls with an elapsed time in seconds. Requests such as resetLevels or reset
 * take effect at the next beginPass. An injected MManualClock makes hold times and the reader's
 * blending points exact.
 */
#include "MeterTestSupport.h"

#include "dsp_meter/MPipeline_LEVEL.h"

#include <gtest/gtest.h>

#include <limits>

using namespace juce::qv::dsp_meter;

namespace
{
// At this rate 800 input samples make one processed hop, so the 24000 samples of the block-size
// test yield the 30 records counted there.
constexpr double sampleRate = 48000.0;
using LevelPipeline = MPipeline_LEVEL<2>;

// Reads through the same readLatest call a reader uses, unlike the worker-side blockRecord and
// heldRecord that other checks read directly.
MData_LEVEL latest (LevelPipeline& p)
{
    MData_LEVEL out;
    p.getEngine().readLatest (out);
    return out;
}

juce::AudioBuffer<float> constant (int channels, int n, float value)
{
    return qvtest::makeSignal (channels, n, [value] (int, int) { return value; });
}
} // namespace

// In peak mode a single sample sets the hop's level in dB and its clip flag on both channels, and
// the flag needs a magnitude of at least 1.0.
TEST (LevelEngine, PeakModeClipsAtFullScaleOnly)
{
    struct Case
    {
        float sample;
        float level;
        std::uint8_t clip;
    };
    // Traced: 1.0 reads 0 dB and clips. 0.99999 reads about -0.0001 dB and does not clip. -1.5
    // counts by magnitude, reads about +3.52 dB and clips. 0.0 alone would read the -120 floor.
    const Case cases[] = { { 1.0f, 0.0f, 1 },
                           { 0.99999f, 20.0f * std::log10 (0.99999f), 0 },
                           { -1.5f, 20.0f * std::log10 (1.5f), 1 },
                           { 0.0f, -120.0f, 0 } };

    for (const auto& c : cases)
    {
        LevelPipeline pipeline;
        pipeline.prepare (512, 2, sampleRate);
        auto block = constant (2, 800, 0.1f);
        block.setSample (1, 799, c.sample); // a single sample in the newest hop
        block.setSample (0, 400, c.sample);
        qvtest::feed (pipeline, block, { 800 }, {});
        const auto& b = pipeline.getEngine().blockRecord;
        // For the 0.0 case the 0.1 background (-20 dB) is the hop's peak, so -20 is expected. For
        // 1.0 the expected value stays 0.
        const float expected = juce::jmax (c.level, 20.0f * std::log10 (0.1f));
        EXPECT_FLOAT_EQ (b.level[1], expected) << c.sample;
        EXPECT_FLOAT_EQ (b.peakHold[0], expected);
        EXPECT_EQ (b.clip[0], c.clip) << c.sample;
        EXPECT_EQ (b.clip[1], c.clip);
    }
}

// setMode (1) selects RMS over the newest 800-sample hop only, and an unknown mode leaves the last
// block record untouched.
TEST (LevelEngine, RmsModeMeasuresTheNewestHopOnly)
{
    LevelPipeline pipeline;
    pipeline.prepare (512, 2, sampleRate);
    pipeline.getEngine().setMode (1);

    // A loud old stretch followed by a quiet hop: the RMS of the hop alone.
    auto stream = constant (2, 8000, 0.9f);
    // The last 800 samples alternate +0.25 and -0.25, so their RMS is exactly 0.25 (about -12.04
    // dB); any 0.9 sample in the window would raise it.
    for (int i = 7200; i < 8000; ++i)
        for (int c = 0; c < 2; ++c)
            stream.setSample (c, i, (i % 2) ? 0.25f : -0.25f);
    // Blocks of 1000 do not line up with 800-sample hops, so hops are assembled across block
    // boundaries.
    qvtest::feed (pipeline, stream, { 1000 }, {});
    EXPECT_FLOAT_EQ (pipeline.getEngine().blockRecord.level[0], 20.0f * std::log10 (0.25f));
    EXPECT_EQ (pipeline.getEngine().blockRecord.clip[0], 0);

    pipeline.getEngine().setMode (7); // an unknown mode leaves the block as it is
    qvtest::feed (pipeline, constant (2, 800, 0.5f), { 800 }, {});
    // A 0.5 hop would read about -6.02 dB in either peak or RMS mode, so an unchanged -12.04 shows
    // mode 7 wrote nothing.
    EXPECT_FLOAT_EQ (pipeline.getEngine().blockRecord.level[0], 20.0f * std::log10 (0.25f));
}

// Starting from a -6.02 dB hop, each publish lowers the bar by 32 dB per second of elapsed time.
// The hold first waits 1 s, and peakMax does not fall at all.
TEST (LevelEngine, FallsThirtyTwoDbPerSecondAfterAOneSecondHold)
{
    MManualClock clock;
    LevelPipeline pipeline (clock);
    pipeline.prepare (512, 2, sampleRate);
    qvtest::feed (pipeline, constant (2, 800, 0.5f), { 800 }, {});
    const float start = 20.0f * std::log10 (0.5f);
    ASSERT_FLOAT_EQ (pipeline.getEngine().heldRecord.level[0], start);

    // Passes of 1/32 s on the injected clock (exact in binary, so the 1 s hold ends on a known
    // pass); the model: the bar falls from the first pass, the hold after its 1 s, the maximum
    // never (until a level reset).
    double holdTime = 0.0, level = start, hold = start;
    // 200 passes of 1/32 s cover 6.25 s. The bar needs about 114 / 32 = 3.56 s to reach -120 and
    // the hold 1 s more, so both reach the floor well before the last pass.
    for (int pass = 1; pass <= 200; ++pass)
    {
        const double before = clock.now();
        clock.advance (0.03125);
        const double dt = clock.now() - before;
        pipeline.publish (dt);

        level = std::max (level - 32.0 * dt, -120.0);
        // The timer gains 1/32 per pass and reaches exactly 1.0 after pass 32, so the hold falls
        // from pass 33 on.
        if (holdTime >= 1.0)
            hold = std::max (hold - 32.0 * dt, -120.0);
        else
            holdTime += dt;

        const auto& held = pipeline.getEngine().heldRecord;
        ASSERT_NEAR (held.level[0], level, 1.0e-3) << "pass " << pass;
        ASSERT_NEAR (held.peakHold[1], hold, 1.0e-3) << "pass " << pass;
        ASSERT_FLOAT_EQ (held.peakMax[0], start);
    }
    EXPECT_EQ (pipeline.getEngine().heldRecord.level[0], -120.0f) << "no lower than -120";
    EXPECT_EQ (pipeline.getEngine().heldRecord.peakHold[0], -120.0f);
}

// A clip flag outlasts any amount of decay until resetLevels. The worker's pass then publishes the
// flag once more and the following decay clears it, and peakMax starts to fall from 0 dB.
TEST (LevelEngine, ClipStaysUntilTheLevelResetAndTheNextDecayClearsIt)
{
    LevelPipeline pipeline;
    pipeline.prepare (512, 2, sampleRate);
    qvtest::feed (pipeline, constant (2, 800, 1.0f), { 800 }, {});
    qvtest::feed (pipeline, constant (2, 1600, 0.01f), { 800 }, {});
    // Two seconds of 20 ms passes, well past the 1 s hold, still leave the clip flag and the 0 dB
    // maximum.
    for (int i = 0; i < 100; ++i)
        pipeline.publish (0.02);
    EXPECT_EQ (latest (pipeline).clip[0], 1);
    EXPECT_EQ (latest (pipeline).peakMax[1], 0.0f) << "the maximum stays until a level reset";

    pipeline.getEngine().resetLevels();
    EXPECT_EQ (pipeline.getEngine().heldRecord.clip[0], 1) << "nothing changes before the worker's pass";
    pipeline.beginPass();
    pipeline.publish (0.02); // publishes the clip, then the decay clears it
    pipeline.publish (0.02);
    EXPECT_EQ (latest (pipeline).clip[0], 0);
    EXPECT_EQ (latest (pipeline).clip[1], 0);
    EXPECT_LT (latest (pipeline).peakMax[0], 0.0f) << "the maximum falls after a level reset";
}

// With one input channel only channel 0 is measured and channel 1 stays at -120. Reset followed by
// beginPass returns every field to -120 and clears the clips.
TEST (LevelEngine, ResetAndMonoInput)
{
    LevelPipeline pipeline;
    pipeline.prepare (512, 1, sampleRate);
    qvtest::feed (pipeline, constant (1, 1600, 0.5f), { 512 }, {});
    pipeline.publish (0.02);
    auto out = latest (pipeline);
    EXPECT_FLOAT_EQ (out.level[0], 20.0f * std::log10 (0.5f));
    EXPECT_EQ (out.level[1], -120.0f) << "mono input measures channel 0 only";

    pipeline.getEngine().reset();
    pipeline.beginPass();
    // No publish follows beginPass, yet readLatest already shows the reset record.
    out = latest (pipeline);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (out.level[c], -120.0f);
        EXPECT_EQ (out.peakHold[c], -120.0f);
        EXPECT_EQ (out.peakMax[c], -120.0f);
        EXPECT_EQ (out.clip[c], 0);
    }
}

// RMS-mode held records after every hop must be byte-identical however the stream is split into
// blocks.
TEST (LevelEngine, BlockSizeDoesNotChangeTheResult)
{
    // An amplitude of 1.2 exceeds full scale, so clip flags are set in some hops and compared as
    // well.
    const auto signal = qvtest::makeNoise (2, 24000, 9u, 1.2f);
    const auto whole = qvtest::expectSameRecordsForAnyBlockSizes (
        signal,
        [&] (int blockSize, const std::vector<int>& sizes)
        {
            LevelPipeline pipeline;
            pipeline.getEngine().setMode (1);
            pipeline.prepare (blockSize, 2, sampleRate);
            std::vector<MData_LEVEL> records;
            qvtest::feed (pipeline,
                          signal,
                          sizes,
                          [&] { records.push_back (pipeline.getEngine().heldRecord); });
            return records;
        },
        [] (const MData_LEVEL& a, const MData_LEVEL& b)
        { ASSERT_EQ (std::memcmp (&a, &b, sizeof (MData_LEVEL)), 0); });
    EXPECT_EQ (whole.size(), 30u);
}

// A NaN hop must leave a finite level, and the next clean hop must read its own value in both
// blockRecord and heldRecord.
TEST (LevelEngine, NaNDoesNotStick)
{
    LevelPipeline pipeline;
    pipeline.prepare (512, 2, sampleRate);
    pipeline.getEngine().setMode (1);
    qvtest::feed (pipeline, constant (2, 800, std::numeric_limits<float>::quiet_NaN()), { 800 }, {});
    EXPECT_TRUE (std::isfinite (pipeline.getEngine().blockRecord.level[0]));
    qvtest::feed (pipeline, constant (2, 800, 0.5f), { 800 }, {});
    EXPECT_FLOAT_EQ (pipeline.getEngine().blockRecord.level[0], 20.0f * std::log10 (0.5f));
    EXPECT_FLOAT_EQ (pipeline.getEngine().heldRecord.level[1], 20.0f * std::log10 (0.5f));
}

// After registration, readResponse interpolates dB levels between the two latest published records
// at a moment about 11 ms behind the clock, while clip flags come straight from the newest record.
TEST (LevelEngine, RegisteredReaderGetsBlendedLevelsAndTheNewestClip)
{
    MManualClock clock (100.0);
    LevelPipeline pipeline (clock);
    pipeline.prepare (512, 2, sampleRate);
    ASSERT_TRUE (pipeline.getEngine().registerReaderThread());

    MData_LEVEL out;
    clock.set (101.0);
    pipeline.publish (0.0); // -120 everywhere, published at 101.000
    clock.set (101.020);
    pipeline.readResponse (out); // the reader's snapshot: that record, at 101.000
    ASSERT_EQ (out.level[0], -120.0f);

    qvtest::feed (pipeline, constant (2, 800, 1.0f), { 800 }, {});
    pipeline.publish (0.0); // 0 dB, published at 101.020

    clock.set (101.021); // looks at 101.010: half-way between the two records
    pipeline.readResponse (out);
    // Halfway between -120 and 0 is -60, so the blend is linear in dB.
    EXPECT_NEAR (out.level[0], -60.0f, 1.0e-3f);
    EXPECT_EQ (out.clip[0], 1) << "clip flags are never blended";

    // It rests there until the next result, which it reaches 11 ms after that one's publish.
    clock.set (101.030);
    pipeline.readResponse (out);
    EXPECT_NEAR (out.level[0], -60.0f, 1.0e-3f);
    clock.set (101.040);
    pipeline.publish (0.0);
    // 101.0515 is 11.5 ms after the 101.040 publish, past the 11 ms lag, so the reader sits
    // exactly on that record's 0 dB.
    clock.set (101.0515);
    pipeline.readResponse (out);
    EXPECT_FLOAT_EQ (out.level[0], 0.0f);
    pipeline.getEngine().unregisterReaderThread();
}
