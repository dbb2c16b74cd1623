/*
 * Tests for the stereo correlation meter. The `Correlator` helper wraps a pipeline set to a 100 ms
 * integration time and feeds it a signal, recording the engine's block record after every hop. The
 * tests check four things: the wide-band and per-band readings against the plain correlation
 * formula, phase-shifted sines and one-sided or mono input; the band layout and output period; the
 * response's smoothing and decay; and that setting changes wait for a worker pass.
 * `ReferenceCorrelator` recomputes the meter sample by sample, and the last two tests demand the
 * engine match it and give identical records for any split of the input into blocks.
 */
#include "MeterTestSupport.h"

#include "dsp_meter/MPipeline_Correl_WMB.h"
#include "dsp_meter/MWorkerThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace juce::qv::dsp_meter;

namespace
{
struct Correlator
{
    // The defaults are 48 kHz, 512-sample blocks and two channels; the mono test passes one
    // channel.
    Correlator (int bands, double rate = 48000.0, int blockSize = 512, int channels = 2)
    {
        pipeline.setBandCount (bands);
        pipeline.setIntegrationTime (100.0f);
        pipeline.prepare (blockSize, channels, rate);
    }

    void feed (const juce::AudioBuffer<float>& signal, std::vector<int> sizes = { 512 })
    {
        // The callback runs once per hop and appends a copy of the block record, so `trace` holds
        // one reading per hop in stream order.
        qvtest::feed (pipeline, signal, sizes, [this] { trace.push_back (block()); });
    }

    // `blockRecord` is the engine's latest raw reading; `heldRecord` is the record the response
    // works on, which a publish resizes to the current band count.
    MData_Correl_WMB& block() { return pipeline.getEngine().blockRecord; }
    MData_Correl_WMB& held() { return pipeline.getEngine().heldRecord; }

    MPipeline_Correl_WMB<2> pipeline;
    std::vector<MData_Correl_WMB> trace;
};

// Left and right built from two independent noises: right = a left + b other.
juce::AudioBuffer<float> mixedNoise (double a, double b, int n, unsigned seed)
{
    // With x and y independent and of equal spread, the expected correlation is a/√(a²+b²):
    // 0.6/0.8 gives 0.6, −0.8/0.6 gives −0.8 and 0/1 gives 0. A fixed seed makes every run
    // identical.
    std::mt19937 rng (seed);
    std::normal_distribution<float> dist (0.0f, 0.2f);
    juce::AudioBuffer<float> s (2, n);
    for (int i = 0; i < n; ++i)
    {
        const float x = dist (rng), y = dist (rng);
        s.setSample (0, i, x);
        s.setSample (1, i, (float) (a * x + b * y));
    }
    return s;
}

double formula (const juce::AudioBuffer<float>& s)
{
    double lr = 0, ll = 0, rr = 0;
    for (int i = 0; i < s.getNumSamples(); ++i)
    {
        const double l = s.getSample (0, i), r = s.getSample (1, i);
        lr += l * r;
        ll += l * l;
        rr += r * r;
    }
    // This is correlation without removing the mean, over the whole buffer. A silent channel would
    // make it 0/0, so callers pass energy on both sides.
    return lr / std::sqrt (ll * rr);
}
} // namespace

TEST (CorrelationEngine, WholeSignalAndBandsFollowTheFormula)
{
    struct Case
    {
        double a, b;
    };
    // Identical, inverted, uncorrelated and two partial mixes; the same noise in every band,
    // so every band reads the wide-band value. A narrow band sees few independent samples in
    // 100 ms, so band values are averaged over the readings of 2.5 s.
    for (const Case c :
         { Case { 1.0, 0.0 }, Case { -1.0, 0.0 }, Case { 0.0, 1.0 }, Case { 0.6, 0.8 }, Case { -0.8, 0.6 } })
        for (int bands : { 30, 10, 3 })
        {
            SCOPED_TRACE (std::to_string (c.a) + "/" + std::to_string (c.b) + ", " + std::to_string (bands)
                          + " bands");
            const auto signal = mixedNoise (c.a, c.b, 48000 * 3, 17u);
            const double expected = formula (signal);
            Correlator m (bands);
            m.feed (signal);
            EXPECT_NEAR (m.block().mainPhase, expected, 0.1);
            ASSERT_EQ (m.block().bands.size(), (size_t) bands);

            // Dropping the first sixth of 3 s averages only the last 2.5 s, so the smoothers' rise
            // from zero does not pull the mean toward 0.
            const size_t from = m.trace.size() / 6;
            for (size_t b = 0; b < (size_t) bands; ++b)
            {
                double mean = 0.0;
                for (size_t k = from; k < m.trace.size(); ++k)
                    mean += m.trace[k].bands[b];
                mean /= (double) (m.trace.size() - from);
                // Element 0 of `getBandFrequencies` is the band's centre, as the layout test
                // shows. Bands centred below 200 Hz get the wider 0.3 tolerance.
                const bool narrow = m.pipeline.getEngine().getBandFrequencies ((int) b)[0] < 200.0f;
                EXPECT_NEAR (mean, expected, narrow ? 0.3 : 0.1) << "band " << b;
            }
        }
}

