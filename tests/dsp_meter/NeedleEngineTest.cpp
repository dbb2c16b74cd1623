/*
 * Tests the needle engine (via MPipeline_VU_dbfs) and the LED-bar engine (via MPipeline_Dorr), two
 * channels each. On each hop an engine takes the peak of the newest 800 samples and the RMS of the
 * last 300 ms. On each publish the needles, the peak hold and the two maxima fall toward a rest
 * level set by style or type less the shift. Records are compared with fixed numbers and with
 * ReferenceNeedle, a double-precision model of these ballistics. Style, type, shift and reset
 * requests are shown to take effect only at beginPass.
 */
#include "MeterTestSupport.h"

#include "dsp_meter/MPipeline_Dorr.h"
#include "dsp_meter/MPipeline_VU_dbfs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace juce::qv::dsp_meter;

namespace
{
constexpr double sampleRate = 48000.0;
// 14400 samples is 18 hops, so each RMS reading spans the newest 18 hops.
constexpr int frameLength = 14400; // 300 ms
constexpr int hop = 800; // 1/60 s

using VuPipeline = MPipeline_VU_dbfs<2, 2>;
using DorrPipeline = MPipeline_Dorr<2, 2>;

template <typename Pipeline>
void drainAll (Pipeline& p)
{
    while (p.pullFrame())
        p.process();
}

// RecordType comes from the engine, so one helper serves both pipelines.
template <typename Pipeline>
auto latest (Pipeline& p)
{
    typename std::remove_reference_t<decltype (p.getEngine())>::RecordType out;
    p.getEngine().readLatest (out);
    return out;
}

// Straightforward model of the needle ballistics in double precision, written from the meter's
// description, against which the engine is checked.
struct ReferenceNeedle
{
    // Current needle, hold and maxima values, in dB.
    double peak, hold, rms, peakMax, rmsMax;
    // Divisors of the fall step. A rate of 150 moves 1/150 of the remaining distance per sixtieth
    // of a second, a 2.5 s time constant, and each rise resets its rate to 150.
    double peakRate = 150, holdRate = 150, peakMaxRate = 150, rmsRate = 150, rmsMaxRate = 150;
    // The timers start above their limits (0.75 s and 1.25 s), so nothing waits before falling
    // until the first rise restarts them.
    double holdTime = 3, peakMaxTime = 3, rmsMaxTime = 1;
    double rest;
    bool keepMax = false;

    // Maxima start at -181, one below the -180 they fall to, so any measured level replaces them.
    explicit ReferenceNeedle (double restLevel)
        : peak (restLevel), hold (restLevel), rms (restLevel), peakMax (-181), rmsMax (-181), rest (restLevel)
    {
    }

    // Applies one processed hop: a higher value takes over at once. peakMax is raised only
    // together with the hold, when the peak passes the hold, and both timers restart.
    void take (double blockPeak, double blockRms)
    {
        if (blockPeak > peak)
        {
            peak = blockPeak;
            peakRate = 150;
        }
        if (peak > hold)
        {
            hold = peakMax = peak;
            holdRate = peakMaxRate = 150;
            holdTime = peakMaxTime = 0;
        }
        if (blockRms > rms)
        {
            rms = blockRms;
            rmsRate = 150;
        }
        if (rms > rmsMax)
        {
            rmsMax = rms;
            rmsMaxRate = 150;
            rmsMaxTime = 0;
        }
    }

    // Moves v toward target by d / rate, where d is the distance scaled by elapsed sixtieths. For
    // example, from 0 toward -22.5 in 1/60 s at rate 150, d = 22.5 and the step is 0.15 dB. Once d
    // is 0.001 or less v lands exactly on target, which lets tests compare rest levels with ==.
    // While at least 11 the rate shrinks by 10/11 per sixtieth, so the fall speeds up; in 1/60 s
    // steps it first drops below 11 after 28 steps, at about 10.4.
    static void fall (double& v, double target, double& rate, double dt)
    {
        if (v <= target)
            return;
        const double d = (v - target) * 60 * dt;
        v = d > 0.001 ? v - d / rate : target;
        if (rate >= 11)
            rate *= std::pow (10.0 / 11.0, 60 * dt);
    }

