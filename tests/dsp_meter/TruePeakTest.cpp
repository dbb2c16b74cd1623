/*
 * Checks the true-peak upsampler against JUCE's oversampler and checks LufsAudioCapture's true
 * peak and stored audio. The upsampler must match JUCE's half-band equiripple FIR oversampling for
 * one to three stages. Its output must also stay the same however the input is split into blocks.
 * The capture must choose its oversampling factor from the sample rate, read the true peak of
 * silence and of an off-crest sine, and start a new maximum once the peak is taken. It must also
 * hand out K-weighted audio in stream order across a wrap of its ring.
 */
#include "MeterTestSupport.h"

#include "dsp_meter/LufsAudioCapture.h"
#include "dsp_meter/TruePeakUpsampler.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <cmath>

using namespace juce::qv::dsp_meter;

TEST (TruePeakUpsampler, ProducesWhatJuceOversamplingProduces)
{
    // The same filters computed another way: the outputs must agree sample for sample.
    const auto input = qvtest::makeNoise (2, 3000, 31u, 0.9f);
    for (int stages : { 1, 2, 3 })
    {
        SCOPED_TRACE (stages);
        // The reference uses two channels, `stages` halvings, maximum quality and no
        // integer-latency correction; its output is the standard the upsampler must reach within
        // 2e-6.
        juce::dsp::Oversampling<float> reference (2,
                                                  (size_t) stages,
                                                  juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                                  true,
                                                  false);
        // 1000 is the largest block the reference will take, so the 3000-sample input goes in as
        // three chunks of 1000.
        reference.initProcessing (1000);
        TruePeakUpsampler ours;
        ours.prepare (2, stages);
        // Each stage doubles the rate: one stage gives 2, two give 4, three give 8.
        const int factor = 1 << stages;
        ASSERT_EQ (ours.getFactor(), factor);

        std::vector<float> out ((size_t) (1000 * factor));
        for (int start = 0; start < input.getNumSamples(); start += 1000)
        {
            juce::dsp::AudioBlock<const float> in (input.getArrayOfReadPointers(), 2, (size_t) start, 1000);
            const auto up = reference.processSamplesUp (in);
            for (int c = 0; c < 2; ++c)
            {
                // Each channel keeps its filter state from one chunk to the next, so every chunk's
                // output must match the reference's output for the same stretch of the continuous
                // stream.
                ours.process (c, input.getReadPointer (c, start), 1000, out.data());
                for (size_t i = 0; i < out.size(); ++i)
                    ASSERT_NEAR (out[i], up.getSample (c, (int) i), 2e-6f)
                        << "channel " << c << " at " << start * factor + (int) i;
            }
        }
    }
}