TEST (CorrelationEngine, SineWithAPhaseShiftReadsItsCosine)
{
    for (double degrees : { 0.0, 60.0, 90.0, 120.0, 180.0 })
    {
        const double phi = degrees * M_PI / 180.0;
        const auto signal = qvtest::makeSignal (
            2,
            48000 * 2,
            [phi] (int c, int i)
            { return 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * i / 48000.0 + (c == 1 ? phi : 0.0)); });
        Correlator m (10);
        m.feed (signal);
        // The expected readings are the cosine of the shift: 60° gives 0.5, 90° gives 0 and 180°
        // gives −1.
        EXPECT_NEAR (m.block().mainPhase, std::cos (phi), 0.02) << degrees;
        const int band = 5; // centred near 1 kHz with ten bands
        // With the layout 25·800^((b+0.5)/bands), band 5 of ten is centred at about 987 Hz.
        EXPECT_NEAR (m.block().bands[band], std::cos (phi), 0.02) << degrees;
    }
}

TEST (CorrelationEngine, OneSidedSilentAndMonoInputsReadZero)
{
    auto oneSided = qvtest::makeNoise (2, 48000, 2u, 0.5f);
    oneSided.clear (1, 0, oneSided.getNumSamples());
    Correlator m (10);
    m.feed (oneSided);
    // With the right channel zero, the norm √(ll·rr) is 0. The check demands an exact 0, not a NaN
    // from 0/0.
    EXPECT_EQ (m.block().mainPhase, 0.0f);
    for (float v : m.block().bands)
        EXPECT_EQ (v, 0.0f);

    Correlator mono (3, 48000.0, 512, 1);
    mono.feed (qvtest::makeNoise (1, 48000, 2u, 0.5f));
    EXPECT_EQ (mono.block().mainPhase, 0.0f);
}

TEST (CorrelationEngine, BandLayoutAndOutputPeriod)
{
    Correlator three (3);
    // These centres are 25·800^((b+0.5)/3): 25·800^(1/6) ≈ 76, 25·800^(1/2) ≈ 707 and 25·800^(5/6)
    // ≈ 6580 Hz.
    const float centres[] = { 76.0f, 707.0f, 6580.0f };
    for (int b = 0; b < 3; ++b)
        EXPECT_NEAR (three.pipeline.getEngine().getBandFrequencies (b)[0], centres[b], centres[b] * 0.01f);

    Correlator at22k (30, 22050.0);
    // Band 29 of 30 would be centred near 17.9 kHz. At 22.05 kHz it is clamped to 0.49 × 22050 =
    // 10804.5 Hz.
    EXPECT_FLOAT_EQ (at22k.pipeline.getEngine().getFilterFrequency (29), 10804.5f);
    Correlator at44k (10, 44100.0);
    // The output period is 100 ms rounded to samples: 44100 × 0.1 = 4410.
    EXPECT_EQ (at44k.pipeline.getEngine().getPeriod(), 4410);
}