    // A hold timer gains dt on each pass below its limit, and the value falls only on passes that
    // begin at or past the limit. With 20 ms passes the 0.75 s timer reads 0.76 after pass 38, so
    // the fall comes at pass 39, at 0.78 s. Peak and RMS fall to rest, the maxima to -180, and
    // keepMax freezes only the maxima.
    void elapse (double dt)
    {
        fall (peak, rest, peakRate, dt);
        if (holdTime >= 0.75)
            fall (hold, rest, holdRate, dt);
        else
            holdTime += dt;
        fall (rms, rest, rmsRate, dt);
        if (! keepMax)
        {
            if (peakMaxTime >= 1.25)
                fall (peakMax, -180, peakMaxRate, dt);
            else
                peakMaxTime += dt;
            if (rmsMaxTime >= 0.75)
                fall (rmsMax, -180, rmsMaxRate, dt);
            else
                rmsMaxTime += dt;
        }
    }
};

// Clamps amplitudes to a range whose dB values are about -180 and +180, the limits the
// out-of-range test expects.
double toDb (double v) { return 20.0 * std::log10 (juce::jlimit (9.999993e-10, 1.0000008e9, v)); }

// Peak of the newest hop and RMS of the 300 ms window ending at sample end, in dB.
std::pair<double, double> referenceLevels (const juce::AudioBuffer<float>& stream, int channel, int end)
{
    // Sums squares over the 14400 samples before end, counting samples before the stream's start
    // as zero so the window fills during the first 300 ms, and takes the peak over the last 800
    // only.
    double peak = 0, sum = 0;
    for (int i = end - frameLength; i < end; ++i)
    {
        const double x = i < 0 ? 0.0 : stream.getSample (channel, i);
        sum += x * x;
        if (i >= end - hop)
            peak = std::max (peak, std::abs (x));
    }
    return { toDb (peak), toDb (std::sqrt (sum / frameLength)) };
}
} // namespace

// A full-scale 1 kHz sine reads 0 dB peak and 20·log10(1/√2) ≈ -3.01 dB RMS, and the hold and
// maxima equal the values just measured.
TEST (NeedleEngine, FullScaleSineReadsZeroDbPeakAndMinusThreeDbRms)
{
    VuPipeline pipeline;
    pipeline.prepare (512, 2, sampleRate);
    // 48000 samples is 60 hops, well past the 18 the RMS window needs.
    qvtest::feed (pipeline, qvtest::makeSine (2, 48000, sampleRate, 1000.0, 1.0f), { 512 }, {});

    const auto& block = pipeline.getEngine().blockRecord;
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (block.peak[c], 0.0f, 1.0e-4f);
        EXPECT_NEAR (block.rms[c], -3.0103f, 2.0e-3f);
        EXPECT_EQ (block.peakHold[c], block.peak[c]);
        EXPECT_EQ (block.peakMax[c], block.peak[c]);
        EXPECT_EQ (block.rmsMax[c], block.rms[c]);
    }
    EXPECT_NEAR (pipeline.getEngine().heldRecord.rms[0], -3.0103f, 2.0e-3f);
}

// Channel 0 is silent and channel 1 is 1e12; both must end clamped near -180 and +180 dB rather
// than at infinity.
TEST (NeedleEngine, SilenceAndOutOfRangeAmplitudesStayWithinPlusMinus180)
{
    VuPipeline pipeline;
    pipeline.prepare (512, 2, sampleRate);
    auto loud = qvtest::makeSignal (2, frameLength, [] (int c, int) { return c == 0 ? 0.0f : 1.0e12f; });
    // 14400 samples fill exactly one RMS window.
    qvtest::feed (pipeline, loud, { 4096 }, {});
    const auto& block = pipeline.getEngine().blockRecord;
    EXPECT_FLOAT_EQ (block.peak[0], -180.0f);
    EXPECT_FLOAT_EQ (block.rms[0], -180.0f);
    EXPECT_NEAR (block.peak[1], 180.0f, 1.0e-3f);
    EXPECT_NEAR (block.rms[1], 180.0f, 1.0e-3f);
}

