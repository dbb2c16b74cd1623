/*
 * Tests a two-channel K-meter pipeline: scale offsets on peak and RMS, the held record's peak cap,
 * hold and fall times, OVER counting per pass, clip reset, scale change, K-weighting and
 * block-size independence. It also tests the standalone over counter and the capture's weighted
 * shadow buffer. A small helper drives the pipeline: it records the engine's block record after
 * every hop and runs worker passes as beginPass followed by publish with an elapsed time. Tests
 * that change scale or weighting run a pass before feeding any signal.
 */
#include "MeterTestSupport.h"

#include "dsp_meter/MPipeline_KMTR.h"
#include "dsp_meter/OverCountSinceReset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace juce::qv::dsp_meter;

namespace
{
struct KMeter
{
    // The pipeline is prepared for two channels at the given rate and maximum block size, 48 kHz
    // and 512 unless stated.
    explicit KMeter (double rate = 48000.0, int blockSize = 512) { pipeline.prepare (blockSize, 2, rate); }

    void feed (const juce::AudioBuffer<float>& signal, std::vector<int> sizes = { 480 })
    {
        // Blocks default to 480 samples, and each completed hop appends a copy of the block record
        // to trace.
        qvtest::feed (pipeline, signal, sizes, [this] { trace.push_back (engine().blockRecord); });
    }

    void pass (double elapsed)
    {
        // Every pass calls beginPass before publish.
        pipeline.beginPass();
        pipeline.publish (elapsed);
    }

    MEngine_KMTR<2, 2>& engine() { return pipeline.getEngine(); }
    MData_KMTR<2>& held() { return engine().heldRecord; }

    MPipeline_KMTR<2, 2> pipeline;
    std::vector<MData_KMTR<2>> trace;
};

juce::AudioBuffer<float> sine (double hz, float amplitude, double seconds, double rate = 48000.0)
{
    // The sample count rounds seconds × rate, so 0.7 s at 48 kHz gives 33600 samples.
    return qvtest::makeSine (2, (int) std::lround (seconds * rate), rate, hz, amplitude);
}
} // namespace

TEST (KMeterEngine, FullScaleSineReadsTheOffsetOnEveryScale)
{
    struct Case
    {
        unsigned scale;
        float offset;
    };
    // Scales 0, 1 and 2 carry offsets 12, 14 and 20. A 0 dBFS sine reads the offset as its peak
    // and 3.01 lower as its RMS, since a sine's RMS is its peak over √2.
    for (const Case c : { Case { 0, 12.0f }, Case { 1, 14.0f }, Case { 2, 20.0f } })
    {
        SCOPED_TRACE (c.scale);
        KMeter m;
        m.engine().setScale (c.scale);
        m.pass (0.0);
        m.feed (sine (997.0, 1.0f, 1.0));
        EXPECT_NEAR (m.engine().blockRecord.peak[0], c.offset, 0.01);
        EXPECT_NEAR (m.engine().blockRecord.rms[1], c.offset - 3.01, 0.01);
    }

    KMeter silent;
    juce::AudioBuffer<float> zeros (2, 48000);
    zeros.clear();
    silent.feed (zeros);
    // With no scale set, silence reads the RMS floor shifted by the default offset of 12.
    EXPECT_FLOAT_EQ (silent.engine().blockRecord.rms[0], -161.0f + 12.0f);
}