TEST (CorrelationEngine, ResponseTakesSignChangesAtOnceSmoothsFallsAndFadesWhenStale)
{
    MResponse_Correl_WMB<2> r;
    r.bandCount = 1;
    MData_Correl_WMB held (1), block (1);
    held.mainPhase = 0.8f;
    block.mainPhase = -0.5f;
    // The block's sign differs from held (0.8 against −0.5), so held takes the new value at once.
    r.update (block, held);
    EXPECT_NEAR (held.mainPhase, -0.5f, 1e-4);
    block.mainPhase = -0.1f;
    r.update (block, held);
    // Moving from −0.5 to −0.1 is a fall in size. Held therefore moves only the fixed
    // coefficient's fraction of the 0.4 gap.
    EXPECT_NEAR (held.mainPhase, -0.5f + 0.4f * 0.15351832f, 1e-4);

    held.mainPhase = 1.0f;
    // The first decay step multiplies by 0.999 and the second by 0.998. A thousand more steps must
    // end at exactly 0, not at a tiny remainder.
    r.decay (held, 0.02);
    EXPECT_FLOAT_EQ (held.mainPhase, 0.999f);
    r.decay (held, 0.02);
    EXPECT_FLOAT_EQ (held.mainPhase, 0.999f * 0.998f);
    for (int k = 0; k < 1000; ++k)
        r.decay (held, 0.02);
    EXPECT_EQ (held.mainPhase, 0.0f);
}

TEST (CorrelationEngine, BandCountAndTimeChangesAreAppliedByTheWorkerPass)
{
    Correlator m (10);
    m.feed (mixedNoise (1.0, 0.0, 24000, 1u));
    // The new count is only stored. Band count and held size stay at 10 until `beginPass` and
    // `publish` run.
    m.pipeline.setBandCount (30);
    EXPECT_EQ (m.pipeline.getEngine().getBandCount(), 10) << "nothing changes under a running worker";
    EXPECT_EQ (m.held().bands.size(), 10u);
    m.pipeline.beginPass();
    m.pipeline.publish (0.02);
    EXPECT_EQ (m.pipeline.getEngine().getBandCount(), 30);
    EXPECT_EQ (m.held().bands.size(), 30u);
    MData_Correl_WMB out (30);
    // `out` was built with 30 bands, and reading must not resize it.
    m.pipeline.readResponse (out);
    EXPECT_EQ (out.bands.size(), 30u) << "the reader's record keeps its size";

    // A real worker serving the pipeline while another thread flips the settings.
    MWorkerThread<2> worker;
    // Re-preparing before attaching hands the pipeline to the worker from a fresh start.
    m.pipeline.prepare (512, 2, 48000.0);
    worker.addPipeline (&m.pipeline);
    worker.enableProcessing();
    const auto block = mixedNoise (-1.0, 0.0, 512, 4u);
    for (int i = 0; i < 400; ++i)
    {
        m.pipeline.getCapture().push (block);
        if (i % 40 == 0)
        {
            // Changes come at i = 0, 80, 160… (3 bands, 150 ms) and at i = 40, 120… (30 bands, 100
            // ms). The last, at i = 360, leaves 30 bands and 100 ms, which the final checks
            // expect.
            m.pipeline.setBandCount (i % 80 == 0 ? 3 : 30);
            m.pipeline.setIntegrationTime (i % 80 == 0 ? 150.0f : 100.0f);
        }
        m.pipeline.readResponse (out);
    }
    worker.disableProcessing();
    worker.removePipeline (&m.pipeline);
    // With the worker stopped and the pipeline removed, a manual `beginPass` applies any setting
    // still pending, so the checks see the last one made.
    m.pipeline.beginPass();
    EXPECT_EQ (m.pipeline.getEngine().getBandCount(), 30);
    EXPECT_FLOAT_EQ (m.pipeline.getEngine().getIntegrationTime(), 100.0f);
}

TEST (CorrelationEngine, RegisteredReaderBlendsEveryBand)
{
    // The manual clock makes publish and read times exact: publishes land at 1001 and 1002.5 s.
    MManualClock clock (1000.0);
    MPipeline_Correl_WMB<2> pipeline (clock);
    pipeline.setBandCount (30);
    pipeline.prepare (512, 2, 48000.0);
    ASSERT_TRUE (pipeline.getEngine().registerReaderThread());

    auto run = [&] (const juce::AudioBuffer<float>& signal)
    {
        qvtest::feed (pipeline, signal, { 512 }, nullptr);
        clock.advance (1.0);
        pipeline.publish (0.02);
    };
    MData_Correl_WMB out (30);
    run (mixedNoise (1.0, 0.0, 24000, 1u));
    clock.advance (0.5);
    // This read comes at 1001.5 s, before a second record exists.
    pipeline.readResponse (out); // rests on the first record
    const auto first = out;

    run (mixedNoise (-1.0, 0.0, 24000, 2u));
    const auto second = pipeline.getEngine().heldRecord; // what the second publish carried, decayed once
    // Now is 1002.5 s, so now − 0.75 is 1001.75 s, midway between the publishes.
    clock.set (clock.now() + 0.011 - 0.75); // halfway between the two publish times
    pipeline.readResponse (out);
    ASSERT_EQ (out.bands.size(), 30u);
    int blended = 0;
    for (size_t b = 0; b < 30; ++b)
        if (std::abs (out.bands[b] - first.bands[b]) > 0.05f
            && std::abs (out.bands[b] - second.bands[b] / 0.999f) > 0.05f)
            ++blended;
    EXPECT_GE (blended, 25) << "bands move halfway, not jump to the newest record";
    pipeline.getEngine().unregisterReaderThread();
}