// The rest level a reset writes, by face (needles) and by type (LED bars), less the shift.
TEST (NeedleEngine, ResetRestsAtTheReferenceOfTheStyleLessTheShift)
{
    // A style or type with a shift, and the rest level each engine should report and write.
    struct Case
    {
        int style;
        float shift, vuRest, dorrRest;
    };
    // Styles -1 and 4 give the style-0 values, and the shift is subtracted. For example, style 3
    // with shift 4 gives -40 - 4 = -44 on the needle engine, and style 1 with shift -2.5 gives -22
    // + 2.5 = -19.5.
    const Case cases[] = {
        { 0, 0.0f, -22.5f, -25.0f }, { 1, 0.0f, -22.0f, -36.0f },  { 2, 0.0f, -22.0f, -20.0f },
        { 3, 0.0f, -40.0f, -39.0f }, { -1, 0.0f, -22.5f, -25.0f }, { 4, 0.0f, -22.5f, -25.0f },
        { 3, 4.0f, -44.0f, -43.0f }, { 1, -2.5f, -19.5f, -33.5f },
    };

    for (const auto& c : cases)
    {
        VuPipeline vu;
        DorrPipeline dorr;
        vu.getEngine().setShift (c.shift);
        vu.getEngine().setStyle (c.style);
        dorr.getEngine().setShift (c.shift);
        dorr.getEngine().setType (c.style);
        // The getters report the request at once, before any prepare.
        EXPECT_FLOAT_EQ (vu.getEngine().getRestLevel(), c.vuRest) << "style " << c.style;
        EXPECT_FLOAT_EQ (dorr.getEngine().getRestLevel(), c.dorrRest) << "type " << c.style;

        // After prepare the rest level is already visible to readLatest, with no publish call.
        vu.prepare (512, 2, sampleRate);
        dorr.prepare (512, 2, sampleRate);

        const auto v = latest (vu);
        const auto d = latest (dorr);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (v.peak[ch], c.vuRest) << "style " << c.style;
            EXPECT_EQ (v.peakHold[ch], c.vuRest);
            EXPECT_EQ (v.rms[ch], c.vuRest);
            // The maxima are not set to rest but to -181.
            EXPECT_EQ (v.peakMax[ch], -181.0f);
            EXPECT_EQ (v.rmsMax[ch], -181.0f);
            EXPECT_EQ (d.peak[ch], c.dorrRest) << "type " << c.style;
            EXPECT_EQ (d.rmsMax[ch], -181.0f);
        }
    }

    // Never prepared, yet these already report the default rest levels.
    VuPipeline fresh;
    DorrPipeline freshDorr;
    EXPECT_EQ (latest (fresh).peak[0], -22.5f) << "a new engine starts at the PPM rest level";
    EXPECT_EQ (latest (freshDorr).peak[1], -25.0f);
}

// Style, shift and reset requested from outside reach the records only at the next beginPass. A
// new style resets the needles, a repeated style does nothing, and a shift moves only the fall
// target.
TEST (NeedleEngine, ChangesFromOtherThreadsWaitForTheWorkersNextPass)
{
    VuPipeline pipeline;
    pipeline.prepare (512, 2, sampleRate);
    auto& engine = pipeline.getEngine();
    // An amplitude of 0.5 peaks at about -6.02 dB, above the -7 checked.
    qvtest::feed (pipeline, qvtest::makeSine (2, 9600, sampleRate, 1000.0, 0.5f), { 512 }, {});
    const float loud = engine.heldRecord.peak[0];
    ASSERT_GT (loud, -7.0f);

    engine.setStyle (3);
    EXPECT_FLOAT_EQ (engine.getReference(), -40.0f) << "the getter reports the request at once";
    EXPECT_EQ (engine.heldRecord.peak[0], loud) << "the worker's records are not touched by the request";

    pipeline.beginPass();
    EXPECT_EQ (engine.heldRecord.peak[0], -40.0f);
    EXPECT_EQ (latest (pipeline).peak[0], -40.0f) << "the reset is published at once";

    // The same style again does not reset.
    qvtest::feed (pipeline, qvtest::makeSine (2, 4800, sampleRate, 1000.0, 0.5f), { 512 }, {});
    // Style 3 is already in effect, so this request changes nothing.
    engine.setStyle (3);
    pipeline.beginPass();
    EXPECT_GT (engine.heldRecord.peak[0], -7.0f);

    // A shift moves only the fall target: the needle falls to the new rest level and stops.
    engine.setShift (10.0f);
    // Style 3 rests at -40, so a shift of 10 makes the target -50, yet the needle keeps its loud
    // reading for now.
    pipeline.beginPass();
    EXPECT_GT (engine.heldRecord.peak[0], -7.0f);
    // 500 passes of 20 ms give 10 s, enough to land on -50 from about -6 dB.
    for (int i = 0; i < 500; ++i)
        pipeline.publish (0.02);
    EXPECT_EQ (engine.heldRecord.peak[0], -50.0f);
    EXPECT_EQ (engine.heldRecord.rms[1], -50.0f);

    // An explicit reset.
    engine.reset();
    // The maxima return to -181.
    pipeline.beginPass();
    EXPECT_EQ (engine.heldRecord.peakMax[0], -181.0f);
}

