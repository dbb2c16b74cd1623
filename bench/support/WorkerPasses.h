#pragma once

#include <benchmark/benchmark.h>

// Pieces the processor benchmarks share: a worker pass run inline and the timed block loop.
namespace qvbench
{
/** One pass of the worker over a pipeline, as "Qv Meter Worker" runs it. */
template <typename Pipeline>
void runPass (Pipeline& p, double elapsedSeconds)
{
    p.beginPass();
    const int maxHops = p.getMaxHopsPerPass();
    for (int hops = 0; hops < maxHops && p.pullFrame(); ++hops)
        p.process();
    p.publish (elapsedSeconds);
}

/** Times one processBlock per iteration; every blocksPerPass blocks runs pass (elapsed) untimed,
    so the captures drain as the worker would and every push copies the whole block. Reports the
    block's real-time budget beside the time. */
template <typename ProcessBlock, typename Pass>
void timeBlocks (benchmark::State& state,
                 ProcessBlock&& processBlock,
                 Pass&& pass,
                 int blocksPerPass,
                 int blockSize,
                 double sampleRate)
{
    int sincePass = 0;

    for (auto _ : state)
    {
        processBlock();

        if (++sincePass == blocksPerPass)
        {
            state.PauseTiming();
            pass (blocksPerPass * blockSize / sampleRate);
            sincePass = 0;
            state.ResumeTiming();
        }
    }

    state.counters["budget_ns"] = 1.0e9 * blockSize / sampleRate;
}
} // namespace qvbench
