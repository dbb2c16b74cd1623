/*
 * Runs the hub's reader, worker and typed pipelines against a node that is a forked child sharing
 * a NodeControl block with the test. Each round starts when the test posts roundWanted. The child
 * then beats, notes the mask the hub asks for, and publishes every meter type or holds one block's
 * counter odd before posting roundDone. SetUp creates the segment and picks the hub id before any
 * node starts. bindAndRequest then binds each pipeline to the node's slot, writes the request and
 * hands the pipeline to the worker, whose passes fill the updaters the tests read.
 */
#include "ShmTestSupport.h"

#include "hub/node_link/ShmPipelines.h"
#include "hub/node_link/Shm_Worker.h"

#include <gtest/gtest.h>

using namespace shmtest;
using namespace juce::qv::dsp_meter;

/*  The hub against a node that lives in another process, as it does in a host: the node is a
    forked child that follows the node's side of the format on its own mapping. The child runs
    only code that touches its mapping and the shared control block, and leaves with _exit.

    The node works in rounds (beat, read the requests, publish), one each time the test asks for
    one, so nothing in it runs on a clock of its own.
*/
namespace
{
// Holds only semaphores and atomics, so it can live in a SharedBlock that parent and child both
// map. The parent sets the switches and the level, and the child reports what it saw.
struct NodeControl
{
    SharedSemaphore roundWanted, roundDone; // the first roundDone follows the claim
    // Stays at -2 until the child has claimed, and startNode checks it is at least 0 after the
    // first roundDone.
    std::atomic<int> claimedSlot { -2 };
    std::atomic<bool> stop { false };
    std::atomic<bool> beating { true };
    std::atomic<bool> holdOddCounter { false };
    std::atomic<bool> writeWithoutPause { false };
    std::atomic<bool> sawClosed { false };
    std::atomic<bool> sawSlotCleared { false };
    std::atomic<uint32_t> heartbeat { 0 };
    std::atomic<uint32_t> wantedMask { 0 };
    std::atomic<float> level { -12.0f };
};

// The child claims its slot under this id, and bindAndRequest binds every pipeline to it.
constexpr uint32_t nodeId = 0x4e0de;

// These are the child's exit codes; the enum counts on from 10, so invalidSegment is 11 and noSlot
// is 12.
enum ChildError
{
    ok = 0,
    noSegment = 10,
    invalidSegment,
    noSlot
};

/** The node's publishing: every meter type the hub reads, each with the control block's level. */
void publishAll (const FakeNode& node, float level, double time)
{
    // One buffer is reused for every type. It is zeroed only before the correlation packs, which
    // write different band counts.
    Shm_ResultData data {};

    MData_VU_dbfs<2> vu;
    vu.fill (level, level);
    ShmPayloadCodec::pack (vu, time, data);
    // Each type goes to its own type bit, and each value sits lower than level by a fixed amount.
    // With level -12 that gives VU -12, LED bar -13, levels -14, K-meter -15, loudness -16 and
    // spectrum -17, the values the first test waits for.
    node.write (512, data);

    MData_Dorr<2> ledBar;
    ledBar.fill (level - 1.0f, level - 1.0f);
    ShmPayloadCodec::pack (ledBar, time, data);
    node.write (1024, data);

    MData_KMTR<2> kmeter;
    kmeter.peak[0] = kmeter.peak[1] = kmeter.peakHold[0] = kmeter.peakHold[1] = level - 3.0f;
    kmeter.overCount[1] = 9;
    ShmPayloadCodec::pack (kmeter, time, data);
    node.write (2, data);

    MData_LUFS loudness;
    loudness.shortTerm = level - 4.0f;
    loudness.restartCount = 2;
    loudness.measuredMs = 1500.0;
    ShmPayloadCodec::pack (loudness, time, data);
    node.write (16, data);

    MData_FFT spectrum;
    spectrum[29] = level - 5.0f;
    ShmPayloadCodec::pack (spectrum, time, data);
    node.write (32, data);

    // 30 and 10 bands, with the band index in the value so each band is seen to arrive
    for (const auto& [bit, bands] : { std::pair<uint16_t, int> { 64, 30 }, { 128, 10 } })
    {
        MData_Correl_WMB correlation (bands);
        correlation.mainPhase = -0.5f;
        for (int b = 0; b < bands; ++b)
            correlation.bands[(size_t) b] = (float) (b + 1) / (float) (bit == 64 ? 100 : 50);
        data = {};
        ShmPayloadCodec::pack (correlation, time, data);
        node.write (bit, data);
    }

    MData_LEVEL levels;
    levels.level[0] = levels.level[1] = levels.peakHold[0] = levels.peakHold[1] = level - 2.0f;
    levels.peakMax[0] = levels.peakMax[1] = level - 2.0f;
    ShmPayloadCodec::pack (levels, time, data);
    node.write (4, data);
}

// Fails with an exit code before any round when the segment is missing, has a bad layout or has no
// free slot. Otherwise it posts the claimed slot, runs rounds until stop is set, then undoes its
// attach count and returns ok.
int runNode (const char* name, NodeControl& control)
{
    RawMapping mapping (name);
    if (! mapping)
        return noSegment;
    if (! ShmSlotOps::isValidLayout (mapping->header))
        return invalidSegment;
    // The attach count is raised before the claim and lowered with shmDecrementToZero after the
    // loop, so a clean stop leaves it where it was.
    shmFetchAdd (mapping->header.attachCount, 1u);

    FakeNode node { &*mapping };
    if (node.claim (nodeId, 0, control.heartbeat.load(), "Vocals") < 0)
        return noSlot;
    control.claimedSlot = node.slot;
    control.roundDone.post();

    uint32_t sequenceHeld = 0;
    for (double time = 1.0;; time += 0.001)
    {
        // a node that writes without pause runs its rounds back to back
        if (! control.writeWithoutPause.load())
            control.roundWanted.wait (60000);

        // Stop is checked before any work, so the round that TearDown or stopNode wakes touches
        // nothing.
        if (control.stop.load())
            break;

        if (shmLoad (mapping->header.closed) != 0)
            control.sawClosed = true;
        if (! ShmSlotOps::isInUse (node.mySlot()))
            control.sawSlotCleared = true;

        if (control.beating.load())
            node.beat (control.heartbeat.load());

        control.wantedMask = node.wantedMask (control.heartbeat.load());

        // Block 9 is the one read through bit 512 (1 << 9). The counter is raised only in the
        // first held round, and sequenceHeld keeps later rounds from raising it again. No other
        // type is published meanwhile.
        if (control.holdOddCounter.load())
        {
            // a writer stopped between its two increments, with garbage in the payload
            auto& block = node.mySlot().results[9];
            if (sequenceHeld == 0)
            {
                sequenceHeld = shmFetchAdd (block.sequence, 1u) + 1;
                shmZero (block.payload, sizeof (block.payload));
            }
        }
        else
        {
            publishAll (node, control.level.load(), time);
        }

        control.roundDone.post();
    }

    shmDecrementToZero (mapping->header.attachCount);
    return ok;
}
} // namespace