TEST (NeedleEngine, BallisticsMatchTheReferenceModel)
{
    // Bursts of different levels and lengths with gaps, fed in irregular blocks, with passes
    // of irregular length in between: every published record must follow the model.
    const int total = 48000 * 6;
    // Bursts at amplitudes 0.9, 0.3, 1.0 and 0.05 with silent gaps, at a different frequency per
    // channel, so the needles, hold and maxima rise and fall at varied times.
    auto stream = qvtest::makeSignal (
        2,
        total,
        [] (int c, int i)
        {
            const double t = i / sampleRate;
            double amp = 0.0;
            if (t < 0.5)
                amp = 0.9;
            else if (t >= 2.0 && t < 2.2)
                amp = 0.3;
            else if (t >= 2.25 && t < 2.3)
                amp = 1.0;
            else if (t >= 4.0 && t < 4.05)
                amp = 0.05;
            const double hz = c == 0 ? 997.0 : 440.0;
            return (float) (amp * std::sin (2.0 * juce::MathConstants<double>::pi * hz * t));
        });

    for (bool keepMax : { false, true })
    {
        VuPipeline pipeline;
        pipeline.getEngine().setKeepMax (keepMax);
        // 4096 covers the largest block pushed, 4095.
        pipeline.prepare (4096, 2, sampleRate);

        // Both model channels start at -22.5, the default style's rest level.
        ReferenceNeedle model[2] = { ReferenceNeedle (-22.5), ReferenceNeedle (-22.5) };
        for (auto& m : model)
            m.keepMax = keepMax;

        // The seven block sizes and five pass lengths are cycled by the same k, so their pairing
        // shifts from block to block.
        const int blockSizes[] = { 512, 1, 4095, 64, 7, 1024, 333 };
        const double passes[] = { 0.02, 0.013, 0.031, 0.1, 0.02 };
        int pushed = 0, hopsDone = 0, k = 0;

        while (pushed < total)
        {
            const int n = std::min (blockSizes[k % 7], total - pushed);
            pipeline.getCapture().push (qvtest::slice (stream, pushed, n));
            pushed += n;

            while (pipeline.pullFrame())
            {
                pipeline.process();
                ++hopsDone;
                for (int c = 0; c < 2; ++c)
                {
                    // hopsDone·hop is the stream position where the hop just processed ends.
                    const auto [p, r] = referenceLevels (stream, c, hopsDone * hop);
                    model[c].take (p, r);
                }
            }

            // The model is checked before it elapses dt, so each published record is expected to
            // show the values from before this pass's fall.
            const double dt = passes[k % 5];
            pipeline.publish (dt);
            const auto out = latest (pipeline);
            for (int c = 0; c < 2; ++c)
            {
                ASSERT_NEAR (out.peak[c], model[c].peak, 2.0e-3) << "block " << k << " channel " << c;
                ASSERT_NEAR (out.peakHold[c], model[c].hold, 2.0e-3) << "block " << k;
                ASSERT_NEAR (out.rms[c], model[c].rms, 2.0e-3) << "block " << k;
                ASSERT_NEAR (out.peakMax[c], model[c].peakMax, 2.0e-3) << "block " << k;
                ASSERT_NEAR (out.rmsMax[c], model[c].rmsMax, 2.0e-3) << "block " << k;
                model[c].elapse (dt);
            }
            ++k;
        }

        // The last burst ends at 4.05 s, so nearly 2 s without input bring every needle to rest.
        const auto end = latest (pipeline);
        EXPECT_EQ (end.peak[0], -22.5f) << "needles stop exactly at the rest level";
        EXPECT_EQ (end.rms[1], -22.5f);
        // With kept maxima peakMax stays at the 0 dB of the 1.0 burst; otherwise it falls toward
        // -180.
        if (keepMax)
            EXPECT_NEAR (end.peakMax[0], 0.0f, 0.01f) << "kept maxima never fall";
        else
            EXPECT_LT (end.peakMax[0], -100.0f);
    }
}

