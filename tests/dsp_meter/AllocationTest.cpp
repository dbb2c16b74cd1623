// Counts heap allocations made by the calling thread, to prove that the audio thread's push
// path and the worker's steady-state steps never allocate.

#include "AllocationCounter.h"
#include "MeterTestSupport.h"

#include "dsp_meter/MPipeline_Dorr.h"
#include "dsp_meter/MPipeline_LEVEL.h"
#include "dsp_meter/MPipeline_VU_dbfs.h"
#include "dsp_meter/MWorkerThread.h"

#include <gtest/gtest.h>

using namespace juce::qv::dsp_meter;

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
    const long n = qvtest::allocationsDuring (
        [&]
        {
            for (int i = 0; i < 3000; ++i)
            {
                // From the third block on, every tenth block is cleared and every tenth from the
                // seventh is mono, so of 3000 blocks, 300 take each of those paths in `push`.
                const auto& b = i % 10 == 3 ? silent : (i % 10 == 7 ? mono : block);
                vu.getCapture().push (b);
                levels.getCapture().push (b);
                dorr.getCapture().push (b);
            }
        });
    // No worker thread is counted here: only this thread's allocations inside the lambda are.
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
    // Registration runs before counting starts, so anything it allocates is not counted.
    ASSERT_TRUE (vu.getEngine().registerReaderThread());
    const auto block = qvtest::makeNoise (2, 512, 13u, 0.9f);

    MData_VU_dbfs<2> vuOut;
    MData_LEVEL levelOut;
    MData_Dorr<2> dorrOut;

    const long n = qvtest::allocationsDuring (
        [&]
        {
            for (int i = 0; i < 200; ++i)
            {
                // At i = 10, 60, 110 and 160 the settings and resets run inside the counted
                // region; `i % 4` gives styles and types 2, 0, 2, 0.
                if (i % 50 == 10)
                {
                    vu.getEngine().setStyle (i % 4);
                    vu.getEngine().reset();
                    dorr.getEngine().setType (i % 4);
                    levels.getEngine().resetLevels();
                    levels.getEngine().reset();
                }
                for (auto* p : std::initializer_list<MWorkerPipeline<2>*> { &vu, &levels, &dorr })
                    qvtest::runPass (*p, 0.011);
                vu.getCapture().push (block);
                levels.getCapture().push (block);
                dorr.getCapture().push (block);
                vu.readResponse (vuOut); // registered: blends
                levels.readResponse (levelOut); // unregistered: copies
                dorr.readResponse (dorrOut);
            }
        });
    EXPECT_EQ (n, 0);
    // Unregistering comes after counting ends.
    vu.getEngine().unregisterReaderThread();
}