// Four outputs per vector lane and the scalar path for a chunk's last few must sum alike, so the
// upsampled signal is the same whatever the host's block sizes.
TEST (TruePeakUpsampler, BlockSizesDoNotChangeTheOutput)
{
    const auto input = qvtest::makeNoise (1, 20000, 37u, 0.9f);
    // Each call runs a fresh one-channel, two-stage upsampler (factor 4). It cycles through
    // `sizes` and cuts the last block down to what is left, writing each block's output at four
    // times its input position.
    const auto upsampled = [&] (const std::vector<int>& sizes)
    {
        TruePeakUpsampler up;
        up.prepare (1, 2);
        std::vector<float> out ((size_t) input.getNumSamples() * 4);
        int pos = 0;
        for (size_t k = 0; pos < input.getNumSamples(); ++k)
        {
            const int n = juce::jmin (sizes[k % sizes.size()], input.getNumSamples() - pos);
            up.process (0, input.getReadPointer (0, pos), n, out.data() + (size_t) pos * 4);
            pos += n;
        }
        return out;
    };

    // A single whole-stream call is compared with irregular splits for exact equality, not within
    // a tolerance.
    const auto whole = upsampled ({ input.getNumSamples() });
    const auto split = upsampled (qvtest::irregularBlockSizes());
    for (size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ (whole[i], split[i]) << i;
}

TEST (LufsAudioCapture, TruePeakOfSilenceSinesAndHugeBlocks)
{
    struct Case
    {
        double rate;
        int factor;
    };
    // The expected factors follow the rate: 44.1 and 48 kHz take 4, 96 kHz takes 2, and 176.4 and
    // 192 kHz are not oversampled.
    for (const Case c : { Case { 44100.0, 4 },
                          Case { 48000.0, 4 },
                          Case { 96000.0, 2 },
                          Case { 176400.0, 1 },
                          Case { 192000.0, 1 } })
    {
        SCOPED_TRACE (c.rate);
        LufsAudioCapture capture;
        capture.prepare (4096, 2, c.rate);
        EXPECT_EQ (capture.getOversamplingFactor(), c.factor);

        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        capture.push (silence);
        // Silence reads the -120 dB floor, not minus infinity.
        EXPECT_EQ (capture.takeTruePeak(), -120.0);

        // A full-scale sine a quarter of the rate apart from its crests: samples at 0.707.
        const auto sine = qvtest::makeSignal (
            2,
            20000,
            [&] (int, int i)
            { return (float) std::sin (juce::MathConstants<double>::pi * (0.5 * i + 0.25)); });
        capture.push (sine); // far larger than the ring: still measured whole
        const double tp = capture.takeTruePeak();
        // At factor 1 only the samples are seen: 20·log10(0.707) ≈ -3.01 dB. Oversampling rebuilds
        // the crests between samples, near 0 dB.
        if (c.factor == 1)
            EXPECT_NEAR (tp, -3.01, 0.01) << "no oversampling: the sample peak";
        else
            EXPECT_NEAR (tp, 0.0, 0.1);
        EXPECT_EQ (capture.takeTruePeak(), -120.0) << "taking it starts a new maximum";
    }
}

TEST (LufsAudioCapture, StoresKWeightedAudioInStreamOrder)
{
    LufsAudioCapture capture;
    capture.prepare (1000, 1, 48000.0);
    const auto block = qvtest::makeNoise (1, 700, 3u, 0.5f);

    KWeightingFilter f;
    f.prepare (48000.0);
    // The expected stream runs one filter over the block twice, so its state carries into the
    // second copy, as it must in the capture.
    std::vector<float> expected (block.getReadPointer (0), block.getReadPointer (0) + 700);
    f.process (expected.data(), 700);
    std::vector<float> second (block.getReadPointer (0), block.getReadPointer (0) + 700);
    f.process (second.data(), 700);
    expected.insert (expected.end(), second.begin(), second.end());

    struct Sink : FrameProvider
    {
        void prepare (int, int, double) override {}
        int getHop() const noexcept override { return 600; }
        int getFrameLength() const noexcept override { return 600; }
        const juce::AudioBuffer<float>& getFrame() const noexcept override { return frame; }
        // The capture hands each hop over as up to two spans of its ring, the second one present
        // when the hop crosses the wrap; both are appended in order.
        void push (const juce::AudioBuffer<float>& source, int s1, int n1, int s2, int n2) noexcept override
        {
            for (int i = 0; i < n1; ++i)
                samples.push_back (source.getSample (0, s1 + i));
            for (int i = 0; i < n2; ++i)
                samples.push_back (source.getSample (0, s2 + i));
        }
        juce::AudioBuffer<float> frame;
        std::vector<float> samples;
    } sink;

    capture.push (block);
    ASSERT_TRUE (capture.readHop (600, sink));
    capture.push (block); // wraps the ring
    while (capture.readHop (100, sink))
    {
    }
    // 700 + 700 samples pushed: one hop of 600 and then eight of 100 drain all 1400.
    ASSERT_EQ (sink.samples.size(), 1400u);
    for (size_t i = 0; i < sink.samples.size(); ++i)
        ASSERT_EQ (sink.samples[i], expected[i]) << i;
}
