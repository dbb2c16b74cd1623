/*
 * Tests the two-channel loudness engine through MPipeline_LUFS, and its gating histograms
 * directly. The Meter wrapper prepares a pipeline, sets the requested play state, runs worker
 * passes of a chosen length and keeps the engine's blockRecord after each hop in trace. Steady
 * sines, silence and noise check momentary, short-term, integrated, range and true-peak values.
 * Play-state, target, limit and reset requests are shown to take effect only at the worker's pass.
 */
#include "MeterTestSupport.h"

#include "dsp_meter/LoudnessHistogram.h"
#include "dsp_meter/MPipeline_LUFS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace juce::qv::dsp_meter;

namespace
{
// Inverts the BS.1770 relation L = -0.691 + 10·log10(power) to give the mean-square power of a
// block reading lufs; for example, -0.691 LUFS gives power 1.
float powerAt (double lufs) { return (float) std::pow (10.0, (lufs + 0.691) / 10.0); }

// A 1 kHz sine with peak amplitude dbfs; for example, 0 dBFS for 1 s at 48 kHz is 48000 samples of
// amplitude 1.
juce::AudioBuffer<float> sineAt (int channels, double rate, double seconds, double dbfs)
{
    return qvtest::makeSine (channels,
                             (int) std::lround (seconds * rate),
                             rate,
                             1000.0,
                             (float) std::pow (10.0, dbfs / 20.0));
}

// Everything runs on the test's thread: requests are issued first, then pass() applies them and
// publishes.
struct Meter
{
    explicit Meter (double rate, int channels = 2, int blockSize = 512)
    {
        pipeline.prepare (blockSize, channels, rate);
    }

    // The tests use 1 for stopped, 2 for playing and 3 for paused; the request takes effect in the
    // pass run right after it.
    void play (int state = 2, double elapsed = 0.02)
    {
        engine().setRequestedPlayState (state);
        pass (elapsed);
    }

    // beginPass applies waiting requests, and publish then advances time by the elapsed seconds.
    void pass (double elapsed = 0.02)
    {
        pipeline.beginPass();
        pipeline.publish (elapsed);
    }

    // Appends blockRecord after every processed hop, so trace holds one record per hop.
    void feed (const juce::AudioBuffer<float>& signal, std::vector<int> sizes = { 512 })
    {
        qvtest::feed (pipeline, signal, sizes, [this] { trace.push_back (engine().blockRecord); });
    }

    MEngine_LUFS<2>& engine() { return pipeline.getEngine(); }
    const MData_LUFS& block() { return engine().blockRecord; }

    MPipeline_LUFS<2> pipeline;
    std::vector<MData_LUFS> trace;
};
} // namespace

// The K-weighting gain near 1 kHz offsets the -0.691 constant. A full-scale sine, with mean square
// 0.5, therefore reads 10·log10(0.5) ≈ -3.01 LUFS on one channel, and two equal channels add their
// powers to 0.
TEST (LoudnessEngine, CalibrationSilenceAndChannelSum)
{
    // A full-scale 1 kHz sine on one channel reads -3.0 LUFS; on both, 3 dB more.
    for (int channels : { 1, 2 })
    {
        Meter m (48000.0, 2);
        m.play();
        // Both channels are filled, and channel 1 is cleared for the one-channel case.
        auto signal = sineAt (2, 48000.0, 1.0, 0.0);
        if (channels == 1)
            signal.clear (1, 0, signal.getNumSamples());
        m.feed (signal);
        EXPECT_NEAR (m.block().momentary, channels == 1 ? -3.01 : 0.0, 0.02);
    }

    // Two seconds of zeros: every loudness value reads the -120 floor, and the range reads -1 with
    // nothing measured.
    Meter silent (48000.0);
    silent.play();
    juce::AudioBuffer<float> zeros (2, 96000);
    zeros.clear();
    silent.feed (zeros);
    silent.pass();
    EXPECT_EQ (silent.block().momentary, -120.0f);
    EXPECT_EQ (silent.block().shortTerm, -120.0f);
    EXPECT_EQ (silent.block().integrated, -120.0f);
    EXPECT_EQ (silent.block().loudnessRange, -1.0f);
    EXPECT_EQ (silent.block().maxTruePeak, -120.0f);
}

