// Our loudness pipeline (momentary, short-term, integrated, range and true peak) against
// libebur128 with the same measures, on the same 10 minutes of stereo 48 kHz noise, and the
// per-second cost of the K-meter, needle, spectrum and correlation pipelines (capture, frames,
// engine, publish), each beside the figure its peer reaches for the same job where there is one.
// Prints the time ratio and the per-second figures at the end.

#include "dsp_meter/MPipeline_Correl_WMB.h"
#include "dsp_meter/MPipeline_FFT.h"
#include "dsp_meter/MPipeline_KMTR.h"
#include "dsp_meter/MPipeline_LUFS.h"
#include "dsp_meter/MPipeline_VU_dbfs.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int seconds = 600;

const juce::AudioBuffer<float>& noise()
{
    static const juce::AudioBuffer<float> signal = []
    {
        juce::AudioBuffer<float> b (2, (int) rate * seconds);
        std::mt19937 rng (2024u);
        std::normal_distribution<float> dist (0.0f, 0.1f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, dist (rng));
        return b;
    }();
    return signal;
}

const std::vector<float>& interleavedNoise()
{
    static const std::vector<float> samples = []
    {
        const auto& b = noise();
        std::vector<float> v ((size_t) b.getNumSamples() * 2);
        for (int i = 0; i < b.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                v[(size_t) i * 2 + (size_t) c] = b.getSample (c, i);
        return v;
    }();
    return samples;
}

struct Result
{
    double momentary = 0, shortTerm = 0, integrated = 0, range = 0, truePeak = 0;
};
std::map<std::string, Result> results;

void ours (benchmark::State& state)
{
    const auto& signal = noise();
    for (auto _ : state)
    {
        auto pipeline = std::make_unique<juce::qv::dsp_meter::MPipeline_LUFS<2>>();
        pipeline->prepare (blockSize, 2, rate);
        pipeline->getEngine().setRequestedPlayState (2);
        pipeline->beginPass();
        pipeline->publish (0.0);

        const int n = signal.getNumSamples();
        int sinceUpdate = 0;
        for (int pos = 0; pos < n; pos += blockSize)
        {
            const int count = std::min (blockSize, n - pos);
            juce::AudioBuffer<float> block (const_cast<float* const*> (signal.getArrayOfReadPointers()),
                                            2,
                                            pos,
                                            count);
            pipeline->getCapture().push (block);
            sinceUpdate += count;
            // The worker's cadence: a pass every 20 ms of audio.
            if (sinceUpdate >= 960)
            {
                sinceUpdate = 0;
                pipeline->beginPass();
                while (pipeline->pullFrame())
                    pipeline->process();
                pipeline->publish (0.02);
            }
        }
        // The engine measures each 100 ms as the oldest hop of its frame: 300 ms more bring
        // the last audio into its windows, for the same end point as the reference.
        juce::AudioBuffer<float> tail (2, (int) (0.3 * rate));
        tail.clear();
        pipeline->getCapture().push (tail);
        pipeline->beginPass();
        while (pipeline->pullFrame())
            pipeline->process();
        pipeline->publish (0.02);

        const auto& r = pipeline->getEngine().heldRecord;
        const auto& b = pipeline->getEngine().blockRecord;
        results["ours"] = { b.momentary, b.shortTerm, r.integrated, r.loudnessRange, r.maxTruePeak };
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * signal.getNumSamples());
}

void libebur128 (benchmark::State& state)
{
    const auto& samples = interleavedNoise();
    const size_t frames = samples.size() / 2;
    for (auto _ : state)
    {
        auto* st = ebur128_init (2,
                                 (unsigned long) rate,
                                 EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA
                                     | EBUR128_MODE_TRUE_PEAK);
        Result r;
        size_t sinceUpdate = 0;
        for (size_t pos = 0; pos < frames; pos += blockSize)
        {
            const size_t count = std::min ((size_t) blockSize, frames - pos);
            ebur128_add_frames_float (st, samples.data() + pos * 2, count);
            sinceUpdate += count;
            // Momentary and short-term read at the same 10 Hz our engine delivers them.
            if (sinceUpdate >= 4800)
            {
                sinceUpdate -= 4800;
                ebur128_loudness_momentary (st, &r.momentary);
                ebur128_loudness_shortterm (st, &r.shortTerm);
            }
        }
        ebur128_loudness_global (st, &r.integrated);
        ebur128_loudness_range (st, &r.range);
        double p0 = 0, p1 = 0;
        ebur128_true_peak (st, 0, &p0);
        ebur128_true_peak (st, 1, &p1);
        r.truePeak = 20.0 * std::log10 (std::max (p0, p1));
        ebur128_destroy (&st);
        results["libebur128"] = r;
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) frames);
}

