/*
 * Drives Shm_Worker's reader thread against a real shared-memory segment, with a fake node writing
 * result records into it and counting pipelines recording what reaches their updaters. SetUp opens
 * the segment through the reader, maps the same segment a second time for FakeNode and claims a
 * slot as node 900. bind then takes that same slot through the reader and binds a pipeline to it.
 * The tests check which pipelines the worker lists, that records reach only pipelines whose slot
 * still belongs to their node, that ticks carry elapsed time from the worker's clock, and that
 * disabling blocks until a running pass ends.
 */
#include "ShmTestSupport.h"

#include "hub/node_link/QvSharedMemoryReader.h"
#include "hub/node_link/Shm_Worker.h"
#include "hub/params/Drak_ParamIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace shmtest;

namespace
{
/** Counts what the reader thread hands over. */
class CountingUpdater : public Shm_UpdaterPipeView
{
public:
    void configure (double, int, int) override { configured++; }

    // Runs on the reader thread, so the fields it writes are atomics the test thread can poll;
    // only the payload's first byte is kept, which is enough to tell which record arrived.
    void update (const Shm_ResultData& result) override
    {
        lastFirstByte = result.payload[0];
        updates++;
    }

    // The elapsed time is appended under logLock because the test thread may copy the vector while
    // the reader thread is still appending.
    void tick (double elapsedSeconds) override
    {
        {
            const std::lock_guard lock (logLock);
            elapsedLog.push_back (elapsedSeconds);
        }
        ticks++;
    }

    // Returns a copy taken under the lock, so the caller can index it after the lock is released.
    std::vector<double> getElapsedLog()
    {
        const std::lock_guard lock (logLock);
        return elapsedLog;
    }

    std::atomic<int> configured { 0 }, updates { 0 }, ticks { 0 };
    std::atomic<int> lastFirstByte { -1 };
    std::mutex logLock;
    std::vector<double> elapsedLog;
};

// Pipeline on the left meter slot whose updater is a CountingUpdater; the tests pass the same bit
// here as the first argument they give node.write, 2 for pipeline and 4 for levelsPipeline.
class CountingPipeline : public Shm_Pipeline
{
public:
    CountingPipeline (juce::QvSharedMemoryReader& source, uint16_t bit)
        : Shm_Pipeline (Drak_ParamId::kMeterSlot.left, 0, source, bit)
    {
    }
    Shm_UpdaterPipeView& getUpdater() noexcept override { return updater; }
    CountingUpdater updater;
};
} // namespace

class Shm_WorkerTest : public ::testing::Test
{
protected:
    // The segment is opened under its lock before anything else maps it. RawMapping then maps the
    // same named segment, so FakeNode writes the bytes the reader sees. The claim of node 900 must
    // come before bind, which expects the reader to find that slot.
    void SetUp() override
    {
        reader.setSegmentName (name.str());
        {
            std::unique_lock lock (reader.getSegmentLock());
            ASSERT_TRUE (reader.openSegment (true));
        }
        reader.setHubInstanceId (0x51);
        raw = std::make_unique<RawMapping> (name.c_str());
        node.segment = &**raw;
        node.claim (900, 0, seconds.now);
    }

    /** Binds a pipeline to the fake node, as the binding does. */
    void bind (Shm_Pipeline& target)
    {
        int nodeId = 900;
        // claimRequestEntry must hand back the slot the fake node claimed in SetUp; any other slot
        // would leave the records written into node.slot out of the pipeline's reach.
        ASSERT_EQ (reader.claimRequestEntry (nodeId), node.slot);
        target.setBinding (node.slot, 900);
    }

    // Counts from the pass count at the time of the call, so waiting for N passes means N more
    // passes, not N in total.
    bool waitForPasses (int count)
    {
        const auto target = worker.getPassCount() + (uint64_t) count;
        return waitFor ([&] { return worker.getPassCount() >= target; });
    }

    ScopedSegmentName name;
    FakeSeconds seconds;
    juce::QvSharedMemoryReader reader { seconds.clock() };
    std::unique_ptr<RawMapping> raw;
    FakeNode node;
    // declared before the worker: the reader thread stops before they go
    CountingPipeline pipeline { reader, 2 };
    CountingPipeline levelsPipeline { reader, 4 };
    Shm_Worker worker;
};

