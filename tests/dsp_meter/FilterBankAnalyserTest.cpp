/*
 * Tests a 30-band real-time analyser pipeline on two channels: the band table and envelope
 * coefficients it prepares, the levels it publishes after each hop, and how it handles silence,
 * empty hops, NaN input, mono input and allocation. Signals reach the analyser in host-sized
 * blocks through the shared test support, which calls back after each completed hop so a test can
 * record the engine's block record at that moment. A double-precision model of one band's filter
 * and envelope is the reference that the engine must match hop for hop, whatever the block sizes.
 */
#include "AllocationCounter.h"
#include "MeterTestSupport.h"

#include "dsp_meter/MPipeline_RTA.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace juce::qv::dsp_meter;

namespace
{
constexpr double sampleRate = 48000.0;
using Analyser = MPipeline_RTA<2>;

// Tilt added to every band level falls linearly from 14 at band 0 to 0 at band 29; band 16 gets 14
// × 13/29 ≈ 6.28.
constexpr float tiltAt (int band) { return 14.0f * (1.0f - (float) band / 29.0f); }

/** The analyser fed the signal in blocks; returns band's level after every hop. */
std::vector<float> levelsPerHop (Analyser& analyser, const juce::AudioBuffer<float>& signal, int band)
{
    std::vector<float> levels;
    // The callback runs once per completed hop, so the vector gets one entry per hop the signal
    // produced, each read right after that hop.
    qvtest::feed (analyser,
                  signal,
                  { 512 },
                  [&] { levels.push_back (analyser.getEngine().blockRecord[(size_t) band]); });
    return levels;
}

/** The band's filter and envelope as the description gives them, in double precision over the
    whole signal; its level after each of the first n samples. */
std::vector<double> referenceLevels (const juce::AudioBuffer<float>& signal, int band, double rate)
{
    const double lo = std::log2 (30.0), hi = std::log2 (20000.0);
    // The range log2(30)..log2(20000) is cut into 30 equal steps of about 0.3127 octave. r is one
    // band's edge ratio (≈ 1.242), and k = 1.5 / (r − 1/r) ≈ 3.43 is the band-pass resonance.
    const double r = std::exp2 ((hi - lo) / 30.0);
    const double k = 1.5 / (r - 1.0 / r);
    // The centre lies halfway in log frequency between the band's edges; band 0 gives 2^(log2 30 +
    // 0.5 × 0.3127) ≈ 33.4 Hz.
    const double fc = std::exp2 (lo + (band + 0.5) / 30.0 * (hi - lo));
    // Tuning is clamped to 0.49 of the rate, the same limit that getTunedHz is checked against
    // further down.
    const double w = 2.0 * M_PI * std::min (fc, 0.49 * rate) / rate;
    const double alpha = std::sin (w) / (2.0 * k);
    // This is a band-pass biquad with b1 = 0 and b2 = −b0, normalised by a0 = 1 + alpha.
    const double b0 = alpha / (1.0 + alpha), b2 = -b0;
    const double a1 = -2.0 * std::cos (w) / (1.0 + alpha), a2 = (1.0 - alpha) / (1.0 + alpha);
    // These are one-pole smoothing coefficients for a 150 ms rise and a 30 ms fall time constant.
    const double rise = 1.0 - std::exp (-1.0 / (0.15 * rate)), fall = 1.0 - std::exp (-1.0 / (0.03 * rate));

    double s1[2] {}, s2[2] {}, envelope = 0.0;
    std::vector<double> out;
    for (int i = 0; i < signal.getNumSamples(); ++i)
    {
        double power = 0.0;
        for (int c = 0; c < 2; ++c)
        {
            const double x = signal.getSample (c, i);
            // Transposed direct form II: the output is the current input plus the first state,
            // then both states are updated from x and y.
            const double y = b0 * x + s1[c];
            s1[c] = s2[c] - a1 * y;
            s2[c] = b2 * x - a2 * y;
            // Channels are combined by taking the larger squared output, not the sum.
            power = std::max (power, y * y);
        }
        // The rise coefficient applies while power is above the envelope; otherwise the fall
        // coefficient applies.
        envelope += (power - envelope) * (power > envelope ? rise : fall);
        // The 1e-12 floor stops silence at −240 dB before the tilt is added. The vector gets one
        // entry per input sample.
        out.push_back (20.0 * std::log10 (std::max (envelope, 1e-12)) + tiltAt (band));
    }
    return out;
}
} // namespace