class ShmNodeProcessTest : public ::testing::Test
{
protected:
    // The existing segment is validated and created under the segment lock before the hub id is
    // chosen. The node's heartbeat starts at the fake clock's now, so its first beat counts as
    // fresh.
    void SetUp() override
    {
        reader.setSegmentName (name.str());
        {
            std::unique_lock lock (reader.getSegmentLock());
            reader.validateExistingSegment();
            ASSERT_TRUE (reader.openSegment (true));
        }
        reader.chooseInstanceId (0);
        control->heartbeat = seconds.now.load();
    }

    // The worker stops first so that no pass is running when the child is told to stop and woken
    // for its last round.
    void TearDown() override
    {
        worker.stopThread (2000);
        control->stop = true;
        control->roundWanted.post();
    }

    void startNode()
    {
        // The first roundDone comes from the claim itself, so once the wait returns claimedSlot
        // holds the child's slot.
        node = std::make_unique<ChildProcess> ([this] { return runNode (name.c_str(), *control); });
        ASSERT_TRUE (node->started());
        ASSERT_TRUE (control->roundDone.wait());
        ASSERT_GE (control->claimedSlot.load(), 0);
    }

    /** Lets the node run one round and waits until it has. */
    bool nodeRound()
    {
        control->roundWanted.post();
        return control->roundDone.wait();
    }

