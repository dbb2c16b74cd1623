// Counts heap allocations made by the calling thread, to prove that the audio thread's push
// path and the worker's steady-state steps never allocate. Replaces the global allocation
// functions for the whole test executable; they only count while a thread asks them to.

#include "MeterTestSupport.h"

#include "dsp_meter/MPipeline_Dorr.h"
#include "dsp_meter/MPipeline_LEVEL.h"
#include "dsp_meter/MPipeline_VU_dbfs.h"
#include "dsp_meter/MWorkerThread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
thread_local bool countingOnThisThread = false;
thread_local long allocationsOnThisThread = 0;

void* allocate (std::size_t size)
{
    if (countingOnThisThread)
        ++allocationsOnThisThread;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Counts the allocations the calling thread makes inside fn.
template <typename Fn>
long allocationsDuring (Fn&& fn)
{
    allocationsOnThisThread = 0;
    countingOnThisThread = true;
    fn();
    countingOnThisThread = false;
    return allocationsOnThisThread;
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (countingOnThisThread)
        ++allocationsOnThisThread;
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    if (countingOnThisThread)
        ++allocationsOnThisThread;
    return std::malloc (size == 0 ? 1 : size);
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

using namespace juce::qv::dsp_meter;

TEST (RealTime, CountingCatchesAnAllocation)
{
    // The probe itself must see allocations, or the zero counts below would prove nothing.
    const long n = allocationsDuring (
        []
        {
            auto* v = new std::vector<int> (100);
            delete v;
        });
    EXPECT_GE (n, 2);
}

TEST (RealTime, PushingIntoAttachedCapturesNeverAllocates)
{
    MPipeline_VU_dbfs<2, 2> vu;
    MPipeline_LEVEL<2> levels;
    MPipeline_Dorr<2, 2> dorr;
    MWorkerThread<2> worker;
    for (auto* p : std::initializer_list<MWorkerPipeline<2>*> { &vu, &levels, &dorr })
        worker.addPipeline (p);
    vu.prepare (64, 2, 48000.0);
    levels.prepare (64, 2, 48000.0);
    dorr.prepare (64, 2, 48000.0);
    worker.enableProcessing();

    const auto block = qvtest::makeNoise (2, 64, 11u, 0.5f);
    juce::AudioBuffer<float> silent (2, 64);
    silent.clear();
    const auto mono = qvtest::makeNoise (1, 64, 12u, 0.5f);

    // What processBlock does per block: push into every shown meter's capture, which also
    // stamps the worker's activity time and wakes it.
    const long n = allocationsDuring (
        [&]
        {
            for (int i = 0; i < 3000; ++i)
            {
                const auto& b = i % 10 == 3 ? silent : (i % 10 == 7 ? mono : block);
                vu.getCapture().push (b);
                levels.getCapture().push (b);
                dorr.getCapture().push (b);
            }
        });
    EXPECT_EQ (n, 0);
    worker.disableProcessing();
}

TEST (RealTime, WorkerStepsAndReadsNeverAllocateAfterPrepare)
{
    MPipeline_VU_dbfs<2, 2> vu;
    MPipeline_LEVEL<2> levels;
    MPipeline_Dorr<2, 2> dorr;
    vu.prepare (512, 2, 48000.0);
    levels.prepare (512, 2, 48000.0);
    dorr.prepare (512, 2, 48000.0);
    ASSERT_TRUE (vu.getEngine().registerReaderThread());
    const auto block = qvtest::makeNoise (2, 512, 13u, 0.9f);

    MData_VU_dbfs<2> vuOut;
    MData_LEVEL levelOut;
    MData_Dorr<2> dorrOut;

    const long n = allocationsDuring (
        [&]
        {
            for (int i = 0; i < 200; ++i)
            {
                if (i % 50 == 10)
                {
                    vu.getEngine().setStyle (i % 4);
                    vu.getEngine().reset();
                    dorr.getEngine().setType (i % 4);
                    levels.getEngine().resetLevels();
                    levels.getEngine().reset();
                }
                for (auto* p : std::initializer_list<MWorkerPipeline<2>*> { &vu, &levels, &dorr })
                {
                    p->beginPass();
                    while (p->pullFrame())
                        p->process();
                    p->publish (0.011);
                }
                vu.getCapture().push (block);
                levels.getCapture().push (block);
                dorr.getCapture().push (block);
                vu.readResponse (vuOut); // registered: blends
                levels.readResponse (levelOut); // unregistered: copies
                dorr.readResponse (dorrOut);
            }
        });
    EXPECT_EQ (n, 0);
    vu.getEngine().unregisterReaderThread();
}
