/*
 * Builds test signals and measures them two ways, with the project's LUFS pipeline and with
 * libebur128, filling the same Reading struct so tests can compare them. The signals are
 * consecutive 1 kHz sine segments at given levels and stereo sines with linear fades. OurMeter
 * starts the pipeline playing, feeds it in irregular blocks and reports every processed hop. Its
 * flush pushes 300 ms of silence and publishes. The reference side interleaves the audio into a
 * libebur128 state and reads it either once at the end or after each 100 ms.
 */
#pragma once

#include "dsp_meter/MPipeline_LUFS.h"

#include <ebur128.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace qvref
{
using juce::qv::dsp_meter::MPipeline_LUFS;

/** A stretch of 1 kHz sine at a level in dBFS (per channel peak); -200 is silence. */
struct Segment
{
    double seconds;
    double levelDb;
};

inline float sineSample (double levelDb, double hz, double rate, long long index)
{
    // Levels at or below -199 dB give exact zeros, so a -200 segment is digital silence rather
    // than a tiny sine.
    if (levelDb <= -199.0)
        return 0.0f;
    // dB to linear amplitude: -20 dB gives 0.1, 0 dB gives 1.0.
    const double amplitude = std::pow (10.0, levelDb / 20.0);
    return (float) (amplitude
                    * std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) index / rate));
}

/** Consecutive segments of an in-phase 1 kHz sine on every channel. */
inline juce::AudioBuffer<float>
    makeSineSegments (int channels, double rate, const std::vector<Segment>& segments)
{
    // Each segment's length is rounded on its own, in the same way as in the loop below, so the
    // buffer fits the positions written exactly.
    long long total = 0;
    for (const auto& s : segments)
        total += std::llround (s.seconds * rate);

    juce::AudioBuffer<float> b (channels, (int) total);
    long long pos = 0;
    for (const auto& s : segments)
    {
        const long long n = std::llround (s.seconds * rate);
        for (long long i = 0; i < n; ++i)
        {
            // The phase comes from the absolute index `pos + i`, so the sine runs on across
            // segment boundaries without a jump.
            const float v = sineSample (s.levelDb, 1000.0, rate, pos + i);
            for (int c = 0; c < channels; ++c)
                b.setSample (c, (int) (pos + i), v);
        }
        pos += n;
    }
    return b;
}

/** Stereo sine with linear fades in and out (the true-peak cases). */
inline juce::AudioBuffer<float> makeFadedSine (double rate,
                                               double hz,
                                               double amplitude,
                                               double phaseDegrees,
                                               double seconds,
                                               double fadeSeconds)
{
    const int n = (int) std::lround (seconds * rate);
    const int fade = (int) std::lround (fadeSeconds * rate);
    const double phase = phaseDegrees * juce::MathConstants<double>::pi / 180.0;
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        double gain = 1.0;
        // Gain rises as i / fade over the first `fade` samples and falls as (n - 1 - i) / fade
        // over the last ones, reaching 0 on the final sample. With a fade of 0 neither branch runs
        // and the gain stays 1.
        if (i < fade)
            gain = (double) i / fade;
        else if (i >= n - fade)
            gain = (double) (n - 1 - i) / fade;
        const float v = (float) (gain * amplitude
                                 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate + phase));
        b.setSample (0, i, v);
        b.setSample (1, i, v);
    }
    return b;
}

struct Reading
{
    // -200 and a range of -1 mark unset values. measureOurs sets maxTruePeak but not truePeak,
    // measureReference sets truePeak but not maxTruePeak, and the traces set only momentary and
    // short-term.
    double momentary = -200.0, shortTerm = -200.0, integrated = -200.0, range = -1.0, truePeak = -200.0,
           maxTruePeak = -200.0;
};

/** Our pipeline, playing, fed in irregular blocks; readings after every 100 ms hop of audio
    that has entered the windows. */
class OurMeter
{
public:
    OurMeter (int channels, double rate)
    {
        // 4096 covers the largest feed block (4095).
        pipeline.prepare (4096, channels, rate);
        pipeline.getEngine().setRequestedPlayState (2);
        // One pass run by hand here makes the requested play state take effect before any audio is
        // pushed.
        pipeline.beginPass();
        pipeline.publish (0.0); // the transport starts the measurement
    }

    template <typename OnHop>
    void feed (const juce::AudioBuffer<float>& signal, OnHop&& onHop)
    {
        // Block sizes cycle through this list, the last block cut to what remains. The odd sizes
        // and single samples test that hop boundaries don't depend on host blocks.
        static const int sizes[] = { 512, 1, 4095, 64, 777, 2048, 7, 3001 };
        int pos = 0, k = 0;
        while (pos < signal.getNumSamples())
        {
            const int n = std::min (sizes[k++ % 8], signal.getNumSamples() - pos);
            juce::AudioBuffer<float> block (signal.getNumChannels(), n);
            for (int c = 0; c < signal.getNumChannels(); ++c)
                block.copyFrom (c, 0, signal, c, pos, n);
            pipeline.getCapture().push (block);
            pos += n;
            // After each push every ready frame is processed and its blockRecord handed to
            // `onHop`, so a large block can yield several hops.
            while (pipeline.pullFrame())
            {
                pipeline.process();
                onHop (pipeline.getEngine().blockRecord);
            }
        }
    }

    /** Feeds the 300 ms that bring the last audio into the windows (the engine measures each
        100 ms as the oldest hop of its frame), then publishes. */
    void flush (int channels,
                double rate,
                const std::function<void (const juce::qv::dsp_meter::MData_LUFS&)>& onHop)
    {
        // 0.3 s of silence: at 48 kHz that is 14400 samples, three 100 ms hops.
        juce::AudioBuffer<float> tail (channels, (int) std::lround (0.3 * rate));
        tail.clear();
        feed (tail, onHop);
        pipeline.beginPass();
        pipeline.publish (0.02);
    }

