// Cost of the node's measurement with every meter type requested, stereo at 48 kHz:
// processBlock per 64-frame block (the audio thread's share, beside the block's real-time budget)
// and the worker's time per second of audio over all node pipelines, its passes run inline
// every 20 ms as "Qv Meter Worker" runs them.

#include "bench/support/WorkerPasses.h"
#include "node/params/DrakNodeParamIds.h"
#include "node/processor/DrakNodePluginInstance.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr int blocksPerPass = 15; // 20 ms, the worker's cadence while audio arrives
constexpr int everyType = 0x07F6;

struct BusyNode
{
    BusyNode()
    {
        node.prepareToPlay (sampleRate, blockSize);
        node.releaseResources(); // the benchmark thread runs the worker's passes instead
        node.getNodeParams().setNonAutomatableValue (nullptr,
                                                     DrakNodeParamId::measureTypeFlags,
                                                     everyType << DrakNodeParamId::measureTypeShift);
    }

    void fill()
    {
        for (int i = 0; i < blockSize; ++i, ++sample)
        {
            const auto t = (double) sample / sampleRate;
            block.setSample (0,
                             i,
                             (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * t)));
            block.setSample (1,
                             i,
                             (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 120.0 * t)));
        }
    }

    void pass (double elapsedSeconds)
    {
        auto run = [elapsedSeconds] (auto& p) { qvbench::runPass (p, elapsedSeconds); };

        run (node.getKmtrPipeline());
        run (node.getLevelPipeline());
        run (node.getLufsPipeline());
        run (node.getFftPipeline());
        for (int i = 0; i < 3; ++i)
            run (node.getCorrelPipeline (i));
        run (node.getVuPipeline());
        run (node.getDorrPipeline());
    }

    DrakNodePluginInstance node;
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
    long long sample = 0;
};

void BM_NodeProcessBlockEveryType (benchmark::State& state)
{
    BusyNode busy;
    busy.fill();
    qvbench::timeBlocks (
        state,
        [&] { busy.node.processBlock (busy.block, busy.midi); },
        [&] (double elapsed) { busy.pass (elapsed); },
        blocksPerPass,
        blockSize,
        sampleRate);
}
BENCHMARK (BM_NodeProcessBlockEveryType);

// The worker's passes for one second of audio; only the passes are timed.
void BM_NodeWorkerPerSecondOfAudio (benchmark::State& state)
{
    BusyNode busy;
    const int blocksPerSecond = (int) sampleRate / blockSize;

    for (auto _ : state)
    {
        double seconds = 0.0;
        for (int b = 1; b <= blocksPerSecond; ++b)
        {
            busy.fill();
            busy.node.processBlock (busy.block, busy.midi);

            if (b % blocksPerPass == 0 || b == blocksPerSecond)
            {
                const auto start = std::chrono::steady_clock::now();
                busy.pass (0.02);
                seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            }
        }
        state.SetIterationTime (seconds); // ms per second of audio: tenths of a percent of a core
    }
}
BENCHMARK (BM_NodeWorkerPerSecondOfAudio)->UseManualTime()->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