namespace
{
// The meter as its description computes it, slowly: on every hop the whole frame runs through
// the wide-band smoothers from where they ended, the oldest hop through the band filters, and
// a value is read wherever the 100 ms output period falls.
struct ReferenceCorrelator
{
    // The period is 100 ms rounded to the nearest integer, ties to even: 4800 samples at 48 kHz
    // and 1102 (from 1102.5) at 11.025 kHz.
    ReferenceCorrelator (int numBands, double rate, float ms)
        : bands (numBands), period ((int) std::nearbyint (rate * 0.1))
    {
        // This is a one-pole smoothing coefficient for the time constant; 100 ms at 48 kHz gives 1
        // − e^(−1/4800) ≈ 2.08e-4.
        g = (float) (1.0 - std::exp (-1.0 / (ms * 0.001 * rate)));
        // Bands are spaced evenly in log frequency from 25 Hz to 20 kHz. The edge ratio sets each
        // band-pass filter's width, and centres are held between 10 Hz and 0.49 of the rate.
        const double ratio = std::pow (20000.0 / 25.0, 1.0 / bands);
        for (int b = 0; b < bands; ++b)
        {
            const double centre = 25.0 * std::pow (20000.0 / 25.0, (b + 0.5) / bands);
            const double f = centre < 10.0 ? 10.0 : std::min (centre, 0.49 * rate);
            const double w0 = 2.0 * M_PI * f / rate, alpha = std::sin (w0) * (ratio - 1.0 / ratio) / 2.0;
            // The coefficients are stored already divided by 1 + alpha. The middle numerator term
            // is 0, and b2 is −b0.
            filters.push_back ({ (float) (alpha / (1.0 + alpha)),
                                 (float) (-alpha / (1.0 + alpha)),
                                 (float) (-2.0 * std::cos (w0) / (1.0 + alpha)),
                                 (float) ((1.0 - alpha) / (1.0 + alpha)) });
        }
        values.assign ((size_t) bands, 0.0f);
    }

    // In the precision of its arguments: double for the whole signal, single for the bands.
    template <typename T>
    static float correlation (T lr, T ll, T rr)
    {
        const T norm = std::sqrt (ll * rr);
        // A norm of 1e-12 or less reads 0; otherwise the ratio is clamped to [−1, 1].
        return norm > (T) 1.0e-12 ? (float) std::clamp (lr / norm, (T) -1, (T) 1) : 0.0f;
    }

    void process (const juce::AudioBuffer<float>& frame, int hop)
    {
        const float* l = frame.getReadPointer (0);
        const float* r = frame.getReadPointer (1);
        for (int i = 0; i < frame.getNumSamples(); ++i)
        {
            // Products are formed in float, then accumulated in double.
            lr += ((double) (l[i] * r[i]) - lr) * g;
            ll += ((double) (l[i] * l[i]) - ll) * g;
            rr += ((double) (r[i] * r[i]) - rr) * g;
            // The counter carries across hops, so a reading falls wherever the period ends, even
            // when frames are not whole periods.
            if (++counter >= period)
            {
                counter = 0;
                mainPhase = correlation (lr, ll, rr);
            }
        }
        // A non-finite wide-band state starts again from zero, so one NaN does not persist.
        if (! (std::isfinite (lr) && std::isfinite (ll) && std::isfinite (rr)))
            lr = ll = rr = 0.0;

        // Only the frame's oldest hop is filtered. Each sample thus passes the band filters once,
        // frameLength − hop samples after it arrived.
        for (int i = 0; i < hop; ++i)
        {
            for (auto& f : filters)
            {
                const float yl = f.run (f.left, l[i]), yr = f.run (f.right, r[i]);
                f.lr += (yl * yr - f.lr) * g;
                f.ll += (yl * yl - f.ll) * g;
                f.rr += (yr * yr - f.rr) * g;
            }
            if (++bandCounter >= period)
            {
                bandCounter = 0;
                for (size_t b = 0; b < filters.size(); ++b)
                    values[b] = correlation (filters[b].lr, filters[b].ll, filters[b].rr);
            }
        }
        // Rebuilding a band from its four coefficients zeros its filter and smoother state but
        // keeps the filter.
        for (auto& f : filters) // a NaN must not stay in a band
            if (! std::isfinite (f.left[0] + f.left[1] + f.right[0] + f.right[1] + f.ll + f.rr + f.lr))
                f = { f.b0, f.b2, f.a1, f.a2 };
    }