TEST (KMeterEngine, HeldPeakIsCappedHoldsThenFallsAndOversCountPasses)
{
    KMeter m;
    m.feed (sine (1000.0, 2.0f, 0.7)); // +6 dBFS
    // Amplitude 2 is 20·log10 2 ≈ 6.02 dB over full scale, so the hold reads 12 + 6.02 while the
    // displayed peak is capped at offset + 0.1.
    EXPECT_FLOAT_EQ (m.held().peak[0], 12.1f) << "never more than 0.1 dB above full scale";
    EXPECT_NEAR (m.held().peakHold[0], 18.02f, 0.01) << "the hold shows the true value";
    m.pass (0.02);
    // Each pass made while the level is above full scale adds exactly one to the count.
    EXPECT_EQ (m.held().overCount[0], 1u);
    m.pass (0.02);
    EXPECT_EQ (m.held().overCount[0], 2u) << "one count per pass while above";

    // Silence from here: the peak falls at 20 dB/s, the hold waits 2 s, then 10 dB/s.
    juce::AudioBuffer<float> zeros (2, 48000);
    zeros.clear();
    m.feed (zeros);
    const float hold = m.held().peakHold[0];
    const float peak = m.held().peak[0];
    const auto overs = m.held().overCount[0];
    // Half a second at 20 dB/s lowers the peak by 10, while the hold is still inside its 2 s.
    m.pass (0.5);
    EXPECT_NEAR (m.held().peak[0], peak - 10.0f, 1e-4);
    EXPECT_EQ (m.held().peakHold[0], hold);
    for (int k = 0; k < 4; ++k)
        m.pass (0.5);
    EXPECT_NEAR (m.held().peakHold[0], hold - 5.0f, 1e-3) << "2 s held, then 0.5 s at 10 dB/s";
    EXPECT_EQ (m.held().overCount[0], overs) << "the count keeps its value";
}

TEST (KMeterEngine, AClipResetTakenAtTheStartOfAPassReleasesTheHoldsAndCountsFromZero)
{
    KMeter m;
    m.feed (sine (1000.0, 2.0f, 0.7)); // +6 dBFS
    m.pass (0.02);
    m.pass (0.02);
    juce::AudioBuffer<float> zeros (2, 48000);
    zeros.clear();
    m.feed (zeros); // the RMS window is silent again: no more overs
    m.pass (0.02);
    const auto overs = m.held().overCount[1];
    ASSERT_GE (overs, 2u);
    const float hold = m.held().peakHold[0];

    // The request is only recorded here; the held record changes on the next pass.
    m.engine().requestClipReset();
    EXPECT_EQ (m.held().overCount[1], overs) << "nothing changes before the worker's pass";

    m.pass (0.02);
    MData_KMTR<2> published;
    // readLatest copies the record published by the pass just run.
    m.engine().readLatest (published);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (published.overCount[c], 0u);
        EXPECT_LT (published.peakHold[c], hold) << "the hold starts again from the level as it stands";
    }
    const float released = m.held().peakHold[0];
    m.pass (0.5);
    EXPECT_NEAR (m.held().peakHold[0], released - 5.0f, 1e-3) << "no hold time left: it falls at once";
    EXPECT_EQ (m.held().overCount[0], 0u);
}

// The OVER count a meter shows from its reset on, for a counter the reset cannot reach (a
// node's, read from shared memory). A counter that starts again below the count seen at the
// reset (the node was restarted) is shown as it is, never as a wrapped-around difference.
TEST (OverCountSinceReset, CountsFromTheResetAndFollowsACounterThatStartedAgain)
{
    struct Step
    {
        const char* what;
        std::int64_t resetAt; // -1: no reset before this reading
        std::uint64_t count, shown;
    };
    const Step steps[] = {
        { "no reset yet", -1, 4, 4 },
        { "reset at 5", 5, 5, 0 },
        { "two more", -1, 7, 2 },
        { "the counter started again", -1, 3, 3 },
        { "and goes on from there", -1, 4, 4 },
        { "a reset at the new count", 4, 6, 2 },
    };

    OverCountSinceReset over;
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        if (s.resetAt >= 0)
            over.restartFrom ((std::uint64_t) s.resetAt);
        // Trace: after a reset at 5, count 7 shows 2. Count 3 is below 5 and shows 3. After a
        // reset at 4, count 6 shows 2.
        EXPECT_EQ (over.since (s.count), s.shown);
    }
}

