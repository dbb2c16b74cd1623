// Cost of the hub's own measurement with every meter type shown on both screens, stereo at
// 48 kHz: processBlock per 64-frame block (the audio thread's share, beside the block's real-time
// budget), and the worker's CPU time per second of audio, once as the worker's passes run inline
// (batch) and once on the real "Qv Meter Worker" thread fed in real time, with their ratio.

#include "bench/support/WorkerPasses.h"
#include "dsp_meter/MWakeEvent.h"
#include "tests/support/HubProcessorTestAccess.h"
#include "tests/support/QvIsolatedHubProcess.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>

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
        auto run = [elapsedSeconds] (auto& p) { qvbench::runPass (p, elapsedSeconds); };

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
    qvbench::timeBlocks (
        state,
        [&] { busy.hub.processBlock (busy.block, busy.midi); },
        [&] (double elapsed) { busy.pass (elapsed); },
        blocksPerPass,
        blockSize,
        sampleRate);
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
BENCHMARK (BM_WorkerPassesPerSecondOfAudio)
    ->UseManualTime()
    ->Repetitions (3)
    ->ReportAggregatesOnly (true)
    ->Unit (benchmark::kMillisecond);

// The real worker thread, fed in real time for three seconds; its own CPU clock is read. With
// argument 1 the worker and the feeding (audio) thread share one core, as the batch passes do:
// what remains of the difference to batch is then not the passes' own work but the captured
// audio crossing from the audio thread's core to the worker's.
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

    cpu_set_t previous {};
    const bool oneCore = state.range (0) != 0;
    if (oneCore)
    {
        pthread_getaffinity_np (pthread_self(), sizeof (previous), &previous);
        cpu_set_t here {};
        CPU_ZERO (&here);
        CPU_SET ((size_t) sched_getcpu(), &here);
        pthread_setaffinity_np (pthread_self(), sizeof (here), &here);
        pthread_setaffinity_np ((pthread_t) worker.getThreadId(), sizeof (here), &here);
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

    if (oneCore)
        pthread_setaffinity_np (pthread_self(), sizeof (previous), &previous);
    state.counters["passes"] = (double) worker.getPassCount();
    state.counters["passes_per_s"] = (double) worker.getPassCount() / seconds;
}
BENCHMARK (BM_WorkerThreadRealTime)
    ->Arg (0)
    ->Arg (1)
    ->UseManualTime()
    ->Iterations (1)
    ->Repetitions (3)
    ->ReportAggregatesOnly (true)
    ->Unit (benchmark::kMillisecond);

// What waking a sleeping thread costs that thread, alone: a thread waits on the worker's event
// and is woken 60 times a second (the worker's pace while audio flows); its CPU time per
// wake-up is reported. The worker pays this on every pass, the batch figure never.
void BM_WakeUpOfASleepingThread (benchmark::State& state)
{
    constexpr int wakesPerSecond = 60;
    constexpr double seconds = 2.0;
    juce::qv::dsp_meter::MWakeEvent event;
    std::atomic<bool> done { false };
    std::thread sleeper (
        [&]
        {
            while (! done.load())
                event.wait (-1);
        });
    clockid_t sleeperClock {};
    pthread_getcpuclockid (sleeper.native_handle(), &sleeperClock);

    for (auto _ : state)
    {
        const double cpuStart = threadCpuSeconds (sleeperClock);
        const auto start = std::chrono::steady_clock::now();
        const int wakes = (int) (seconds * wakesPerSecond);
        for (int i = 1; i <= wakes; ++i)
        {
            std::this_thread::sleep_until (start
                                           + std::chrono::duration<double> ((double) i / wakesPerSecond));
            event.signal();
        }
        state.SetIterationTime ((threadCpuSeconds (sleeperClock) - cpuStart) / wakes);
    }

    done.store (true);
    event.signal();
    sleeper.join();
}
BENCHMARK (BM_WakeUpOfASleepingThread)
    ->UseManualTime()
    ->Iterations (1)
    ->Repetitions (3)
    ->ReportAggregatesOnly (true)
    ->Unit (benchmark::kMicrosecond);

// Keeps each benchmark's time (the median where there are repetitions) for the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.aggregate_name.empty() || run.aggregate_name == "median")
            {
                const auto key = run.run_name.function_name
                                 + (run.run_name.args.empty() ? std::string() : "/" + run.run_name.args);
                times[key] = run.GetAdjustedRealTime();
                if (const auto passes = run.counters.find ("passes_per_s"); passes != run.counters.end())
                    passesPerSecond[key] = passes->second;
            }
        ConsoleReporter::ReportRuns (runs);
    }

    void printSummary() const
    {
        const auto block = times.find ("BM_ProcessBlockAllTypesBothScreens");
        if (block != times.end())
            std::printf (
                "processBlock, every type on both screens: %.2f us per 64-frame block, %.2f %% of its "
                "%.0f us budget\n",
                block->second / 1000.0,
                100.0 * block->second / budgetNs,
                budgetNs / 1000.0);

        const auto batch = times.find ("BM_WorkerPassesPerSecondOfAudio");
        for (const auto& [key, label] :
             { std::pair { "BM_WorkerThreadRealTime/0", "real time" },
               std::pair { "BM_WorkerThreadRealTime/1", "real time on one core" } })
        {
            const auto live = times.find (key);
            if (batch != times.end() && live != times.end() && batch->second > 0.0)
                std::printf ("worker per second of audio: batch %.2f ms, %s %.2f ms, ratio %.2f\n",
                             batch->second,
                             label,
                             live->second,
                             live->second / batch->second);
        }

        const auto wake = times.find ("BM_WakeUpOfASleepingThread");
        const auto passes = passesPerSecond.find ("BM_WorkerThreadRealTime/0");
        if (wake != times.end() && passes != passesPerSecond.end())
            std::printf ("wake-ups: %.0f per second x %.1f us = %.2f ms per second\n",
                         passes->second,
                         wake->second,
                         passes->second * wake->second / 1000.0);
    }

private:
    static constexpr double budgetNs = 1.0e9 * blockSize / sampleRate;
    std::map<std::string, double> times;
    std::map<std::string, double> passesPerSecond;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const qvtest::IsolatedHubProcess isolation ("bench");

    benchmark::Initialize (&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