// Hold times on an injected clock: a peak followed by silence, passes 20 ms apart.
TEST (NeedleEngine, HoldsLastTheirTimesBeforeFalling)
{
    MManualClock clock;
    VuPipeline pipeline (clock);
    pipeline.prepare (4096, 2, sampleRate);
    // A single block of six hops of a 0.5 sine sets all holds at once.
    qvtest::feed (pipeline, qvtest::makeSine (2, 4800, sampleRate, 1000.0, 0.5f), { 4800 }, {});

    const auto start = pipeline.getEngine().heldRecord;
    double heldFor = 0.0, peakHoldFell = -1, peakMaxFell = -1, rmsMaxFell = -1;
    // 150 passes of 20 ms cover 3 s, more than the longest hold of 1.25 s.
    for (int pass = 0; pass < 150; ++pass)
    {
        const double before = clock.now();
        clock.advance (0.02);
        pipeline.publish (clock.now() - before);
        heldFor += 0.02;
        const auto& held = pipeline.getEngine().heldRecord;
        // Each time recorded is the first pass at which the value dropped below its starting
        // reading.
        if (peakHoldFell < 0 && held.peakHold[0] < start.peakHold[0])
            peakHoldFell = heldFor;
        if (peakMaxFell < 0 && held.peakMax[0] < start.peakMax[0])
            peakMaxFell = heldFor;
        if (rmsMaxFell < 0 && held.rmsMax[0] < start.rmsMax[0])
            rmsMaxFell = heldFor;
    }

    // A hold counts the passes' time until it reaches its limit; the fall starts on the pass
    // after that.
    EXPECT_NEAR (peakHoldFell, 0.78, 1.0e-6);
    // The 1.25 s timer reads 1.26 after pass 63, so the fall shows at pass 64, at 1.28 s.
    EXPECT_NEAR (peakMaxFell, 1.28, 1.0e-6);
    EXPECT_NEAR (rmsMaxFell, 0.78, 1.0e-6);
}

TEST (NeedleEngine, MonoInputLeavesTheSecondChannelAtRest)
{
    VuPipeline pipeline;
    // One input channel, so channel 1 never receives samples.
    pipeline.prepare (512, 1, sampleRate);
    qvtest::feed (pipeline, qvtest::makeSine (1, 9600, sampleRate, 1000.0, 1.0f), { 512 }, {});
    pipeline.publish (0.02);
    const auto out = latest (pipeline);
    EXPECT_NEAR (out.peak[0], 0.0f, 1.0e-3f);
    EXPECT_EQ (out.peak[1], -22.5f);
    EXPECT_EQ (out.rms[1], -22.5f);
    EXPECT_EQ (out.peakHold[1], -22.5f);
    EXPECT_EQ (out.rmsMax[1], -22.5f) << "the RMS text value follows the resting RMS needle";
}

// Given the same input, the LED-bar engine's block records match the needle engine's byte for
// byte, hop by hop.
TEST (NeedleEngine, LedBarEngineMeasuresLikeTheNeedleEngine)
{
    VuPipeline vu;
    DorrPipeline dorr;
    vu.prepare (512, 2, sampleRate);
    dorr.prepare (512, 2, sampleRate);
    const auto signal = qvtest::makeNoise (2, 30000, 7u, 0.7f);

    std::vector<MData_VU_dbfs<2>> vuBlocks, dorrBlocks;
    qvtest::feed (vu, signal, { 700 }, [&] { vuBlocks.push_back (vu.getEngine().blockRecord); });
    qvtest::feed (dorr, signal, { 700 }, [&] { dorrBlocks.push_back (dorr.getEngine().blockRecord); });
    ASSERT_EQ (vuBlocks.size(), dorrBlocks.size());
    for (size_t i = 0; i < vuBlocks.size(); ++i)
        ASSERT_EQ (std::memcmp (&vuBlocks[i], &dorrBlocks[i], sizeof (vuBlocks[i])), 0) << "hop " << i;

    // A new Dorr engine rests at -25, the type-0 value, so requesting type 0 gives beginPass
    // nothing to reset.
    dorr.getEngine().setType (0);
    dorr.beginPass();
    EXPECT_GT (dorr.getEngine().heldRecord.peak[0], -10.0f) << "setting the type it has does not reset";
}