TEST (KMeterEngine, ScaleChangeMovesHeldLevelsAndWeightingCutsLowTones)
{
    KMeter m;
    m.feed (sine (1000.0, 0.5f, 1.0));
    m.pass (0.0);
    const float rms = m.held().rms[0];
    m.engine().setScale (2);
    m.pass (0.0);
    // Going from scale 0 to scale 2 moves the offset from 12 to 20, so held RMS and its hold both
    // rise by 8 without new samples.
    EXPECT_NEAR (m.held().rms[0], rms + 8.0f, 1e-4);
    EXPECT_NEAR (m.held().rmsHold[0], rms + 8.0f, 1e-4);
    EXPECT_EQ (m.engine().getOffset(), 20.0f);

    KMeter flat, weighted;
    weighted.engine().setWeighting (true);
    weighted.pass (0.0);
    flat.feed (sine (20.0, 0.5f, 2.0));
    weighted.feed (sine (20.0, 0.5f, 2.0));
    // At 20 Hz the weighting takes more than 10 dB off the RMS, while the peak is measured
    // unweighted and stays equal.
    EXPECT_LT (weighted.engine().blockRecord.rms[0], flat.engine().blockRecord.rms[0] - 10.0f);
    EXPECT_FLOAT_EQ (weighted.engine().blockRecord.peak[0], flat.engine().blockRecord.peak[0]);
}

// With weighting the filter runs once over the stream, so a steady tone reads its RMS plus the
// weighting's true gain at its frequency, also at 20 Hz where the gain is steepest.
TEST (KMeterEngine, WeightedToneReadsTheFilterGain)
{
    // Adds both sections' magnitudes in dB. Each biquad's transfer function is evaluated at z⁻¹ =
    // e^(−jωT), using the coefficients the filter uses at that rate.
    const auto gainDb = [] (double hz, double rate)
    {
        double db = 0.0;
        for (const auto& k : { KWeightingFilter::preFilterFor (rate), KWeightingFilter::highPassFor (rate) })
        {
            const auto z1 = std::polar (1.0, -2.0 * M_PI * hz / rate), z2 = z1 * z1;
            db +=
                20.0 * std::log10 (std::abs ((k.b0 + k.b1 * z1 + k.b2 * z2) / (1.0 + k.a1 * z1 + k.a2 * z2)));
        }
        return db;
    };

    for (const double hz : { 20.0, 40.0, 1000.0 })
    {
        SCOPED_TRACE (hz);
        KMeter m;
        m.engine().setWeighting (true);
        m.pass (0.0);
        m.feed (sine (hz, 0.5f, 3.0));
        // 0.5/√2 is the tone's RMS (about −9.03 dB), plus the offset 12 and the weighting gain at
        // that frequency.
        const double expected = 20.0 * std::log10 (0.5 / std::sqrt (2.0)) + 12.0 + gainDb (hz, 48000.0);
        EXPECT_NEAR (m.engine().blockRecord.rms[0], expected, 0.02);
    }
}

TEST (KMeterEngine, SameResultsForOneBlockAndIrregularBlocks)
{
    const auto signal = qvtest::makeNoise (2, 96000, 5u, 0.7f);
    // The lambda runs the meter for each block size and split the helper chooses. The comparator
    // requires exact equality of peak and RMS in every hop's record.
    qvtest::expectSameRecordsForAnyBlockSizes (
        signal,
        [&] (int blockSize, const std::vector<int>& sizes)
        {
            KMeter m (48000.0, blockSize);
            m.engine().setWeighting (true);
            m.pass (0.0);
            m.feed (signal, sizes);
            return m.trace;
        },
        [] (const MData_KMTR<2>& whole, const MData_KMTR<2>& split)
        {
            ASSERT_EQ (whole.peak[0], split.peak[0]);
            ASSERT_EQ (whole.rms[1], split.rms[1]);
        });
}

TEST (KMeterCapture, WeightedShadowFollowsTheRingOnlyWhenEnabled)
{
    KmtrAudioCapture capture;
    capture.prepare (1000, 2, 48000.0);
    const auto block = sine (1000.0, 0.5f, 0.01);
    capture.push (block);
    // While weighting is off, the shadow buffer still holds zeros.
    EXPECT_EQ (capture.getWeightedBuffer().getSample (0, 100), 0.0f);

    capture.setWeightingEnabled (true);
    capture.push (block);
    KWeightingFilter f;
    f.prepare (48000.0);
    std::vector<float> expected (block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
    f.process (expected.data(), (int) expected.size());
    // The second push lands after the first 480 samples. It must equal a freshly prepared filter
    // run over this block alone, so the shadow filter carries no state from the block pushed while
    // weighting was off.
    for (int i = 0; i < block.getNumSamples(); ++i)
        ASSERT_EQ (capture.getWeightedBuffer().getSample (0, block.getNumSamples() + i), expected[(size_t) i])
            << i;
}
