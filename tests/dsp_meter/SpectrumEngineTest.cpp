/*
 * These tests cover the 30-band FFT pipeline. Analyser prepares an MPipeline_FFT<2> at a given
 * rate and feeds it a signal in chosen block sizes, pushing a copy of blockRecord into trace each
 * time the feed helper calls back. Band levels are checked against a slow double-precision DFT
 * that uses the same window, against sines placed at band centres at several rates, and for equal
 * results under any block split. Two tests also check the bin layout at low bands and high rates,
 * and the rate at which held bands fall back.
 */
#include "MeterTestSupport.h"

#include "dsp_meter/MPipeline_FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace juce::qv::dsp_meter;

namespace
{
// The reference DFT and the bin-to-band loop both assume frames of this size.
constexpr int frameSize = 4096;

struct Analyser
{
    explicit Analyser (double rate, int blockSize = 512, int channels = 2)
    {
        pipeline.prepare (blockSize, channels, rate);
    }

    void feed (const juce::AudioBuffer<float>& signal, std::vector<int> sizes = { 512 })
    {
        // trace gets one record per callback, which lets a run with one block be compared record
        // by record with a run split into irregular blocks.
        qvtest::feed (pipeline, signal, sizes, [this] { trace.push_back (block()); });
    }

    MData_FFT& block() { return pipeline.getEngine().blockRecord; }

    MPipeline_FFT<2> pipeline;
    std::vector<MData_FFT> trace;
};

// The band centres are geometric from 30 Hz (b = 0) towards 25 kHz (b = 30), with a step ratio of
// about 1.2513, so band 16 is centred near 1.08 kHz.
double bandCentre (int b) { return 30.0 * std::pow (25000.0 / 30.0, b / 30.0); }

// Slow reference of one frame: the same four-term Blackman-Harris window (mean 1), a naive
// DFT in double precision, 2/N scaling, the loudest channel per bin, in dB.
std::vector<double> referenceSpectrum (const juce::AudioBuffer<float>& frame)
{
    const int n = frameSize;
    std::vector<double> w ((size_t) n);
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // Dividing by n - 1 gives the symmetric form of the window. Scaling by n / sum below
        // brings its mean to 1.
        const double x = 2.0 * M_PI * i / (n - 1);
        w[(size_t) i] =
            0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2 * x) - 0.01168 * std::cos (3 * x);
        sum += w[(size_t) i];
    }
    std::vector<double> db ((size_t) n / 2, -180.0);
    for (int c = 0; c < frame.getNumChannels(); ++c)
        for (int k = 0; k < n / 2; ++k)
        {
            std::complex<double> acc = 0.0;
            for (int i = 0; i < n; ++i)
                acc += (double) frame.getSample (c, i) * w[(size_t) i] * n / sum
                       * std::polar (1.0, -2.0 * M_PI * k * i / n);
            // With a mean-1 window and 2/N scaling, a sine of amplitude A gives a magnitude of A,
            // so full scale reads 0 dB. The clamp keeps log10 finite and caps the level at 2,
            // which is about +6 dB.
            const double mag = std::clamp (std::abs (acc) * 2.0 / n, 9.999993e-10, 2.0);
            // Each bin keeps the louder of the two channels, just as the engine does.
            db[(size_t) k] = std::max (db[(size_t) k], 20.0 * std::log10 (mag));
        }
    return db;
}
} // namespace

TEST (SpectrumEngine, BandLevelsMatchANaiveDftOfTheSameWindow)
{
    // Sines at band centres (one per channel) and noise; bands that hold two or more bins
    // read the loudest of them.
    const double rate = 48000.0;
    const auto tones = qvtest::makeSignal (2,
                                           frameSize,
                                           [] (int c, int i)
                                           {
                                               // Channel 0 carries the centre of band 18 and
                                               // channel 1 the centre of band 25, each at amplitude
                                               // 0.5, so each peak sits near -6 dB.
                                               const double hz = bandCentre (c == 0 ? 18 : 25);
                                               return 0.5f * (float) std::sin (2.0 * M_PI * hz * i / 48000.0);
                                           });
    const auto noise = qvtest::makeNoise (2, frameSize, 3u, 0.25f);

    for (const juce::AudioBuffer<float>* signal : { &tones, &noise })
    {
        Analyser a (rate);
        a.feed (*signal, { frameSize });
        const auto reference = referenceSpectrum (*signal);

        std::vector<double> bandMax (30, -1000.0);
        std::vector<int> binsInBand (30, 0);
        // Bin 0, which is DC, is skipped. Bin k lies at k·rate/4096 Hz, which is 11.72 Hz apart at
        // 48 kHz. Bands with fewer than two bins are not compared below, because the engine does
        // not read them as a plain bin maximum.
        for (int k = 1; k < frameSize / 2; ++k)
        {
            const int band = a.pipeline.getEngine().bandOf (k * rate / frameSize);
            if (band >= 0 && band < 30)
            {
                bandMax[(size_t) band] = std::max (bandMax[(size_t) band], reference[(size_t) k]);
                ++binsInBand[(size_t) band];
            }
        }
        int checked = 0;
        for (int b = 0; b < 30; ++b)
            if (binsInBand[(size_t) b] >= 2)
            {
                // Far down the window's sidelobes single-precision rounding of the transform
                // shows; there both only need to be negligible.
                if (bandMax[(size_t) b] > -100.0)
                    EXPECT_NEAR (a.block()[(size_t) b], bandMax[(size_t) b], 0.01) << "band " << b;
                else
                    EXPECT_LT (a.block()[(size_t) b], -100.0f) << "band " << b;
                ++checked;
            }
        EXPECT_GE (checked, 18);
    }
}