// The same stream in one block or in irregular blocks gives the same record after every hop.
TEST (NeedleEngine, BlockSizeDoesNotChangeTheResult)
{
    // 48000 samples make the 60 hops counted at the end.
    const auto signal = qvtest::makeNoise (2, 48000, 42u, 0.8f);
    const auto whole = qvtest::expectSameRecordsForAnyBlockSizes (
        signal,
        [&] (int blockSize, const std::vector<int>& sizes)
        {
            VuPipeline pipeline;
            pipeline.prepare (blockSize, 2, sampleRate);
            std::vector<MData_VU_dbfs<2>> records;
            qvtest::feed (pipeline,
                          signal,
                          sizes,
                          [&] { records.push_back (pipeline.getEngine().heldRecord); });
            return records;
        },
        [] (const MData_VU_dbfs<2>& a, const MData_VU_dbfs<2>& b)
        { ASSERT_EQ (std::memcmp (&a, &b, sizeof (a)), 0); },
        { qvtest::irregularBlockSizes(), { 13, 1, 97, 2, 3001 } });
    EXPECT_EQ (whole.size(), 60u);
}

// Non-finite input must not leave a non-finite value in any field, and once the holds fall the
// meter reads clean input correctly again.
TEST (NeedleEngine, NaNAndInfinityDoNotStick)
{
    VuPipeline pipeline;
    pipeline.prepare (512, 2, sampleRate);
    // Even samples are NaN, and odd ones are +inf on channel 0 and -inf on channel 1.
    auto bad = qvtest::makeSignal (2,
                                   512,
                                   [] (int c, int i)
                                   {
                                       return i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                         : (c == 0 ? std::numeric_limits<float>::infinity()
                                                                   : -std::numeric_limits<float>::infinity());
                                   });
    const auto good = qvtest::makeSine (2, 48000, sampleRate, 1000.0, 0.25f);

    auto allFinite = [] (const MData_VU_dbfs<2>& r)
    {
        for (int c = 0; c < 2; ++c)
            for (float v : { r.peak[c], r.peakHold[c], r.rms[c], r.peakMax[c], r.rmsMax[c] })
                if (! std::isfinite (v))
                    return false;
        return true;
    };

    qvtest::feed (pipeline, bad, { 512 }, {});
    qvtest::feed (pipeline,
                  good,
                  { 512 },
                  [&]
                  {
                      ASSERT_TRUE (allFinite (pipeline.getEngine().blockRecord));
                      ASSERT_TRUE (allFinite (pipeline.getEngine().heldRecord));
                  });
    for (int i = 0; i < 400; ++i)
        pipeline.publish (0.02); // let the +180 dB hold of the infinite samples fall away
    qvtest::feed (pipeline, good, { 512 }, {});

    // A 0.25 sine has RMS 0.25/√2, about -15.05 dB.
    EXPECT_NEAR (pipeline.getEngine().blockRecord.rms[0],
                 20.0f * std::log10 (0.25f / std::sqrt (2.0f)),
                 2.0e-3f);
    // Channel 1, which saw -inf, must read the tone's 0.25 peak, about -12.04 dB.
    EXPECT_NEAR (pipeline.getEngine().heldRecord.peak[1], 20.0f * std::log10 (0.25f), 1.0e-2f);
}

