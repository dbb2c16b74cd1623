// Cost of the hub's own measurement with every meter type shown on both screens, stereo at
// 48 kHz: processBlock per 64-frame block (the audio thread's share), and the worker's CPU time
// per second of audio, once as the worker's passes run inline and once on the real
// "Qv Meter Worker" thread fed in real time.

#include "hub/processor/QvSettingsFile.h"
#include "tests/hub_processor/HubProcessorTestAccess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <pthread.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace
{
using Hub = Drak_PluginInstance;
using Access = Drak_PluginInstanceTestAccess;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr int blocksPerPass = 15; // 20 ms, the worker's cadence while audio arrives

void fillSine (juce::AudioBuffer<float>& block, long long& sample)
{
    for (int i = 0; i < block.getNumSamples(); ++i, ++sample)
    {
        const auto t = (double) sample / sampleRate;
        block.setSample (0, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * t)));
        block.setSample (1, i, (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 120.0 * t)));
    }
}

// A hub with every own type in both masks and every own pipeline attached to its worker.
struct BusyHub
{
    explicit BusyHub (bool workerRuns, std::uint16_t mask = Access::allOwnTypes)
    {
        hub.prepareToPlay (sampleRate, blockSize);
        if (! workerRuns)
            hub.releaseResources(); // the benchmark thread does the worker's passes instead

        Access::setMask (hub, 0, mask);
        Access::setMask (hub, 1, mask);
        Access::runAllPipelines (hub);
    }

    ~BusyHub() { hub.releaseResources(); }

    // One pass of the worker over every own pipeline, as "Qv Meter Worker" runs it.
    void pass (double elapsedSeconds)
    {
        auto run = [elapsedSeconds] (auto& p)
        {
            p.beginPass();
            const int maxHops = p.getMaxHopsPerPass();
            for (int hops = 0; hops < maxHops && p.pullFrame(); ++hops)
                p.process();
            p.publish (elapsedSeconds);
        };

        run (hub.getLufsPipeline());
        run (hub.getKmtrPipeline());
        run (hub.getFftPipeline());
        for (int i = 0; i < 3; ++i)
            run (hub.getCorrelPipeline (i));
        for (int i = 0; i < 3; ++i)
            run (hub.getVuPipeline (i));
        run (hub.getLevelPipeline());
        run (hub.getDorrPipeline());
    }

    void processBlock()
    {
        fillSine (block, sample);
        hub.processBlock (block, midi);
    }

    Hub hub;
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
    long long sample = 0;
};

void processBlocks (benchmark::State& state, std::uint16_t mask)
{
    BusyHub busy (false, mask);
    int sincePass = 0;

    for (auto _ : state)
    {
        busy.hub.processBlock (busy.block, busy.midi);

        // Keep the captures draining as the worker would, so every push copies the whole block.
        if (++sincePass == blocksPerPass)
        {
            state.PauseTiming();
            busy.pass (0.02);
            sincePass = 0;
            state.ResumeTiming();
        }
    }

    state.counters["budget_ns"] = 1.0e9 * blockSize / sampleRate;
}

void BM_ProcessBlockAllTypesBothScreens (benchmark::State& state)
{
    processBlocks (state, Access::allOwnTypes);
}
BENCHMARK (BM_ProcessBlockAllTypesBothScreens);

// The same block with one type shown, by its mask bit: where the audio thread's time goes.
void BM_ProcessBlockOneType (benchmark::State& state)
{
    processBlocks (state, (std::uint16_t) state.range (0));
}
BENCHMARK (BM_ProcessBlockOneType)
    ->Arg (0)
    ->Arg (0x2)
    ->Arg (0x4)
    ->Arg (0x10)
    ->Arg (0x20)
    ->Arg (0x40)
    ->Arg (0x200)
    ->Arg (0x400);

double threadCpuSeconds (clockid_t clock)
{
    timespec ts {};
    clock_gettime (clock, &ts);
    return (double) ts.tv_sec + 1.0e-9 * (double) ts.tv_nsec;
}

// The worker's work for one second of audio, in passes of 20 ms: only the passes are timed.
void BM_WorkerPassesPerSecondOfAudio (benchmark::State& state)
{
    BusyHub busy (false);
    const int blocksPerSecond = (int) sampleRate / blockSize;

    for (auto _ : state)
    {
        double cpu = 0.0;
        for (int b = 0; b < blocksPerSecond; ++b)
        {
            busy.processBlock();
            if ((b + 1) % blocksPerPass == 0)
            {
                const double start = threadCpuSeconds (CLOCK_THREAD_CPUTIME_ID);
                busy.pass (0.02);
                cpu += threadCpuSeconds (CLOCK_THREAD_CPUTIME_ID) - start;
            }
        }
        state.SetIterationTime (cpu);
    }
}
BENCHMARK (BM_WorkerPassesPerSecondOfAudio)->UseManualTime()->Unit (benchmark::kMillisecond);

// The real worker thread, fed in real time for three seconds; its own CPU clock is read.
void BM_WorkerThreadRealTime (benchmark::State& state)
{
    BusyHub busy (true);
    auto& worker = Access::worker (busy.hub);
    clockid_t workerClock {};
    if (pthread_getcpuclockid ((pthread_t) worker.getThreadId(), &workerClock) != 0)
    {
        state.SkipWithError ("no CPU clock for the worker");
        return;
    }

    constexpr double seconds = 3.0;
    for (auto _ : state)
    {
        const double cpuStart = threadCpuSeconds (workerClock);
        const auto start = std::chrono::steady_clock::now();
        const int blocks = (int) (seconds * sampleRate) / blockSize;

        for (int b = 0; b < blocks; ++b)
        {
            std::this_thread::sleep_until (
                start + std::chrono::duration<double> ((double) b * blockSize / sampleRate));
            busy.processBlock();
        }

        const double cpu = threadCpuSeconds (workerClock) - cpuStart;
        state.SetIterationTime (cpu / seconds);
    }

    state.counters["passes"] = (double) worker.getPassCount();
}
BENCHMARK (BM_WorkerThreadRealTime)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto settings = juce::File::createTempFile ("qv-bench-settings");
    juce::QvSettingsFile::setLocationOverride (settings.getChildFile ("QV_Dialrack.qvs"));

    // the hubs measured here must not meet a hub the user runs
    const juce::String segmentName = "/com.quorvane.bench.hub." + juce::String (getpid());
    Drak_NodesManager::setSegmentNameOverride (segmentName);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    juce::QvSettingsFile::deleteInstance();
    settings.deleteRecursively();
    shm_unlink (segmentName.toRawUTF8());
    return 0;
}
