#include "MeterTestSupport.h"

#include "dsp_meter/MEngine_VU_dbfs.h"
#include "dsp_meter/MPipeline_LUFS.h"
#include "dsp_meter/MPipeline_VU_dbfs.h"
#include "dsp_meter/MWorkerThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace juce::qv::dsp_meter;
using qvtest::eventually;

namespace
{
constexpr double sampleRate = 48000.0;

// Prepares the pipeline, attaches it and lets the worker run, as a processor's prepareToPlay does.
template <typename Pipeline>
void serve (Pipeline& pipeline, MWorkerThread<2>& worker, int blockSize = 512)
{
    pipeline.prepare (blockSize, 2, sampleRate);
    worker.addPipeline (&pipeline);
    worker.enableProcessing();
}

// A needle pipeline that counts the hops it processes.
class CountingPipeline final : public MPipeline<2, MData_VU_dbfs<2>>
{
public:
    AudioCapture& getCapture() override { return capture; }
    OverlapFrameProvider& getFrameProvider() override { return provider; }
    MEngine_VU_dbfs<2, 2>& getEngine() override { return engine; }

    void process() override
    {
        MPipeline::process();
        hops.fetch_add (1);
    }

    std::atomic<int> hops { 0 };

private:
    AudioCapture capture;
    OverlapFrameProvider provider { 300.0, 1000.0 / 60.0 };
    MEngine_VU_dbfs<2, 2> engine;
};
} // namespace

TEST (WorkerThread, AttachingAndDetachingPipelines)
{
    MPipeline_VU_dbfs<2, 2> a, b; // outlive the worker, as in the processors
    MWorkerThread<2> worker;
    a.prepare (512, 2, sampleRate);
    b.prepare (512, 2, sampleRate);

    worker.addPipeline (&a);
    worker.addPipeline (&a);
    worker.addPipeline (&b);
    worker.addPipeline (nullptr);
    EXPECT_EQ (worker.getNumPipelines(), 2) << "a pipeline added twice is attached once";
    EXPECT_EQ (a.attached.load(), 1);
    EXPECT_NE (a.getDataArrivedCallback().get(), nullptr);
    EXPECT_FALSE (worker.isThreadRunning()) << "a disabled worker attaches without starting";

    worker.removePipeline (&a);
    worker.removePipeline (&a); // not attached any more: no change
    EXPECT_EQ (worker.getNumPipelines(), 1);
    EXPECT_EQ (a.attached.load(), 0);
    EXPECT_EQ (a.getDataArrivedCallback().get(), nullptr) << "a detached capture wakes nobody";

    worker.clearPipelines();
    EXPECT_EQ (worker.getNumPipelines(), 0);
    EXPECT_EQ (b.attached.load(), 0);
    EXPECT_EQ (b.getDataArrivedCallback().get(), nullptr);
    b.getCapture().push (qvtest::makeNoise (2, 256, 1u, 0.5f)); // must not call anything
}

TEST (WorkerThread, MeasuresPushedAudioOnceEnabledAndSleepsWhenDisabled)
{
    MPipeline_VU_dbfs<2, 2> pipeline;
    MWorkerThread<2> worker;
    serve (pipeline, worker);
    ASSERT_TRUE (worker.isThreadRunning());

    const auto tone = qvtest::makeSine (2, 512, sampleRate, 1000.0, 1.0f);
    ASSERT_TRUE (eventually (
        [&]
        {
            pipeline.getCapture().push (tone);
            MData_VU_dbfs<2> out;
            pipeline.readResponse (out);
            return out.peak[0] > -1.0f;
        }));

    worker.disableProcessing();
    const auto passes = worker.getPassCount();
    for (int i = 0; i < 20; ++i)
        pipeline.getCapture().push (tone); // wakes the worker, which finds itself disabled
    EXPECT_EQ (worker.getPassCount(), passes) << "no pass may run or be running after disableProcessing";
}

// Host blocks of 8192 samples at 48 kHz (more than ten hops) are taken whole and served in
// one pass, not one hop per pass.
TEST (WorkerThread, ServesEveryWaitingHopOfLargeHostBlocks)
{
    CountingPipeline pipeline;
    MWorkerThread<2> worker;
    const int blockSize = 8192, hop = 800;
    serve (pipeline, worker, blockSize);

    const auto block = qvtest::makeNoise (2, blockSize, 3u, 0.5f);
    int pushed = 0, passesForBlocks = 0;
    for (int i = 0; i < 6; ++i)
    {
        const auto passesBefore = worker.getPassCount();
        pipeline.getCapture().push (block);
        pushed += blockSize;
        ASSERT_TRUE (eventually ([&] { return pipeline.hops.load() == pushed / hop; })) << "block " << i;
        passesForBlocks += (int) (worker.getPassCount() - passesBefore);
    }
    EXPECT_EQ (pipeline.getCapture().getNumReady(), pushed % hop);
    EXPECT_LE (passesForBlocks, 6 * 3) << "each block's ten hops should take a pass or two, not ten";
}