// Checks taken from the meter's description, with their own numbers: a needle falls from 0 dB
// to its rest level in 2.0 s (its fall starts with a 2.5 s time constant and speeds up to about
// 11/60 s after half a second, landing once a step would be 0.001 dB or less), the peak hold
// stays 0.75 s, the peak text value 1.25 s and the RMS text value 0.75 s, and the RMS needle of
// a VU face (a 300 ms window) reaches 99 % of a new steady tone after 300 ms.
TEST (NeedleEngine, FallsHoldsAndRisesAsDescribed)
{
    // Both the clock and each publish advance by this step, so the hold times line up with whole
    // steps.
    constexpr double frame = 1.0 / 60.0; // the description's step
    MManualClock clock;
    VuPipeline pipeline (clock);
    pipeline.prepare (4096, 2, sampleRate); // PPM face: rest at -22.5 dBFS
    // One 4800-sample block of a full-scale sine puts the peak at 0 dB and starts every hold.
    qvtest::feed (pipeline, qvtest::makeSine (2, 4800, sampleRate, 1000.0, 1.0f), { 4800 }, {});

    const auto& held = pipeline.getEngine().heldRecord;
    ASSERT_NEAR (held.peak[0], 0.0f, 1.0e-3f);
    const auto start = held;

    struct Moment
    {
        int frames = -1;
    } peakAtRest, holdFalls, peakMaxFalls, rmsMaxFalls;
    // peakPath[f] is the peak after step f; index 0 is the starting value.
    std::vector<float> peakPath { held.peak[0] };

    for (int f = 1; f <= 200; ++f)
    {
        clock.advance (frame);
        pipeline.publish (frame);
        peakPath.push_back (held.peak[0]);
        auto note = [f] (Moment& m, bool happened)
        {
            if (m.frames < 0 && happened)
                m.frames = f;
        };
        // Exact equality works because the fall lands exactly on its target.
        note (peakAtRest, held.peak[0] == -22.5f);
        note (holdFalls, held.peakHold[0] < start.peakHold[0]);
        note (peakMaxFalls, held.peakMax[0] < start.peakMax[0]);
        note (rmsMaxFalls, held.rmsMax[0] < start.rmsMax[0]);
    }

    // 22.5 dB at a 2.5 s time constant: 9 dB/s, so the first sixtieth falls 0.15 dB.
    EXPECT_NEAR (start.peak[0] - peakPath[1], 0.15, 0.002);
    // After half a second each sixtieth keeps between 10/11 and 11/12 of the distance left.
    const double late = (peakPath[41] + 22.5) / (peakPath[40] + 22.5);
    EXPECT_GT (late, 1.0 - 1.0 / 10.0);
    EXPECT_LT (late, 1.0 - 1.0 / 12.0);
    EXPECT_EQ (peakAtRest.frames, 120) << "0 dB to rest in 2.0 s";

    // A hold ends with the first step that starts at or after its time.
    for (const auto& [moment, seconds] :
         { std::pair { holdFalls, 0.75 }, { peakMaxFalls, 1.25 }, { rmsMaxFalls, 0.75 } })
    {
        // A hold must end after its time but no more than two steps past it, plus a rounding
        // tolerance.
        EXPECT_GT (moment.frames * frame, seconds) << seconds;
        EXPECT_LE (moment.frames * frame, seconds + 2.0 * frame + 1.0e-9) << seconds;
    }

    // VU face: silence, then a steady tone from a hop boundary. A 300 ms window filled to the
    // fraction q reads sqrt (q) of the tone's RMS, so 99 % needs q = 0.9801 (294 ms): the first
    // hop (1/60 s) at or after it is the one at 300 ms.
    VuPipeline vu;
    // Style 1 is the VU face, which rests at -22.
    vu.getEngine().setStyle (1);
    vu.prepare (4096, 2, sampleRate);
    juce::AudioBuffer<float> stream (2, 48000);
    stream.clear();
    // Half a second of silence, then half a second of tone from sample 24000, the start of hop 30.
    const auto tone = qvtest::makeSine (2, 24000, sampleRate, 1000.0, 0.5f);
    for (int c = 0; c < 2; ++c)
        stream.copyFrom (c, 24000, tone, c, 0, 24000);
    std::vector<float> rmsPath;
    qvtest::feed (vu, stream, { 512 }, [&] { rmsPath.push_back (vu.getEngine().blockRecord.rms[0]); });
    const float steady = rmsPath.back();
    const int onsetHop = 24000 / hop;
    int hopsTo99 = -1;
    // Hop k ends at sample (k + 1)·800, so k + 1 - onsetHop counts the hops of tone. 99 %
    // corresponds to about 0.087 dB below the steady reading.
    for (size_t k = (size_t) onsetHop; k < rmsPath.size() && hopsTo99 < 0; ++k)
        if (rmsPath[k] >= steady + 20.0f * std::log10 (0.99f))
            hopsTo99 = (int) k + 1 - onsetHop;
    // 18 hops of 1/60 s make the 300 ms expected.
    EXPECT_NEAR (hopsTo99 * frame, 0.300, 1.0e-9);
}
