// Cost of the measurement engine: the worker's share per second of stereo 48 kHz audio for the
// needle, level and LED-bar meters together, and the audio thread's push of one 64-sample
// block.

#include "dsp_meter/MPipeline_Dorr.h"
#include "dsp_meter/MPipeline_LEVEL.h"
#include "dsp_meter/MPipeline_VU_dbfs.h"
#include "dsp_meter/MWorkerThread.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

using namespace juce::qv::dsp_meter;

namespace
{
constexpr double sampleRate = 48000.0;

juce::AudioBuffer<float> noise (int numSamples, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    juce::AudioBuffer<float> b (2, numSamples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, dist (rng));
    return b;
}

struct ThreePipelines
{
    MPipeline_VU_dbfs<2, 2> vu;
    MPipeline_LEVEL<2> levels;
    MPipeline_Dorr<2, 2> dorr;

    explicit ThreePipelines (int blockSize)
    {
        vu.prepare (blockSize, 2, sampleRate);
        levels.prepare (blockSize, 2, sampleRate);
        dorr.prepare (blockSize, 2, sampleRate);
    }

    void push (const juce::AudioBuffer<float>& block) noexcept
    {
        vu.getCapture().push (block);
        levels.getCapture().push (block);
        dorr.getCapture().push (block);
    }

    // One worker pass over the three pipelines.
    void pass (double elapsed)
    {
        for (MWorkerPipeline<2>* p : { static_cast<MWorkerPipeline<2>*> (&vu),
                                       static_cast<MWorkerPipeline<2>*> (&levels),
                                       static_cast<MWorkerPipeline<2>*> (&dorr) })
        {
            p->beginPass();
            for (int hops = 0; hops < p->getMaxHopsPerPass() && p->pullFrame(); ++hops)
                p->process();
            p->publish (elapsed);
        }
    }
};
} // namespace

// One second of audio in host blocks of the given size, one worker pass per block (the
// worker is woken by every block). Only the passes are timed.
static void BM_WorkerPerSecondOfStereo48k (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    ThreePipelines pipelines (blockSize);
    const auto block = noise (blockSize, 1u);
    const int blocksPerSecond = (int) (sampleRate / blockSize);

    for (auto _ : state)
    {
        std::chrono::duration<double> worker {};
        for (int b = 0; b < blocksPerSecond; ++b)
        {
            pipelines.push (block);
            const auto start = std::chrono::steady_clock::now();
            pipelines.pass (blockSize / sampleRate);
            worker += std::chrono::steady_clock::now() - start;
        }
        state.SetIterationTime (worker.count());
    }
}
BENCHMARK (BM_WorkerPerSecondOfStereo48k)
    ->Arg (64)
    ->Arg (512)
    ->Arg (4096)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);

namespace
{
struct Waker final : AudioCapture::DataArrivedListener
{
    explicit Waker (MWorkerThread<2>& w) : worker (w) {}
    void dataArrived (const AudioCapture&) noexcept override { worker.wakeUp(); }
    MWorkerThread<2>& worker;
};
} // namespace

// The audio thread's work per 64-sample stereo block: copy into one capture (or the three
// captures of the three meters) and wake a sleeping worker. Captures are drained untimed.
static void BM_PushPer64SampleBlock (benchmark::State& state)
{
    const bool allThree = state.range (0) != 0;
    MWorkerThread<2> worker;
    worker.enableProcessing(); // running, no pipelines: sleeps until woken, like between blocks
    Waker waker (worker);

    ThreePipelines pipelines (64);
    for (auto* capture :
         { &pipelines.vu.getCapture(), &pipelines.levels.getCapture(), &pipelines.dorr.getCapture() })
        capture->onNewDataArrived.set (&waker);
    const auto block = noise (64, 2u);
    constexpr int batch = 40; // 2560 samples: fits the capture between drains

    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i)
        {
            if (allThree)
                pipelines.push (block);
            else
                pipelines.vu.getCapture().push (block);
        }
        state.PauseTiming();
        while (pipelines.vu.pullFrame())
        {
        }
        while (pipelines.levels.pullFrame())
        {
        }
        while (pipelines.dorr.pullFrame())
        {
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed (state.iterations() * batch);
    state.SetLabel (allThree ? "three captures" : "one capture");
}
BENCHMARK (BM_PushPer64SampleBlock)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