TEST (SpectrumEngine, SineAtABandCentreReadsItsLevelInThatBandAtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int band : { 12, 16, 22, 28 })
        {
            SCOPED_TRACE (std::to_string (rate) + " band " + std::to_string (band));
            Analyser a (rate);
            // The sine runs for three frames at amplitude 1. The band four below must sit 20 dB
            // down, so the tone may not spread far across bands.
            a.feed (qvtest::makeSine (2, 3 * frameSize, rate, bandCentre (band), 1.0f));
            EXPECT_NEAR (a.block()[(size_t) band], 0.0f, 1.0f) << "within the window's scalloping loss";
            EXPECT_LT (a.block()[(size_t) band - 4], -20.0f);
        }

    // 1 kHz belongs to band 16 at 48 kHz.
    EXPECT_EQ (Analyser (48000.0).pipeline.getEngine().bandOf (1000.0), 16);
}

TEST (SpectrumEngine, EveryBandGetsAValueAtLowRatesToo)
{
    // At 44.1, 32 and 22.05 kHz the top bands lie past the last full curve segment; they must
    // still follow the input, not stay at the floor.
    for (double rate : { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        Analyser a (rate);
        a.feed (qvtest::makeNoise (2, 3 * frameSize, 9u, 0.5f));
        for (int b = 0; b < 30; ++b)
            EXPECT_GT (a.block()[(size_t) b], -100.0f) << "band " << b;
    }

    Analyser a (44100.0);
    // Band 29's centre is about 20 kHz, still under the 22.05 kHz Nyquist limit, yet it lies past
    // the last full curve segment.
    a.feed (qvtest::makeSine (2, 3 * frameSize, 44100.0, bandCentre (29), 1.0f));
    EXPECT_NEAR (a.block()[29], 0.0f, 1.0f);
}

TEST (SpectrumEngine, ExtraPointsAndTheLowBandsFollowTheBinLayout)
{
    struct Case
    {
        double rate;
        int extraPoints;
    };
    for (const Case c : { Case { 48000.0, 0 }, Case { 96000.0, 1 }, Case { 192000.0, 2 } })
        EXPECT_EQ (Analyser (c.rate).pipeline.getEngine().getExtraPoints(), c.extraPoints) << c.rate;

    // At 48 kHz band 1 takes the smaller of bins 2 and 3, band 0 a curve value between them.
    Analyser a (48000.0);
    a.feed (qvtest::makeNoise (2, 2 * frameSize, 4u, 0.5f));
    const auto& spectrum = a.pipeline.getEngine().getSpectrum();
    // Exact equality holds because band 1 is a copied bin value, not an interpolated one.
    EXPECT_EQ (a.block()[1], std::min (spectrum[2], spectrum[3]));
}

TEST (SpectrumEngine, ToneInOneChannelShowsFullyAndHeldBandsReturnAtTheSetRate)
{
    auto signal = qvtest::makeSine (2, 3 * frameSize, 48000.0, 1000.0, 1.0f);
    // With channel 1 silent, the band still reads about 0 dB because each band takes the loudest
    // channel.
    signal.clear (1, 0, signal.getNumSamples());
    Analyser a (48000.0);
    a.feed (signal);
    EXPECT_NEAR (a.block()[16], 0.0f, 1.0f);

    auto& engine = a.pipeline.getEngine();
    const float held = engine.heldRecord[16];
    // publish(0.5) lets 0.5 s of return pass. At 24 dB/s that is 12 dB, and after the rate is set
    // to 8 dB/s a further 4 dB, for 16 dB in total.
    a.pipeline.publish (0.5);
    EXPECT_NEAR (engine.heldRecord[16], held - 12.0f, 1e-4) << "24 dB/s by default";
    engine.getResponse().setReturnRate (8.0f);
    a.pipeline.publish (0.5);
    EXPECT_NEAR (engine.heldRecord[16], held - 16.0f, 1e-4);
}

TEST (SpectrumEngine, SameResultsForOneBlockAndIrregularBlocks)
{
    const auto signal = qvtest::makeNoise (2, 6 * frameSize, 21u, 0.5f);
    // The records are compared with ASSERT_EQ, not within a tolerance, so the results must match
    // exactly however the input is split into blocks.
    qvtest::expectSameRecordsForAnyBlockSizes (
        signal,
        [&] (int blockSize, const std::vector<int>& sizes)
        {
            Analyser a (44100.0, blockSize);
            a.feed (signal, sizes);
            return a.trace;
        },
        [] (const MData_FFT& whole, const MData_FFT& split)
        {
            for (size_t b = 0; b < 30; ++b)
                ASSERT_EQ (whole[b], split[b]) << "band " << b;
        });
}