// Runs a pipeline over the noise as the worker would (a pass every 20 ms of audio) and
// reports the processing time per second of audio.
template <typename Pipeline>
void runPipeline (benchmark::State& state, Pipeline& pipeline)
{
    const auto& signal = noise();
    const int n = (int) rate * 60; // one minute is plenty for a per-second figure
    for (auto _ : state)
    {
        int sinceUpdate = 0;
        for (int pos = 0; pos < n; pos += blockSize)
        {
            juce::AudioBuffer<float> block (const_cast<float* const*> (signal.getArrayOfReadPointers()),
                                            2,
                                            pos,
                                            blockSize);
            pipeline.getCapture().push (block);
            if ((sinceUpdate += blockSize) >= 960)
            {
                sinceUpdate = 0;
                pipeline.beginPass();
                while (pipeline.pullFrame())
                    pipeline.process();
                pipeline.publish (0.02);
            }
        }
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * n);
}

void spectrum (benchmark::State& state)
{
    juce::qv::dsp_meter::MPipeline_FFT<2> pipeline;
    pipeline.prepare (blockSize, 2, rate);
    runPipeline (state, pipeline);
}

void kmeter (benchmark::State& state)
{
    juce::qv::dsp_meter::MPipeline_KMTR<2, 2> pipeline;
    pipeline.prepare (blockSize, 2, rate);
    runPipeline (state, pipeline);
}

void needle (benchmark::State& state)
{
    juce::qv::dsp_meter::MPipeline_VU_dbfs<2, 2> pipeline;
    pipeline.prepare (blockSize, 2, rate);
    runPipeline (state, pipeline);
}

void correlation (benchmark::State& state)
{
    juce::qv::dsp_meter::MPipeline_Correl_WMB<2> pipeline;
    pipeline.setBandCount ((int) state.range (0));
    pipeline.setIntegrationTime (100.0f);
    pipeline.prepare (blockSize, 2, rate);
    runPipeline (state, pipeline);
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            // Names carry arguments ("ours/min_time:5.000"); the part before the first '/' is the key.
            const auto name = run.benchmark_name();
            seconds[name.substr (0, name.find ('/'))] = run.GetAdjustedRealTime();
            if (name.rfind ("ours", 0) != 0 && name.rfind ("libebur128", 0) != 0)
                perAudioSecond[name] = run.GetAdjustedRealTime() / 60.0; // ms per second of audio
        }
        ConsoleReporter::ReportRuns (runs);
    }
    std::map<std::string, double> seconds;
    std::map<std::string, double> perAudioSecond;
};
} // namespace

BENCHMARK (ours)->Unit (benchmark::kMillisecond)->MinTime (5.0);
BENCHMARK (libebur128)->Unit (benchmark::kMillisecond)->MinTime (5.0);
BENCHMARK (kmeter)->Unit (benchmark::kMillisecond);
BENCHMARK (needle)->Unit (benchmark::kMillisecond);
BENCHMARK (spectrum)->Unit (benchmark::kMillisecond);
BENCHMARK (correlation)->Arg (30)->Arg (10)->Arg (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    for (const auto& [name, r] : results)
        std::printf ("%-11s M %.4f  S %.4f  I %.4f  LRA %.4f  TP %.4f\n",
                     name.c_str(),
                     r.momentary,
                     r.shortTerm,
                     r.integrated,
                     r.range,
                     r.truePeak);

    const auto a = reporter.seconds.find ("ours"), b = reporter.seconds.find ("libebur128");
    if (a != reporter.seconds.end() && b != reporter.seconds.end() && b->second > 0.0)
        std::printf ("time ratio ours / libebur128: %.3f\n", a->second / b->second);
    // Published per-second figures of widely used open meters for the same job (none for the
    // spectrum); the correlation's is our own goal.
    const std::map<std::string, std::string> peers { { "kmeter", "open K-meters 0.03 %" },
                                                     { "needle", "open VU meters 0.04 %" },
                                                     { "correlation/30", "goal 0.5 %" } };
    for (const auto& [name, ms] : reporter.perAudioSecond)
    {
        const auto peer = peers.find (name);
        std::printf ("%-16s %.3f ms per second of stereo 48 kHz audio (%.3f %% of one core)%s%s\n",
                     name.c_str(),
                     ms,
                     ms / 10.0,
                     peer != peers.end() ? "; " : "",
                     peer != peers.end() ? peer->second.c_str() : "");
    }
    return 0;
}