TEST (FilterBankAnalyser, BandTableAndSmoothingFollowTheDescription)
{
    Analyser analyser;
    analyser.prepare (512, 2, sampleRate);
    const auto& engine = analyser.getEngine();

    struct Row
    {
        int band;
        float centre, lower, upper;
    };
    // Expected centre, lower and upper edges in Hz for a sample of bands. Band 0's lower edge and
    // band 29's upper edge are the range ends, 30 and 20000.
    const Row rows[] = { { 0, 33.4f, 30.0f, 37.3f },
                         { 10, 292.1f, 262.1f, 325.5f },
                         { 16, 1072.2f, 962.1f, 1194.9f },
                         { 20, 2551.5f, 2289.4f, 2843.5f },
                         { 29, 17945.9f, 16102.7f, 20000.0f } };

    ASSERT_EQ (engine.getNumBands(), 30);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.band);
        const auto& edges = engine.getBandEdges (row.band);
        EXPECT_NEAR (edges.centreHz, row.centre, 0.06f);
        EXPECT_NEAR (edges.lowerHz, row.lower, 0.06f);
        EXPECT_NEAR (edges.upperHz, row.upper, 0.06f);
        // At 48 kHz no centre reaches the 0.49 limit (23520 Hz), so each band is tuned exactly to
        // its centre.
        EXPECT_FLOAT_EQ (engine.getTunedHz (row.band), edges.centreHz);
    }

    // neighbouring bands share an edge: 0.3127 octave each
    EXPECT_NEAR (std::log2 (engine.getBandEdges (1).centreHz / engine.getBandEdges (0).centreHz),
                 0.3127,
                 1e-4);
    EXPECT_NEAR (engine.getRiseCoefficient(), 1.0 - std::exp (-1.0 / (0.15 * sampleRate)), 1e-7);
    EXPECT_NEAR (engine.getFallCoefficient(), 1.0 - std::exp (-1.0 / (0.03 * sampleRate)), 1e-7);

    // analyser frames: 300 ms every sixtieth of a second
    EXPECT_EQ (analyser.getFrameProvider().getFrameLength(), 14400);
    // 14400 is 0.3 × 48000 samples, and 800 is 48000 / 60.
    EXPECT_EQ (analyser.getFrameProvider().getHop(), 800);
}