TEST (WorkerThread, WaitsLongerAfterFourSecondsWithoutAudio)
{
    MManualClock clock (100.0);
    MPipeline_VU_dbfs<2, 2> pipeline (clock);
    MWorkerThread<2> worker (clock);
    serve (pipeline, worker);

    pipeline.getCapture().push (qvtest::makeNoise (2, 512, 4u, 0.1f));
    ASSERT_TRUE (eventually ([&] { return worker.getPassCount() >= 2 && worker.getLastWaitMs() == 20; }));

    clock.advance (4.5); // the transport stopped 4.5 s ago
    const auto passes = worker.getPassCount();
    ASSERT_TRUE (eventually ([&] { return worker.getPassCount() > passes + 1; }));
    EXPECT_EQ (worker.getLastWaitMs(), 100);

    // Audio again: the wake-up stamps the activity time and passes go back to 20 ms.
    pipeline.getCapture().push (qvtest::makeNoise (2, 512, 5u, 0.1f));
    EXPECT_DOUBLE_EQ (worker.getLastActivity(), clock.now());
    const auto later = worker.getPassCount();
    ASSERT_TRUE (eventually ([&] { return worker.getPassCount() > later + 1; }));
    EXPECT_EQ (worker.getLastWaitMs(), 20);
}

// While audio flows, a block that leaves less than a hop waiting gives a pass nothing to do and
// does not wake the worker; the block that completes a hop does.
TEST (WorkerThread, WakesWhenAWholeHopIsWaiting)
{
    MManualClock clock (100.0);
    MPipeline_VU_dbfs<2, 2> pipeline (clock); // hop: 800 samples
    MWorkerThread<2> worker (clock);
    serve (pipeline, worker);
    ASSERT_TRUE (eventually ([&] { return worker.getPassCount() >= 1 && worker.getLastWaitMs() == 20; }));

    const double before = worker.getLastActivity();
    clock.set (101.0);
    pipeline.getCapture().push (qvtest::makeNoise (2, 512, 6u, 0.1f));
    EXPECT_EQ (worker.getLastActivity(), before) << "part of a hop: no wake-up";
    pipeline.getCapture().push (qvtest::makeNoise (2, 512, 7u, 0.1f));
    EXPECT_EQ (worker.getLastActivity(), 101.0) << "a whole hop waits";
}

// Wake-ups are shared: a pipeline with a longer hop than another's rides on the passes the
// shorter hop brings, and a hop completed soon after a pass began waits for the next pass (at
// most the 20 ms active wait away).
TEST (WorkerThread, LongerHopsAndHopsRightAfterAPassDoNotAddPasses)
{
    struct Case
    {
        int hop, shortest;
        double sincePassStart;
        bool wakes;
    };
    const Case cases[] = {
        { 800, 800, 0.0167, true }, // the shortest hop, a hop after the last pass
        { 4800, 800, 1.0, false }, // a longer hop
        { 2048, 800, 0.019, false }, { 800, 800, 0.005, false }, // out of step with the last pass
        { 800, 800, 0.014, false },  { 800, 800, 0.015, true },
        { 2048, 0, 0.5, true }, // before the first pass nothing is known
        { 4800, 4800, 0.1, true }, // only long hops: they wake it
    };
    for (const auto& c : cases)
        EXPECT_EQ (MWorkerThread<2>::hopWakes (c.hop, c.shortest, c.sincePassStart), c.wakes)
            << c.hop << " / " << c.shortest << " after " << c.sincePassStart << " s";

    // On a running worker: the longer hop does not wake it, the shorter one does.
    MManualClock clock (100.0);
    MPipeline_VU_dbfs<2, 2> shortHop (clock); // 800 samples
    MPipeline_LUFS<2> longHop (clock); // 4800 samples
    MWorkerThread<2> worker (clock);
    serve (shortHop, worker);
    serve (longHop, worker);
    ASSERT_TRUE (eventually ([&] { return worker.getPassCount() >= 2; }));

    const double before = worker.getLastActivity();
    clock.set (101.0);
    longHop.getCapture().push (qvtest::makeNoise (2, 4800, 8u, 0.1f));
    EXPECT_EQ (worker.getLastActivity(), before) << "the longer hop waits for the shorter one's pass";
}

TEST (WorkerThread, HeldValuesKeepFallingWithoutAudio)
{
    MPipeline_VU_dbfs<2, 2> pipeline;
    MWorkerThread<2> worker;
    serve (pipeline, worker);

    pipeline.getCapture().push (qvtest::makeSine (2, 4000, sampleRate, 1000.0, 1.0f));
    MData_VU_dbfs<2> out;
    ASSERT_TRUE (eventually (
        [&]
        {
            pipeline.readResponse (out);
            return out.peak[0] > -1.0f;
        }));
    ASSERT_TRUE (eventually (
        [&]
        {
            pipeline.readResponse (out);
            return out.peak[0] == -22.5f;
        },
        10000))
        << "every pass publishes and decays, audio or not";
}