TEST_F (Shm_WorkerTest, ListTakesBoundPipelinesOnce)
{
    CountingPipeline unbound (reader, 2), bound (reader, 2);
    bound.setBinding (3, 1);

    // A null pointer and an unbound pipeline are refused, and the second add of the same pipeline
    // is ignored, which leaves one entry; a binding with no claimed slot (3, 1) is enough to be
    // listed, and listing does not start the thread.
    worker.addPipeline (nullptr);
    worker.addPipeline (&unbound);
    worker.addPipeline (&bound);
    worker.addPipeline (&bound);
    EXPECT_EQ (worker.getNumPipelines(), 1);
    EXPECT_FALSE (worker.isThreadRunning()) << "not enabled yet";

    // Removing the only entry leaves zero, still without the worker ever being enabled.
    worker.removePipeline (&bound);
    EXPECT_EQ (worker.getNumPipelines(), 0);
}

TEST_F (Shm_WorkerTest, SleepsWithAnEmptyListAndServesAPipelineAddedLater)
{
    // Enabling with nothing listed starts the thread, and the test expects the pass count to stay
    // 0.
    worker.setEnabled (true);
    ASSERT_TRUE (worker.isThreadRunning());
    EXPECT_EQ (worker.getPassCount(), 0u);

    // The record is written before the pipeline is listed, so the first pass after addPipeline
    // already finds a record whose first byte is 17.
    bind (pipeline);
    Shm_ResultData result {};
    result.payload[0] = 17;
    node.write (2, result);

    worker.addPipeline (&pipeline);
    ASSERT_TRUE (waitFor ([&] { return pipeline.updater.updates.load() > 0; }));
    EXPECT_EQ (pipeline.updater.lastFirstByte.load(), 17);
    // A bound pipeline that receives records is ticked as well.
    EXPECT_TRUE (waitFor ([&] { return pipeline.updater.ticks.load() > 0; }));
}

TEST_F (Shm_WorkerTest, NodeThatLeftItsSlotGetsNoRecordsButKeepsTicking)
{
    bind (levelsPipeline);
    node.write (4, Shm_ResultData {});
    worker.addPipeline (&levelsPipeline);
    worker.setEnabled (true);
    ASSERT_TRUE (waitFor ([&] { return levelsPipeline.updater.updates.load() > 0; }));

    // Writing node id 901 into the slot hands it to another node while the pipeline stays bound to
    // 900, so its records must stop while its ticks go on.
    shmStore (node.mySlot().nodeId, 901u); // another node now holds the slot
    // Two full passes first let any pass that read the slot before the change finish, so the
    // counts taken next are stable; three more passes must then add ticks but no updates.
    ASSERT_TRUE (waitForPasses (2));
    const auto updates = levelsPipeline.updater.updates.load();
    const auto ticks = levelsPipeline.updater.ticks.load();
    ASSERT_TRUE (waitForPasses (3));

    EXPECT_EQ (levelsPipeline.updater.updates.load(), updates);
    EXPECT_GT (levelsPipeline.updater.ticks.load(), ticks);
}

