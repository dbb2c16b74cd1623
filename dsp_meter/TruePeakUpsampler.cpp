#include "TruePeakUpsampler.h"

#include <cmath>
#include <initializer_list>

namespace juce::qv::dsp_meter
{
void TruePeakUpsampler::prepare (int channels, int numStages)
{
    numChannels = juce::jmax (0, channels);
    stages.clear();

    for (int n = 0; n < numStages; ++n)
    {
        // The upsampling filters of juce::dsp::Oversampling at maximum quality.
        const float transitionWidth = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const float stopbandDb = -90.0f + 10.0f * (float) n;
        auto design =
            juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth,
                                                                                      stopbandDb);
        const float* fir = design->getRawCoefficients();
        const int length = (int) design->getFilterOrder() + 1; // odd
        const int half = length / 2;

        // That implementation keeps inputs (times 2) at the even positions 0, 2, .. length - 1
        // of its state, the newest at length - 1, and adds the pairs of even taps below half;
        // the odd output is the centre tap on position half + 1.
        Stage s;
        s.historyLength = (length + 1) / 2;
        for (int k = 0; k < half; k += 2)
            s.taps.push_back (fir[k]);
        while (s.taps.size() % 8 != 0)
            s.taps.push_back (0.0f);
        s.centreTap = fir[half];
        s.centreIndex = (half + 1) / 2;
        const auto ringSize = (size_t) (2 * s.historyLength) + s.taps.size();
        s.forward.assign ((size_t) numChannels, std::vector<float> (ringSize, 0.0f));
        s.backward.assign ((size_t) numChannels, std::vector<float> (ringSize, 0.0f));
        s.position.assign ((size_t) numChannels, 0);
        stages.push_back (std::move (s));
    }
}

void TruePeakUpsampler::reset() noexcept
{
    for (auto& s : stages)
    {
        for (auto* rings : { &s.forward, &s.backward })
            for (auto& h : *rings)
                std::fill (h.begin(), h.end(), 0.0f);
        std::fill (s.position.begin(), s.position.end(), 0);
    }
}

namespace
{
    // Four floats at any alignment; GCC and Clang turn the arithmetic into vector instructions.
    typedef float Float4 __attribute__ ((vector_size (16), aligned (4)));

    inline Float4 load4 (const float* p) noexcept { return *reinterpret_cast<const Float4*> (p); }
} // namespace

inline void TruePeakUpsampler::Stage::run (int channel, float x, float& y0, float& y1) noexcept
{
    auto& fw = forward[(size_t) channel];
    auto& bw = backward[(size_t) channel];
    int& p = position[(size_t) channel];
    const int length = historyLength;

    // forward[p + 1 .. p + length] runs oldest to newest, backward[q .. q + length - 1] newest
    // to oldest, with q = length - 1 - p.
    const float v = 2.0f * x;
    const int q = length - 1 - p;
    fw[(size_t) p] = fw[(size_t) (p + length)] = v;
    bw[(size_t) q] = bw[(size_t) (q + length)] = v;
    const float* oldest = fw.data() + p + 1;
    const float* newest = bw.data() + q;
    p = p + 1 == length ? 0 : p + 1;

    // The filter is symmetric: each even tap takes the sum of its two samples.
    const float* c = taps.data();
    const int pairs = (int) taps.size();
    Float4 acc0 = { 0.0f, 0.0f, 0.0f, 0.0f }, acc1 = acc0;
    for (int i = 0; i < pairs; i += 8)
    {
        acc0 += (load4 (oldest + i) + load4 (newest + i)) * load4 (c + i);
        acc1 += (load4 (oldest + i + 4) + load4 (newest + i + 4)) * load4 (c + i + 4);
    }
    const Float4 acc = acc0 + acc1;
    y0 = (acc[0] + acc[1]) + (acc[2] + acc[3]);
    y1 = oldest[centreIndex] * centreTap;
}

template <typename Sink>
void TruePeakUpsampler::runFrom (size_t stage, int channel, float x, Sink& sink) noexcept
{
    if (stage == stages.size())
    {
        sink (x);
        return;
    }
    float a, b;
    stages[stage].run (channel, x, a, b);
    runFrom (stage + 1, channel, a, sink);
    runFrom (stage + 1, channel, b, sink);
}

template <typename Sink>
void TruePeakUpsampler::stream (int channel, const float* samples, int count, Sink&& sink) noexcept
{
    if (channel < 0 || channel >= numChannels)
        return;

    if (stages.empty())
    {
        for (int i = 0; i < count; ++i)
            sink (samples[i]);
        return;
    }

    auto& first = stages.front();
    if (stages.size() == 1)
    {
        for (int i = 0; i < count; ++i)
        {
            float a, b;
            first.run (channel, samples[i], a, b);
            sink (a);
            sink (b);
        }
        return;
    }

    if (stages.size() > 2)
    {
        for (int i = 0; i < count; ++i)
            runFrom (0, channel, samples[i], sink);
        return;
    }

    auto& second = stages[1];
    for (int i = 0; i < count; ++i)
    {
        float a, b, c, d;
        first.run (channel, samples[i], a, b);
        second.run (channel, a, c, d);
        sink (c);
        sink (d);
        second.run (channel, b, c, d);
        sink (c);
        sink (d);
    }
}

float TruePeakUpsampler::peakOf (int channel, const float* samples, int count) noexcept
{
    float peak = 0.0f;
    stream (channel,
            samples,
            count,
            [&peak] (float v)
            {
                const float a = std::abs (v);
                const float finite = a <= std::numeric_limits<float>::max() ? a : 0.0f; // NaN, infinity
                peak = std::max (peak, finite);
            });
    return peak;
}

void TruePeakUpsampler::process (int channel, const float* samples, int count, float* out) noexcept
{
    stream (channel, samples, count, [&out] (float v) { *out++ = v; });
}
} // namespace juce::qv::dsp_meter