    /** Runs node rounds until the condition holds; false when it never does. */
    bool waitWithNode (const std::function<bool()>& condition)
    {
        // Each try runs one node round before testing, so the condition always sees the node's
        // latest beat and publish.
        return waitFor ([&] { return nodeRound() && condition(); });
    }

    /** Binds a pipeline and asks the node for its meter type, as the binding does. */
    void bindAndRequest (Shm_Pipeline& pipeline, uint32_t mask)
    {
        // The hub must find its request entry at the very slot the child claimed. The word carries
        // the pipeline's own type bit low and the mask of all wanted types high, e.g. 512 | (512
        // << 16) for the VU alone.
        int id = (int) nodeId;
        const auto slot = reader.claimRequestEntry (id);
        ASSERT_EQ (slot, control->claimedSlot.load());
        pipeline.setBinding (slot, nodeId);

        juce::QvSharedMemoryReader::Request request {};
        request.requesterId = reader.getHubInstanceId();
        request.requestWord = pipeline.getMeterTypeBit() | (mask << 16);
        reader.setRequest (slot, request);
        worker.addPipeline (&pipeline);
    }

    // Returns the child's exit code, ok after a clean loop.
    int stopNode()
    {
        control->stop = true;
        control->roundWanted.post();
        return node->join();
    }

    ScopedSegmentName name;
    FakeSeconds seconds;
    SharedBlock<NodeControl> control;
    juce::QvSharedMemoryReader reader { seconds.clock() };
    // the pipelines outlive the reader thread, as in the registry
    ShmPipeline_VU_dbfs vu { 435, 0, reader };
    ShmPipeline_DORR ledBar { 443, 0, reader };
    ShmPipeline_LVL levels { 407, 0, reader };
    ShmPipeline_KMTR kmeter { 405, 0, reader };
    ShmPipeline_LUFS loudness { 423, 0, reader };
    ShmPipeline_FFT spectrum { 427, 0, reader };
    ShmPipeline_CORR correlation30 { 429, 0, reader };
    ShmPipeline_CORR correlation10 { 431, 0, reader };
    Shm_Worker worker;
    std::unique_ptr<ChildProcess> node;
};