    struct Band
    {
        float b0, b2, a1, a2;
        float left[2] {}, right[2] {};
        float lr = 0.0f, ll = 0.0f, rr = 0.0f;

        // This is transposed direct form II with the middle numerator term omitted, since it is 0.
        float run (float* z, float x) const
        {
            const float y = b0 * x + z[0];
            z[0] = z[1] - a1 * y;
            z[1] = b2 * x - a2 * y;
            return y;
        }
    };

    int bands, period;
    float g;
    std::vector<Band> filters;
    double lr = 0.0, ll = 0.0, rr = 0.0;
    int counter = 0, bandCounter = 0;
    float mainPhase = 0.0f;
    std::vector<float> values;
};
} // namespace

// The whole-signal smoothers are kept in closed form and the bands run four to a vector: every
// hop still reads what the description's sample-by-sample computation reads, whether the frame
// is a whole number of output periods (48 kHz) or not (11.025 kHz), through a NaN burst.
TEST (CorrelationEngine, ReadsWhatTheSampleBySampleComputationReads)
{
    // At 48 kHz a 4800-sample period divides whole; at 11.025 kHz, with 1102 samples, it does not.
    for (const double rate : { 48000.0, 11025.0 })
    {
        SCOPED_TRACE (rate);
        auto signal = mixedNoise (0.6, 0.8, (int) (4 * rate), 12u);
        // Between 1 s and 2 s the right channel is flipped and halved. A single NaN in the left
        // channel at 2.5 s tests recovery.
        for (int i = 0; i < (int) (4 * rate); ++i)
            if (i > rate && i < 2 * rate)
                signal.setSample (1, i, signal.getSample (1, i) * -0.5f); // a change of sign
        signal.setSample (0, (int) (2.5 * rate), std::numeric_limits<float>::quiet_NaN());

        Correlator m (30, rate);
        ReferenceCorrelator reference (30, rate, 100.0f);
        int hops = 0;
        qvtest::feed (m.pipeline,
                      signal,
                      { 512 },
                      [&]
                      {
                          ++hops;
                          const auto& provider = m.pipeline.getFrameProvider();
                          reference.process (provider.getFrame(), provider.getHop());
                          const auto& block = m.block();
                          // The wide-band reading may differ by 1e-5 because the engine computes
                          // it differently. Band readings must match bit for bit.
                          ASSERT_NEAR (block.mainPhase, reference.mainPhase, 1.0e-5) << "hop " << hops;
                          for (size_t b = 0; b < 30; ++b)
                              ASSERT_EQ (block.bands[b], reference.values[b])
                                  << "hop " << hops << " band " << b;
                      });
        EXPECT_GT (hops, 200);
    }
}

TEST (CorrelationEngine, SameResultsForOneBlockAndIrregularBlocks)
{
    const auto signal = mixedNoise (0.6, 0.8, 48000, 8u);
    // Traces from one whole block and from irregular block sizes must agree exactly, hop by hop.
    qvtest::expectSameRecordsForAnyBlockSizes (
        signal,
        [&] (int blockSize, const std::vector<int>& sizes)
        {
            // The block size is passed to `prepare`, so each split prepares for its own largest
            // block.
            Correlator m (30, 48000.0, blockSize);
            m.feed (signal, sizes);
            return m.trace;
        },
        [] (const MData_Correl_WMB& whole, const MData_Correl_WMB& split)
        {
            ASSERT_EQ (whole.mainPhase, split.mainPhase);
            for (size_t b = 0; b < 30; ++b)
                ASSERT_EQ (whole.bands[b], split.bands[b]) << "band " << b;
        });
}