TEST (FilterBankAnalyser, ABandIsNeverTunedAboveFortyNinePercentOfTheSampleRate)
{
    for (const double rate : { 22050.0, 32000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        Analyser analyser;
        analyser.prepare (512, 2, rate);
        const auto& engine = analyser.getEngine();

        for (int band = 0; band < engine.getNumBands(); ++band)
        {
            const float centre = engine.getBandEdges (band).centreHz;
            const float limit = 0.49f * (float) rate;
            // Only bands whose centre is above the limit are clamped; at 22050 Hz the limit is
            // 10804.5 Hz.
            EXPECT_FLOAT_EQ (engine.getTunedHz (band), std::min (centre, limit));
        }
    }

    // at 32 kHz the top band is tuned to 15680 Hz while its centre stays where it was
    Analyser analyser;
    analyser.prepare (512, 2, 32000.0);
    EXPECT_FLOAT_EQ (analyser.getEngine().getTunedHz (29), 15680.0f);
    EXPECT_NEAR (analyser.getEngine().getBandEdges (29).centreHz, 17945.9f, 0.06f);
}

TEST (FilterBankAnalyser, AFullScaleSineAtABandCentreSettlesNearMinusFivePointThree)
{
    // The envelope falls five times faster than it rises, so it settles at about 0.264 of the
    // squared amplitude: 20 log10 (0.264) = -11.58, plus band 16's tilt of 6.28.
    Analyser analyser;
    analyser.prepare (512, 2, sampleRate);
    const auto sine = qvtest::makeSine (2, (int) (3.0 * sampleRate), sampleRate, 1072.2, 1.0f);
    const auto levels = levelsPerHop (analyser, sine, 16);

    // Three seconds hold 180 hops of 800 samples, so more than 150 recorded hops leaves the
    // envelope time to settle.
    ASSERT_GT (levels.size(), 150u);
    EXPECT_NEAR (levels.back(), -5.3f, 0.15f);

    // After the last hop, blockRecord holds every band's level for the same moment, so each
    // neighbour is compared with band 16 at that instant.
    const auto& latest = analyser.getEngine().blockRecord;
    for (int band = 0; band < 30; ++band)
    {
        const int distance = std::abs (band - 16);
        if (distance == 0)
            continue;
        SCOPED_TRACE (band);
        // a second-order band-pass of Q 3.4: one band (0.31 octave) away the sine reads about
        // 10 below, two bands about 19; the tilt lifts the lower side
        const float below = distance == 1 ? 9.0f : (distance == 2 ? 18.0f : 25.0f);
        EXPECT_LT (latest[(size_t) band], latest[16] - below);
    }
}

TEST (FilterBankAnalyser, EachSampleIsFilteredOnceAFrameAfterItArrived)
{
    // The engine filters the oldest hop of each frame: after the frame's leading silence
    // (17 hops at 48 kHz), hop k has filtered the signal's first (k + 1 - 17) hops. A slow
    // reference in double precision must read the same, whatever the host's block sizes.
    const auto noise = qvtest::makeNoise (2, (int) (1.5 * sampleRate), 21u, 0.7f);
    // The reference gives band 12's level after every sample of the 1.5 s of noise (seed 21).
    const auto reference = referenceLevels (noise, 12, sampleRate);
    constexpr int hop = 800, silentHops = 17;

    const auto run = [&] (int blockSize, const std::vector<int>& sizes)
    {
        Analyser analyser;
        analyser.prepare (blockSize, 2, sampleRate);
        std::vector<float> levels;
        qvtest::feed (analyser,
                      noise,
                      sizes,
                      [&] { levels.push_back (analyser.getEngine().blockRecord[12]); });
        return levels;
    };

    // run is called with several block sizes and split patterns. Every run must give bit-identical
    // per-hop levels, and one run's levels are returned.
    const auto levels =
        qvtest::expectSameRecordsForAnyBlockSizes (noise, run, [] (float a, float b) { EXPECT_EQ (a, b); });

    ASSERT_GT (levels.size(), (size_t) silentHops + 40);
    for (size_t k = silentHops; k < levels.size(); ++k)
    {
        // Worked example: k = 17 is the first hop with signal, so filtered = 800 and it is
        // compared with reference[799]; k = 18 gives 1600.
        const auto filtered = (k + 1 - silentHops) * hop;
        ASSERT_NEAR (levels[k], reference[filtered - 1], 0.01) << "hop " << k;
    }
}

TEST (FilterBankAnalyser, SilenceLetsEveryBandFallToTheFloorAndTheHeldBandsFallAt24PerSecond)
{
    Analyser analyser;
    analyser.prepare (512, 2, sampleRate);
    auto& engine = analyser.getEngine();

    // One second of a band-16 sine fills the held record before the silence; no per-hop callback
    // is needed.
    qvtest::feed (analyser, qvtest::makeSine (2, (int) sampleRate, sampleRate, 1072.2, 1.0f), { 512 }, {});
    EXPECT_GT (engine.heldRecord[16], -8.0f);

    juce::AudioBuffer<float> silence (2, (int) (2.0 * sampleRate));
    silence.clear();
    qvtest::feed (analyser, silence, { 512 }, {});

    // 30 ms falls: two seconds take the envelopes to the 1e-12 floor (or flush them to zero)
    for (int band = 0; band < 30; ++band)
        EXPECT_FLOAT_EQ (engine.blockRecord[(size_t) band], -240.0f + tiltAt (band)) << band;

    // the held band comes down by 24 per second of published time
    float previous = engine.heldRecord[16];
    // publish(0.5) advances held values by half a second, so each pass lowers the held band by 12;
    // ten passes cover five seconds.
    for (int pass = 0; pass < 10; ++pass)
    {
        analyser.publish (0.5);
        EXPECT_NEAR (engine.heldRecord[16], previous - 12.0f, 1e-3f);
        previous = engine.heldRecord[16];
    }
}

TEST (FilterBankAnalyser, AHopOfNoSamplesRereadsTheEnvelopesWithoutMovingTheFilters)
{
    Analyser analyser;
    analyser.prepare (512, 2, sampleRate);
    auto& engine = analyser.getEngine();
    const auto tone = qvtest::makeSine (2, 4000, sampleRate, 292.1, 0.5f);
    // process is called on the engine directly with 4000 samples, bypassing capture and framing.
    engine.process (tone, 4000);

    const auto filter = engine.getBandFilter (10);
    const auto levels = engine.blockRecord;
    // The record is cleared, so the empty call passes only if it rewrites every band from the
    // envelopes.
    for (auto& v : engine.blockRecord.bands)
        v = 0.0f;

    // With zero samples, the filter states and envelope must stay exactly as captured while every
    // band is read again.
    engine.process (tone, 0);

    const auto& after = engine.getBandFilter (10);
    EXPECT_EQ (after.s1[0], filter.s1[0]);
    EXPECT_EQ (after.s2[1], filter.s2[1]);
    EXPECT_EQ (after.envelope, filter.envelope);
    for (size_t band = 0; band < 30; ++band)
        EXPECT_EQ (engine.blockRecord[band], levels[band]) << band;
}

TEST (FilterBankAnalyser, ANaNBurstDoesNotStickAndAMonoInputStillGetsTwoChannels)
{
    Analyser analyser;
    analyser.prepare (512, 1, sampleRate);
    EXPECT_EQ (analyser.getCapture().getNumChannels(), 2);
    EXPECT_EQ (analyser.getFrameProvider().getNumChannels(), 2);

    auto& engine = analyser.getEngine();
    auto burst = qvtest::makeSine (1, 4000, sampleRate, 1072.2, 1.0f);
    // A single NaN lands at sample 100 of a band-16 tone. Two more seconds of tone must bring band
    // 16 back near −5.3, showing the NaN does not stay in the filter or envelope state.
    burst.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    qvtest::feed (analyser, burst, { 512 }, {});
    qvtest::feed (analyser,
                  qvtest::makeSine (1, 2 * (int) sampleRate, sampleRate, 1072.2, 1.0f),
                  { 512 },
                  {});

    for (size_t band = 0; band < 30; ++band)
        EXPECT_TRUE (std::isfinite (engine.blockRecord[band])) << band;
    EXPECT_NEAR (engine.blockRecord[16], -5.3f, 0.5f);
}

TEST (FilterBankAnalyser, ProcessingAndPublishingNeverAllocate)
{
    Analyser analyser;
    analyser.prepare (512, 2, sampleRate);
    // readResponse below is called from a registered reader thread. Registration must succeed
    // before counting starts and is undone at the end.
    ASSERT_TRUE (analyser.getEngine().registerReaderThread());
    const auto noise = qvtest::makeNoise (2, 512, 5u, 0.5f);
    MData_RTA read;

    // Every allocation inside the lambda counts: 400 rounds of push, one worker pass and a read
    // must together allocate nothing.
    const long n = qvtest::allocationsDuring (
        [&]
        {
            for (int i = 0; i < 400; ++i)
            {
                analyser.getCapture().push (noise);
                qvtest::runPass (analyser, 0.01);
                analyser.getEngine().readResponse (read);
            }
        });
    EXPECT_EQ (n, 0);
    analyser.getEngine().unregisterReaderThread();
}