TEST (LoudnessEngine, ShortTermWindowHoldsExactlyThreeSecondsAtEveryRate)
{
    // On a steady tone the 3 s and the 400 ms windows read the same power; a window length
    // off by 300 samples (132000 in place of 132300 at 44.1 kHz) shows as 0.01 dB.
    for (double rate : { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Meter m (rate);
        m.play();
        // Four seconds, so the 3 s window is full before the reading is taken.
        m.feed (sineAt (2, rate, 4.0, -20.0));
        EXPECT_NEAR (m.block().shortTerm, m.block().momentary, 0.001);
    }
}

TEST (LoudnessEngine, GatesNeverCountBlocksBelowMinus70)
{
    // Programme around -65 LUFS puts the relative gate at -75 LUFS, below the absolute one;
    // blocks at -72 must still not count.
    IntegratedLoudnessHistogram integrated;
    LoudnessRangeHistogram range;
    double i = 0.0, lra = 0.0;
    for (int k = 0; k < 20; ++k)
    {
        // The -65 blocks pass both gates, while the -72 blocks are under the absolute -70 gate, so
        // the result is -65.
        i = integrated.addBlock (powerAt (-65.0));
        i = integrated.addBlock (powerAt (-72.0));
        // With only the -62 blocks above the absolute gate, the range's relative gate sits at -82.
        // That gate would let -72 in, so only the absolute gate leaves a 0 LU spread.
        lra = range.addBlock (powerAt (-62.0));
        lra = range.addBlock (powerAt (-72.0));
    }
    EXPECT_NEAR (i, -65.0, 0.01) << "counting the -72 blocks gives about -67.6";
    EXPECT_NEAR (lra, 0.0, 0.01) << "counting the -72 blocks gives 10 LU";

    // The plain gates: relative -10 LU for the integrated value, -20 LU for the range.
    IntegratedLoudnessHistogram i2;
    LoudnessRangeHistogram r2;
    for (int k = 0; k < 10; ++k)
    {
        // The mean power of -20 and -35 blocks is about -22.9 LUFS, so the relative gate sits near
        // -32.9 and drops every -35 block.
        i = i2.addBlock (powerAt (-20.0));
        i = i2.addBlock (powerAt (-35.0)); // below -10 LU of the mean
        lra = r2.addBlock (powerAt (-20.0));
        // The mean power of -20 and -45 blocks is about -23.0, so the -20 LU gate sits near -43.0
        // and every -45 block drops out.
        lra = r2.addBlock (powerAt (-45.0)); // below -20 LU
    }
    EXPECT_NEAR (i, -20.0, 0.01);
    EXPECT_NEAR (lra, 0.0, 0.01);

    // The same return value shows the NaN left the histogram unchanged.
    EXPECT_EQ (i2.addBlock (std::numeric_limits<float>::quiet_NaN()), i) << "a NaN block is ignored";
    // A power far above any bin maps to the top key rather than past it.
    EXPECT_EQ (IntegratedLoudnessHistogram::keyOf (1.0e30f), IntegratedLoudnessHistogram::topKey);
}

// Loudness values after every hop must match exactly for one block or irregular blocks, and the
// range must reflect a quieter middle.
TEST (LoudnessEngine, SameResultsForOneBlockAndIrregularBlocks)
{
    const double rate = 44100.0;
    auto signal = qvtest::makeNoise (2, (int) (12 * rate), 7u, 0.3f);
    // Seconds 4 to 8 are lowered by 20 dB, so the range spreads over more than 5 LU.
    for (int i = (int) (4 * rate); i < (int) (8 * rate); ++i)
        for (int c = 0; c < 2; ++c)
            signal.setSample (c, i, signal.getSample (c, i) * 0.1f); // a quieter middle for the range

    // The held record of the single-block run, and of whichever irregular run came last.
    MData_LUFS oneHeld, irregularHeld;
    qvtest::expectSameRecordsForAnyBlockSizes (
        signal,
        [&] (int blockSize, const std::vector<int>& sizes)
        {
            auto m = std::make_unique<Meter> (rate, 2, blockSize);
            m->play();
            m->feed (signal, sizes);
            m->pass();
            (blockSize == signal.getNumSamples() ? oneHeld : irregularHeld) = m->engine().heldRecord;
            return m->trace;
        },
        [] (const MData_LUFS& whole, const MData_LUFS& split)
        {
            // Only the four loudness values are compared per hop; true peak is compared at the end
            // with a float tolerance.
            ASSERT_EQ (whole.momentary, split.momentary);
            ASSERT_EQ (whole.shortTerm, split.shortTerm);
            ASSERT_EQ (whole.integrated, split.integrated);
            ASSERT_EQ (whole.loudnessRange, split.loudnessRange);
        });
    EXPECT_GT (oneHeld.loudnessRange, 5.0f);
    EXPECT_FLOAT_EQ (oneHeld.maxTruePeak, irregularHeld.maxTruePeak);
    // Noise of amplitude 0.3 has sample peaks near -10.5 dBFS, so the true peak must lie above
    // -12.
    EXPECT_GT (oneHeld.maxTruePeak, -12.0f);
}

// Covers ready, play, pause, resume, stop and restart, the measured time, the integration-time
// warning with its 3 s hold, and a restart forced by a new integration time.
TEST (LoudnessEngine, TransportPausesResumesRestartsAndWarns)
{
    Meter m (48000.0);
    const auto loud = sineAt (2, 48000.0, 2.0, -20.0);
    const auto quiet = sineAt (2, 48000.0, 2.0, -30.0);

    // With no play request yet the engine is ready, so only the momentary value moves.
    m.feed (loud);
    m.pass();
    EXPECT_EQ (m.block().integrated, -120.0f) << "ready: nothing is integrated";
    EXPECT_NEAR (m.block().momentary, -20.0, 0.05) << "momentary reads in every state";

    // Play from ready counts as the first restart.
    m.play (2);
    EXPECT_EQ (m.engine().heldRecord.restartCount, 1u);
    m.feed (loud);
    m.pass (1.0);
    const float playing = m.block().integrated;
    EXPECT_NEAR (playing, -20.0, 0.1);

    // The pause applies in this 1 s pass, before the quiet tone arrives.
    m.play (3, 1.0); // paused: the quiet part must not enter
    m.feed (quiet);
    m.pass (1.0);
    EXPECT_EQ (m.block().integrated, playing);
    const double measured = m.block().measuredMs;

    // The resuming pass's 1000 ms already counts as measured time.
    m.play (2, 1.0); // resumed, no restart
    EXPECT_EQ (m.engine().heldRecord.restartCount, 1u);
    EXPECT_DOUBLE_EQ (m.block().measuredMs, measured + 1000.0);

    // Past the 5 s integration time a reading more than 1 LU off the target warns.
    for (int k = 0; k < 5; ++k)
        m.pass (1.0);
    // Five more 1 s passes take the measured time past the 5 s integration time.
    EXPECT_EQ (m.block().integrationTimeReached, 1);
    EXPECT_EQ (m.block().targetWarning, 1) << "-20 is 3 LU above the default target of -23";
    // With the target at -20 the reading hits it, so the warning clears but its hold stays set.
    m.engine().setTarget (-20.0f);
    m.pass (1.0);
    EXPECT_EQ (m.block().targetWarning, 0);
    EXPECT_EQ (m.block().targetWarningHold, 1) << "the hold lasts 3 s after the last miss";
    // Three more seconds after the last miss end the hold.
    for (int k = 0; k < 3; ++k)
        m.pass (1.0);
    EXPECT_EQ (m.block().targetWarningHold, 0);

    // Stop then play starts a new measurement: restart count 2, integrated cleared, and only the
    // 20 ms of the starting pass measured.
    m.play (1); // stopped, then a new play restarts
    m.play (2);
    EXPECT_EQ (m.engine().heldRecord.restartCount, 2u);
    EXPECT_EQ (m.block().integrated, -120.0f);
    EXPECT_EQ (m.block().measuredMs, 20.0) << "counted from the pass that started it";

    // A new integration time stops the measurement and restarts it.
    m.engine().setIntegrationTimeMs (20000);
    // This pass applies the new integration time: both the actual and the requested state become
    // 1, and the restart count rises to 3.
    m.pass();
    EXPECT_EQ (m.engine().getPlayState(), 1);
    EXPECT_EQ (m.engine().requestedPlayState.load(), 1);
    EXPECT_EQ (m.engine().heldRecord.restartCount, 3u);
}

// Limit changes and resets requested between passes leave heldRecord untouched until the next
// pass, which applies all of them together; a reset clears values without counting as a restart.
TEST (LoudnessEngine, ResetsAndLimitsAreAppliedByTheWorkerPass)
{
    Meter m (48000.0);
    m.play();
    // A -10 dBFS sine on both channels reads about -10 LUFS (-13 per channel, powers added), above
    // the default -12 short-term limit.
    m.feed (sineAt (2, 48000.0, 4.0, -10.0));
    m.pass();
    EXPECT_GT (m.block().aboveShortMaxCount, 0u) << "-10 LUFS is above the default -12 limit";
    EXPECT_EQ (m.block().belowShortMinCount, 0u);
    EXPECT_GT (m.block().maxTruePeak, -11.0f);

    // Requests from another thread change nothing until the worker's next pass.
    m.engine().setShortTermMax (-5.0);
    m.engine().resetTruePeak();
    m.engine().reset();
    EXPECT_GT (m.engine().heldRecord.aboveShortMaxCount, 0u);
    EXPECT_GT (m.engine().heldRecord.integrated, -20.0f);
    // This single pass applies the new limit, the true-peak reset and the reset.
    m.pass();
    EXPECT_EQ (m.engine().heldRecord.aboveShortMaxCount, 0u);
    EXPECT_EQ (m.engine().heldRecord.maxTruePeak, -120.0f);
    EXPECT_EQ (m.engine().heldRecord.integrated, -120.0f);
    EXPECT_EQ (m.engine().heldRecord.restartCount, 1u) << "a reset is not a restart";

    m.feed (sineAt (2, 48000.0, 4.0, -10.0));
    m.pass();
    EXPECT_EQ (m.block().aboveShortMaxCount, 0u) << "-10 is below the new -5 limit";
}

// After a -6 dBFS sine the held true peak falls 12 dB per second of pass time while maxTruePeak
// stays put; a NaN sample later does not spoil the readings.
TEST (LoudnessEngine, HeldTruePeakFallsAt12DbPerSecondAndNaNDoesNotStick)
{
    Meter m (48000.0);
    m.play();
    m.feed (sineAt (2, 48000.0, 0.5, -6.0));
    // Zero elapsed time publishes without any fall.
    m.pass (0.0);
    const double peak = m.engine().heldRecord.truePeak;
    EXPECT_NEAR (peak, -6.0, 0.1);

    juce::AudioBuffer<float> zeros (2, 4800);
    zeros.clear();
    m.feed (zeros);
    // Half a second at 12 dB/s gives the 6 dB drop checked next.
    m.pass (0.5);
    EXPECT_NEAR (m.engine().heldRecord.truePeak, peak - 6.0, 0.3);
    EXPECT_NEAR (m.engine().heldRecord.maxTruePeak, -6.0, 0.1) << "the maximum stays until a reset";

    m.engine().reset();
    m.pass();
    auto nan = sineAt (2, 48000.0, 0.1, -20.0);
    // One NaN on channel 0, followed by 2 s of clean tone: the momentary and integrated values
    // must read the tone again and the true peak must stay finite.
    nan.setSample (0, 100, std::nanf (""));
    m.feed (nan);
    m.feed (sineAt (2, 48000.0, 2.0, -20.0));
    m.pass();
    EXPECT_NEAR (m.block().momentary, -20.0, 0.05);
    EXPECT_NEAR (m.block().integrated, -20.0, 0.1);
    EXPECT_TRUE (std::isfinite (m.engine().heldRecord.truePeak));
}