TEST_F (Shm_WorkerTest, TicksUnboundPipelinesWithTheElapsedTime)
{
    // The manual clock starts at 50.0 and moves only when advance is called, so each elapsed time
    // in the log comes from the worker's own bookkeeping.
    juce::qv::dsp_meter::MManualClock clock (50.0);
    CountingPipeline bound (reader, 2), later (reader, 2);
    Shm_Worker timed (clock); // after its pipelines, so it stops first
    bind (bound);
    timed.addPipeline (&bound);
    // later is bound only long enough for addPipeline to accept it; clearing the binding
    // afterwards keeps it in the list.
    later.setBinding (5, 1);
    timed.addPipeline (&later);
    later.clearBinding(); // unbound while listed: still ticked

    timed.setEnabled (true);
    // Two passes make sure log[0] and log[1] exist for the checks below.
    ASSERT_TRUE (waitFor ([&] { return timed.getPassCount() >= 2; }));
    timed.setEnabled (false);

    // the clock stands still while enabled, so only the start of a run shows elapsed time
    ASSERT_TRUE (waitFor ([&] { return timed.isIdle(); }));
    // The clock moves 0.25 only while the worker is idle; the first tick after the wake must still
    // report 0.01, not 0.25, so the sleep is not counted.
    clock.advance (0.25);
    // before is the number of ticks logged so far, so log[before] is the first tick of the second
    // run and log[before + 1] is its second.
    const auto before = (size_t) later.updater.ticks.load();
    timed.setEnabled (true);
    ASSERT_TRUE (waitFor ([&] { return (size_t) later.updater.ticks.load() > before + 1; }));
    timed.setEnabled (false);

    const auto log = later.updater.getElapsedLog();
    EXPECT_NEAR (log[0], 0.01, 1e-9) << "the first pass counts from 10 ms back";
    EXPECT_EQ (log[1], 0.0);
    EXPECT_NEAR (log[before], 0.01, 1e-9) << "a wake restarts the count instead of reporting the sleep";
    EXPECT_EQ (log[before + 1], 0.0);
    // later has no binding, so it never gets a record, yet it was ticked as often as the bound
    // pipeline on the same passes.
    EXPECT_EQ (later.updater.updates.load(), 0);
    EXPECT_EQ (bound.updater.ticks.load(), later.updater.ticks.load());
}

TEST_F (Shm_WorkerTest, DisablingWaitsForTheRunningPass)
{
    // an updater whose tick holds the pass open until the test lets it go
    struct HeldUpdater : CountingUpdater
    {
        // Signals entered and then blocks on release inside the pass, holding the pass open until
        // the test signals. release is a manual-reset event, so once it is signalled each later
        // tick passes straight through.
        void tick (double elapsed) override
        {
            inTick = true;
            entered.signal();
            release.wait();
            CountingUpdater::tick (elapsed);
            inTick = false;
        }
        std::atomic<bool> inTick { false };
        juce::WaitableEvent entered, release { true };
    };

    struct HeldPipeline : Shm_Pipeline
    {
        explicit HeldPipeline (juce::QvSharedMemoryReader& r)
            : Shm_Pipeline (Drak_ParamId::kMeterSlot.left, 0, r, 2)
        {
        }
        Shm_UpdaterPipeView& getUpdater() noexcept override { return updater; }
        HeldUpdater updater;
    } held (reader);
    Shm_Worker heldWorker;

    bind (held);
    heldWorker.addPipeline (&held);
    heldWorker.setEnabled (true);
    // Waits up to 5000 ms for the reader thread to be inside tick, so a pass is surely running
    // before the disable starts.
    ASSERT_TRUE (held.updater.entered.wait (5000));

    std::atomic<pid_t> disablingThread { 0 };
    std::atomic<bool> disabled { false };
    // setEnabled(false) runs on its own thread because it is expected to block; the thread id is
    // published so the test can watch that thread.
    std::thread disabling (
        [&]
        {
            disablingThread = currentThreadId();
            heldWorker.setEnabled (false);
            disabled = true;
        });

    EXPECT_TRUE (waitFor ([&] { return disablingThread.load() != 0; }));
    // After waitUntilBlocked on that thread, disabled must still be false: setEnabled(false) did
    // not return while tick was held.
    EXPECT_TRUE (waitUntilBlocked (disablingThread, [&] { return disabled.load(); }));
    EXPECT_FALSE (disabled.load()) << "disabling returned while a pass was running";

    // Releasing the tick lets the pass end, after which setEnabled(false) returns and join
    // completes; inTick is then false, so no pass is inside the updater.
    held.updater.release.signal();
    disabling.join();
    EXPECT_FALSE (held.updater.inTick.load()) << "configure may run now";

    // once the thread sleeps it runs no pass until it is enabled again
    const auto ticks = held.updater.ticks.load();
    // Both counts are taken after the disable returned; once the worker is idle, neither may have
    // moved.
    const auto passes = heldWorker.getPassCount();
    ASSERT_TRUE (waitFor ([&] { return heldWorker.isIdle(); }));
    EXPECT_EQ (held.updater.ticks.load(), ticks) << "no pass while disabled";
    EXPECT_EQ (heldWorker.getPassCount(), passes);
}