    MPipeline_LUFS<2> pipeline;
};

inline Reading measureOurs (const juce::AudioBuffer<float>& signal, double rate)
{
    auto meter = std::make_unique<OurMeter> (signal.getNumChannels(), rate);
    juce::qv::dsp_meter::MData_LUFS last;
    // Only the newest hop's record is kept, so the values read are those after the flush.
    auto keep = [&last] (const juce::qv::dsp_meter::MData_LUFS& r) { last = r; };
    meter->feed (signal, keep);
    meter->flush (signal.getNumChannels(), rate, keep);

    Reading r;
    r.momentary = last.momentary;
    r.shortTerm = last.shortTerm;
    r.integrated = last.integrated;
    r.range = last.loudnessRange;
    // The maximum true peak comes from the engine's held record, not the per-hop one.
    r.maxTruePeak = meter->pipeline.getEngine().heldRecord.maxTruePeak;
    return r;
}

/** Our momentary and short-term values at every 100 ms of the signal (the first entry after
    the first 100 ms). */
inline std::vector<Reading> traceOurs (const juce::AudioBuffer<float>& signal, double rate)
{
    auto meter = std::make_unique<OurMeter> (signal.getNumChannels(), rate);
    std::vector<Reading> trace;
    auto keep = [&trace] (const juce::qv::dsp_meter::MData_LUFS& r)
    {
        Reading x;
        x.momentary = r.momentary;
        x.shortTerm = r.shortTerm;
        trace.push_back (x);
    };
    meter->feed (signal, keep);
    meter->flush (signal.getNumChannels(), rate, keep);
    // The provider's first three frames hold no audio yet; entry k then covers the audio up to
    // (k + 1) x 100 ms, as the reference's does.
    const size_t warmUpHops = 3;
    // std::min keeps the erase within a trace shorter than three entries.
    trace.erase (trace.begin(), trace.begin() + (std::ptrdiff_t) std::min (warmUpHops, trace.size()));
    // Entries are kept to the number of whole 100 ms hops in the signal: a 1 s signal at 48 kHz
    // keeps 10. The hops the flush adds beyond that are dropped, and the count matches what
    // traceReference yields.
    const size_t blocks = (size_t) (signal.getNumSamples() / (int) std::lround (rate / 10.0));
    if (trace.size() > blocks)
        trace.resize (blocks);
    return trace;
}

struct Ebur128Deleter
{
    // ebur128_destroy takes the address of the pointer.
    void operator() (ebur128_state* s) const { ebur128_destroy (&s); }
};
using Ebur128 = std::unique_ptr<ebur128_state, Ebur128Deleter>;

inline Ebur128 makeReference (int channels, double rate)
{
    Ebur128 st (ebur128_init ((unsigned) channels,
                              (unsigned long) rate,
                              EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA
                                  | EBUR128_MODE_TRUE_PEAK));
    // Up to five channels get a libebur128 channel role in this order.
    const int map[] = { EBUR128_LEFT,
                        EBUR128_RIGHT,
                        EBUR128_CENTER,
                        EBUR128_LEFT_SURROUND,
                        EBUR128_RIGHT_SURROUND };
    for (int c = 0; c < channels && c < 5; ++c)
        ebur128_set_channel (st.get(), (unsigned) c, map[c]);
    return st;
}

inline void addToReference (ebur128_state* st, const juce::AudioBuffer<float>& signal, int start, int n)
{
    const int channels = signal.getNumChannels();
    // libebur128 takes interleaved frames, so sample i of channel c goes to index i × channels +
    // c.
    std::vector<float> interleaved ((size_t) (n * channels));
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
            interleaved[(size_t) (i * channels + c)] = signal.getSample (c, start + i);
    ebur128_add_frames_float (st, interleaved.data(), (size_t) n);
}

inline Reading measureReference (const juce::AudioBuffer<float>& signal, double rate)
{
    auto st = makeReference (signal.getNumChannels(), rate);
    addToReference (st.get(), signal, 0, signal.getNumSamples());

    Reading r;
    ebur128_loudness_momentary (st.get(), &r.momentary);
    ebur128_loudness_shortterm (st.get(), &r.shortTerm);
    ebur128_loudness_global (st.get(), &r.integrated);
    ebur128_loudness_range (st.get(), &r.range);
    // The peak is the largest linear true peak over all channels. The 1e-10 floor turns silence
    // into exactly -200 dB, matching Reading's unset value.
    double peak = 0.0;
    for (int c = 0; c < signal.getNumChannels(); ++c)
    {
        double p = 0.0;
        ebur128_true_peak (st.get(), (unsigned) c, &p);
        peak = std::max (peak, p);
    }
    r.truePeak = 20.0 * std::log10 (std::max (peak, 1.0e-10));
    return r;
}

/** libebur128's momentary and short-term values read after every 100 ms of the signal. */
inline std::vector<Reading> traceReference (const juce::AudioBuffer<float>& signal, double rate)
{
    auto st = makeReference (signal.getNumChannels(), rate);
    const int hop = (int) std::lround (rate / 10.0);
    std::vector<Reading> trace;
    // Only whole hops go in; a trailing part-hop is never added or read.
    for (int pos = 0; pos + hop <= signal.getNumSamples(); pos += hop)
    {
        addToReference (st.get(), signal, pos, hop);
        Reading x;
        ebur128_loudness_momentary (st.get(), &x.momentary);
        ebur128_loudness_shortterm (st.get(), &x.shortTerm);
        trace.push_back (x);
    }
    return trace;
}
} // namespace qvref