TEST_F (ShmNodeProcessTest, NodeResultsOfEveryTypeReachTheResponses)
{
    startNode();

    // Both correlation pipelines are told their type bit and band count before binding, so each
    // reads its own block with the right number of bands.
    correlation30.setVariant (64, 30);
    correlation10.setVariant (128, 10);
    for (auto* pipeline : { &correlation30, &correlation10 })
        pipeline->getUpdater().configure (0, 0, 0);

    const uint32_t mask = 512 | 1024 | 4 | 2 | 16 | 32 | 64 | 128;
    for (auto* pipeline : std::initializer_list<Shm_Pipeline*> { &vu,
                                                                 &levels,
                                                                 &ledBar,
                                                                 &kmeter,
                                                                 &loudness,
                                                                 &spectrum,
                                                                 &correlation30,
                                                                 &correlation10 })
        bindAndRequest (*pipeline, mask);
    worker.setEnabled (true);

    // The node records the mask it reads each round, so this waits until the hub's requests have
    // reached the node.
    ASSERT_TRUE (waitWithNode ([&] { return control->wantedMask.load() == mask; }))
        << "the node sees what the hub wants";

    auto published = [] (auto& pipeline, auto get)
    {
        // The record type comes from each pipeline's updater, so one lambda reads any meter.
        typename std::remove_reference_t<decltype (pipeline.getTypedUpdater())>::RecordType record;
        pipeline.getTypedUpdater().readPublished (record);
        return get (record);
    };

    EXPECT_TRUE (waitFor ([&] { return published (vu, [] (auto& r) { return r.peakMax[0]; }) == -12.0f; }));
    EXPECT_TRUE (
        waitFor ([&] { return published (ledBar, [] (auto& r) { return r.peakMax[1]; }) == -13.0f; }));
    EXPECT_TRUE (
        waitFor ([&] { return published (levels, [] (auto& r) { return r.peakMax[0]; }) == -14.0f; }));

    EXPECT_TRUE (
        waitFor ([&] { return published (kmeter, [] (auto& r) { return r.peakHold[1]; }) == -15.0f; }));
    EXPECT_TRUE (waitFor ([&] { return published (kmeter, [] (auto& r) { return r.overCount[1]; }) == 9u; }));
    EXPECT_TRUE (
        waitFor ([&] { return published (loudness, [] (auto& r) { return r.shortTerm; }) == -16.0f; }));
    EXPECT_TRUE (
        waitFor ([&] { return published (loudness, [] (auto& r) { return r.measuredMs; }) == 1500.0; }));

    EXPECT_TRUE (waitFor ([&] { return published (spectrum, [] (auto& r) { return r[29]; }) == -17.0f; }));

    auto correlationBand = [] (Shm_PipelineWith<Shm_Updater_CORR>& pipeline, size_t band)
    {
        MData_Correl_WMB record (30);
        pipeline.getTypedUpdater().readPublished (record);
        return record.bands[band];
    };
    // the correlation response closes in on the node's value within a few passes
    EXPECT_TRUE (waitFor ([&] { return std::abs (correlationBand (correlation30, 29) - 0.30f) < 0.001f; }))
        << "the 30th band arrives";
    EXPECT_TRUE (waitFor ([&] { return std::abs (correlationBand (correlation10, 9) - 0.20f) < 0.001f; }));
    // acquireLatest pins the newest publish slot until releaseAcquired, so its band count can be
    // read without it being overwritten.
    auto& buffer = correlation10.getTypedUpdater().getPublishBuffer();
    const int latest = buffer.acquireLatest();
    EXPECT_EQ (buffer.acquiredSlot (latest).record.bands.size(), 10u) << "a 10-band meter publishes 10 bands";
    buffer.releaseAcquired (latest);

    // a new value from the node moves the response again
    control->level = -6.0f;
    ASSERT_TRUE (nodeRound());
    EXPECT_TRUE (waitFor ([&] { return published (vu, [] (auto& r) { return r.peakMax[0]; }) == -6.0f; }));

    EXPECT_EQ (stopNode(), ok);
}

TEST_F (ShmNodeProcessTest, HeldOddCounterKeepsTheLastGoodResult)
{
    startNode();
    bindAndRequest (vu, 512);
    worker.setEnabled (true);

    auto publishedPeakMax = [&]
    {
        MData_VU_dbfs<2> record;
        vu.getTypedUpdater().readPublished (record);
        return record.peakMax[0];
    };
    ASSERT_TRUE (waitWithNode ([&] { return publishedPeakMax() == -12.0f; }));

    // Three held rounds make sure the odd counter and zeroed payload are in place before passes
    // are counted.
    control->holdOddCounter = true;
    for (int round = 0; round < 3; ++round)
        ASSERT_TRUE (nodeRound());

    // every pass now spends its eight attempts and keeps what it had
    const auto passes = worker.getPassCount();
    ASSERT_TRUE (waitFor ([&] { return worker.getPassCount() > passes + 5; }));
    EXPECT_EQ (publishedPeakMax(), -12.0f) << "the half-written zeros never arrived";

    Shm_ResultData out {};
    out.payload[0] = 0x5a;
    // The marker byte shows that a failed read leaves the output untouched.
    EXPECT_FALSE (reader.readResult (control->claimedSlot, 512, out));
    EXPECT_EQ (out.payload[0], 0x5a);

    EXPECT_EQ (stopNode(), ok);
}

TEST_F (ShmNodeProcessTest, ReadsAcrossProcessesAreNeverTorn)
{
    // The child skips roundWanted and publishes back to back, so reads here race real writes.
    control->writeWithoutPause = true;
    startNode();
    const int slot = control->claimedSlot;

    int accepted = 0;
    for (int i = 0; i < 2000000 && accepted < 20000; ++i)
    {
        // Every field of one write carries the same level, and the level changes each loop, so a
        // copy built from two writes shows unequal fields.
        control->level = (float) -(i % 100);
        Shm_ResultData out {};
        if (! reader.readResult (slot, 512, out))
            continue;

        ++accepted;
        const auto p = ShmPayloadCodec::read<ShmPayload_Needle> (out);
        ASSERT_EQ (p.peak[0], p.rmsMax[1]) << "a copy mixed two writes";
        ASSERT_EQ (p.peakMax[0], p.rms[1]);
    }

    // The loop stops at 20000 accepted reads or 2000000 tries, and at least 100 must get through
    // the racing writer.
    EXPECT_GT (accepted, 100);
    EXPECT_EQ (stopNode(), ok);
}

TEST_F (ShmNodeProcessTest, NodeThatStopsBeatingLosesItsSlotAtTenSeconds)
{
    startNode();
    control->beating = false;
    const auto lastBeat = control->heartbeat.load();

    std::array<juce::QvSharedMemoryReader::LiveSlot, 64> live;
    // With beats stopped, the slot is still live 9 seconds after the last beat and gone at 10;
    // e.g. a last beat at 100 is listed at 109 and dropped at 110.
    seconds.now = lastBeat + 9;
    ASSERT_EQ (reader.scanSlots (live), 1);
    EXPECT_EQ (live[0].nodeId, nodeId);
    EXPECT_STREQ (live[0].label, "Vocals");
    EXPECT_EQ (live[0].stereo, 1);

    seconds.now = lastBeat + 10;
    EXPECT_EQ (reader.scanSlots (live), 0);
    EXPECT_TRUE (waitWithNode ([&] { return control->sawSlotCleared.load(); }))
        << "the node sees its slot go";
    EXPECT_EQ (stopNode(), ok);
}

TEST_F (ShmNodeProcessTest, SegmentOfADeadHubIsRecreatedAndItsNodesToldItClosed)
{
    // another hub creates the segment, then its process dies without detaching
    ScopedSegmentName deadName;
    // The dead hub's child creates the segment and writes a heartbeat, then leaves through _exit
    // without detaching, so its segment stays behind with a node able to attach.
    ChildProcess deadHub (
        [&]
        {
            juce::QvSharedMemoryReader other (seconds.clock());
            other.setSegmentName (deadName.str());
            std::unique_lock lock (other.getSegmentLock());
            other.openSegment (true);
            other.writeHubHeartbeat();
            _exit (other.isAttached() ? 0 : 1);
            return 1;
        });
    ASSERT_EQ (deadHub.join(), 0);

    const auto oldInode = inodeOf (deadName.c_str());
    control->heartbeat = seconds.now.load();
    ChildProcess nodeOnOld ([&] { return runNode (deadName.c_str(), *control); });
    ASSERT_TRUE (control->roundDone.wait());
    ASSERT_GE (control->claimedSlot.load(), 0);

    // The new hub opens 3 seconds after the dead hub's heartbeat. Validation replaces the segment
    // (another inode), and the node still mapped to the old one is told it closed.
    seconds.now += 3;
    juce::QvSharedMemoryReader hub (seconds.clock());
    hub.setSegmentName (deadName.str());
    {
        std::unique_lock lock (hub.getSegmentLock());
        hub.validateExistingSegment();
        ASSERT_TRUE (hub.openSegment (true));
    }

    EXPECT_NE (inodeOf (deadName.c_str()), oldInode);
    EXPECT_TRUE (waitWithNode ([&] { return control->sawClosed.load(); }));

    std::array<juce::QvSharedMemoryReader::LiveSlot, 64> live;
    EXPECT_EQ (hub.scanSlots (live), 0) << "the new segment starts empty";

    control->stop = true;
    control->roundWanted.post();
    EXPECT_EQ (nodeOnOld.join(), ok);
}
