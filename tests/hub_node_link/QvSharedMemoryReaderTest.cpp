/*
 * Tests how juce::QvSharedMemoryReader creates or joins a named shared-memory segment, when it
 * throws an existing one away, and how it claims, serves and releases a node's request entries.
 * Each test gets its own segment name from ScopedSegmentName and drives time through FakeSeconds,
 * whose clock the reader uses for heartbeats and stamps. RawMapping maps the same segment
 * separately, so a test can plant or inspect header and slot fields, and FakeNode acts as the node
 * in a slot. Opening, validating and resetting are called with the segment lock held uniquely. A
 * shared hold on the table lock stands for a reader thread in the middle of a pass.
 */
#include "hub/node_link/QvSharedMemoryReader.h"
#include "ShmTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace shmtest;

class QvSharedMemoryReaderTest : public ::testing::Test
{
protected:
    // Binds the reader to the given fake clock and the test's segment name; nothing is mapped
    // until start or openSegment.
    std::unique_ptr<juce::QvSharedMemoryReader> makeReader (FakeSeconds& clockSource)
    {
        auto reader = std::make_unique<juce::QvSharedMemoryReader> (clockSource.clock());
        reader->setSegmentName (name.str());
        return reader;
    }

    /** Opens as a registry does at start-up: validation, then a forced open. */
    static bool start (juce::QvSharedMemoryReader& reader)
    {
        // Both calls run under the unique segment lock, the same lock a reset or reopen on another
        // thread takes; it is released when start returns.
        std::unique_lock lock (reader.getSegmentLock());
        reader.validateExistingSegment();
        return reader.openSegment (true);
    }

    // A fresh segment name for each fixture, so tests never share a segment.
    ScopedSegmentName name;
    // The fake clock; seconds.now is the current time in every heartbeat and stamp check.
    FakeSeconds seconds;
};

TEST_F (QvSharedMemoryReaderTest, CreatesAnOwnerOnlyReadySegment)
{
    const auto oldMask = umask (0); // a permissive umask must not widen the segment
    auto reader = makeReader (seconds);
    const auto opened = start (*reader);
    // The umask is restored before any assertion, so a failing ASSERT cannot leave the process
    // umask at 0.
    umask (oldMask);
    ASSERT_TRUE (opened);

    // A second, independent mapping by name; its bool conversion reports whether it opened.
    RawMapping raw (name.c_str());
    ASSERT_TRUE (raw);
    struct stat info
    {
    };
    fstat (raw.descriptor(), &info);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    // The segment is sized to exactly the format's total, not merely at least that.
    EXPECT_EQ (info.st_size, ShmFormat::totalSize);

    EXPECT_TRUE (ShmSlotOps::isValidLayout (raw->header));
    EXPECT_EQ (raw->header.closed, 0u);
    // Only this hub is counted as attached.
    EXPECT_EQ (raw->header.attachCount, 1u);
    // Slot 63, the last of the 64, is checked so that initialisation is seen to reach the end of
    // the slot table.
    EXPECT_EQ (raw->slots[63].heartbeat, seconds.now.load());
    EXPECT_EQ (raw->slots[63].colour, ShmFormat::defaultColour);
}

// A second hub's start must join a ready segment as it is. Attach count counts the hubs mapped in,
// and destroying a reader only lowers that count.
TEST_F (QvSharedMemoryReaderTest, SecondHubAttachesWithoutReinitialising)
{
    auto first = makeReader (seconds);
    ASSERT_TRUE (start (*first));
    RawMapping raw (name.c_str());
    FakeNode node { &*raw };
    // A node takes slot 0 with id 4242 and alternate 0, heartbeat now.
    node.claim (4242, 0, seconds.now);

    auto second = makeReader (seconds);
    ASSERT_TRUE (start (*second));
    EXPECT_EQ (raw->slots[0].nodeId, 4242u) << "the second hub must not wipe live slots";
    EXPECT_EQ (raw->header.attachCount, 2u);

    // Destroys the second reader, which runs its detach.
    second.reset();
    EXPECT_EQ (raw->header.attachCount, 1u);
    EXPECT_EQ (raw->header.closed, 0u) << "a hub that goes away only detaches";
    EXPECT_TRUE (segmentExists (name.c_str()));
}

// A segment one byte short is removed and made anew by a forced open, even without validation
// first; the new inode proves it is a new object and not a grown one.
TEST_F (QvSharedMemoryReaderTest, ShortSegmentIsRemovedAndRecreated)
{
    {
        // The scope closes the mapping while the named segment stays behind.
        RawMapping shortOne (name.c_str(), true, ShmFormat::totalSize - 1);
    }
    // The inode tells a recreated segment apart from the same one reopened.
    const auto oldInode = inodeOf (name.c_str());

    auto reader = makeReader (seconds);
    std::unique_lock lock (reader->getSegmentLock());
    ASSERT_TRUE (reader->openSegment (true));

    RawMapping raw (name.c_str());
    ASSERT_TRUE (raw);
    EXPECT_NE (inodeOf (name.c_str()), oldInode);
    EXPECT_TRUE (ShmSlotOps::isValidLayout (raw->header));
}

TEST_F (QvSharedMemoryReaderTest, RefusesASegmentOwnedByAnotherUser)
{
    // Only root can hand the planted segment to another uid.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to plant a segment under another owner";

    {
        RawMapping planted (name.c_str(), true);
        ASSERT_TRUE (planted);
        makeReady (*planted, seconds.now);
        ASSERT_EQ (fchown (planted.descriptor(), 12345, 12345), 0);
        // Marks the slot so that any rewrite of the foreign segment would show.
        planted->slots[0].nodeId = 99;
    }

    auto reader = makeReader (seconds);
    EXPECT_FALSE (start (*reader));
    EXPECT_FALSE (reader->isAttached());

    RawMapping raw (name.c_str());
    ASSERT_TRUE (raw);
    EXPECT_EQ (raw->header.attachCount, 0u);
    EXPECT_EQ (raw->slots[0].nodeId, 99u) << "the foreign segment is left alone";
}

// A segment left initialising, or in a state it does not know, is abandoned after the wait and
// made anew. The old mapping, still held by stuck, sees closed set to 1, and a fresh mapping by
// the same name finds a valid layout.
TEST_F (QvSharedMemoryReaderTest, StuckOrUnknownInitialisationIsGivenUpAndRecreated)
{
    for (const uint32_t state : { ShmFormat::initStateInitialising, 0xdeadu })
    {
        // Each state gets its own name, so the first case's replacement cannot feed the second.
        ScopedSegmentName caseName;
        RawMapping stuck (caseName.c_str(), true);
        ASSERT_TRUE (stuck);
        stuck->header.initState = state;

        juce::QvSharedMemoryReader reader (seconds.clock());
        reader.setSegmentName (caseName.str());
        // A 50 ms wait keeps the test short; the 2 s bound below only guards against an open that
        // waits far longer.
        reader.setInitialisationWaitMs (50);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (start (reader));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2000.0);

        EXPECT_EQ (stuck->header.closed, 1u) << "processes still on the dead segment are told it closed";
        RawMapping fresh (caseName.c_str());
        ASSERT_TRUE (fresh);
        EXPECT_TRUE (ShmSlotOps::isValidLayout (fresh->header)) << state;
    }
}

// Another hub has the segment in its initialising state. The reader's forced open must wait and
// then use the layout that hub wrote, rather than recreate the segment.
TEST_F (QvSharedMemoryReaderTest, HubWaitsForAnotherHubThatIsInitialising)
{
    RawMapping other (name.c_str(), true);
    ASSERT_TRUE (other);
    other->header.initState = ShmFormat::initStateInitialising;

    // the other hub finishes once this one has mapped the segment and waits for it
    std::thread otherHub (
        [&]
        {
            // A non-zero attach count is the sign that the reader has mapped the segment and is
            // waiting on it.
            EXPECT_TRUE (waitFor ([&] { return shmLoad (other->header.attachCount) != 0; }));
            makeReady (*other, seconds.now);
            shmStore (other->slots[7].nodeId, 7777u);
        });

    auto reader = makeReader (seconds);
    std::unique_lock lock (reader->getSegmentLock());
    ASSERT_TRUE (reader->openSegment (true));
    // Joined before checking, so the other hub's writes are complete.
    otherHub.join();

    EXPECT_EQ (shmLoad (reader->getSegment()->slots[7].nodeId), 7777u)
        << "uses the layout the other hub wrote";
}

// A hub heartbeat 0 or 2 seconds behind the clock keeps the segment. From 3 seconds behind,
// validation resets it, as seen by closed on the old mapping and a new inode.
TEST_F (QvSharedMemoryReaderTest, ValidationResetsASegmentWhoseHubStoppedBeating)
{
    struct Case
    {
        uint32_t heartbeatAge;
        bool reset;
    };

    for (const auto c : { Case { 0, false }, Case { 2, false }, Case { 3, true }, Case { 30, true } })
    {
        ScopedSegmentName caseName;
        RawMapping old (caseName.c_str(), true);
        ASSERT_TRUE (old);
        makeReady (*old, seconds.now);
        // Set after makeReady, so the age applies to the ready segment.
        old->header.hubHeartbeat = seconds.now - c.heartbeatAge;
        const auto oldInode = inodeOf (caseName.c_str());

        juce::QvSharedMemoryReader reader (seconds.clock());
        reader.setSegmentName (caseName.str());
        {
            std::unique_lock lock (reader.getSegmentLock());
            reader.validateExistingSegment();
            ASSERT_TRUE (reader.openSegment (true));
        }

        EXPECT_EQ (old->header.closed, c.reset ? 1u : 0u) << c.heartbeatAge;
        EXPECT_EQ (inodeOf (caseName.c_str()) != oldInode, c.reset) << c.heartbeatAge;
    }
}

// Validation alone, with no open. Only the row with state 2, version 7 and a hub 10 seconds silent
// is removed. The rows that differ in version, heartbeat or state are kept. Only state 2 with
// version 8 leaves the reader attached.
TEST_F (QvSharedMemoryReaderTest, ValidationRemovesOnlyFinishedSegmentsOfAnotherVersionWhoseHubStopped)
{
    struct Case
    {
        uint32_t state, version, heartbeatAge;
        bool removed;
    };

    // another build's hub that still beats keeps its segment
    for (const auto c : { Case { 2, 7, 10, true },
                          Case { 2, 7, 0, false },
                          Case { 2, 8, 0, false },
                          Case { 1, 8, 0, false },
                          Case { 0, 0, 0, false } })
    {
        ScopedSegmentName caseName;
        RawMapping old (caseName.c_str(), true);
        ASSERT_TRUE (old);
        // makeReady is given a time set back by the age, so the hub heartbeat starts that old.
        makeReady (*old, seconds.now - c.heartbeatAge);
        old->header.version = c.version;
        old->header.initState = c.state;

        juce::QvSharedMemoryReader reader (seconds.clock());
        reader.setSegmentName (caseName.str());
        std::unique_lock lock (reader.getSegmentLock());
        reader.validateExistingSegment();

        const auto validAndAlive = c.state == 2 && c.version == 8;
        EXPECT_EQ (segmentExists (caseName.c_str()), ! c.removed)
            << c.state << "/" << c.version << "/" << c.heartbeatAge;
        // Kept segments that are not usable are left unmapped, so their attach count stays 0.
        EXPECT_EQ (old->header.attachCount, validAndAlive ? 1u : 0u) << "only a usable segment stays mapped";
        EXPECT_EQ (reader.isAttached(), validAndAlive);
    }
}

TEST_F (QvSharedMemoryReaderTest, RefusesNamesOutsideTheProductPrefix)
{
    juce::QvSharedMemoryReader reader (seconds.clock());
    reader.setSegmentName ("some.other.segment");
    // The reader prefixes a slash to the name it is given.
    EXPECT_EQ (reader.getSegmentName(), "/some.other.segment");

    std::unique_lock lock (reader.getSegmentLock());
    // The name lies outside the prefix the reader accepts, so a forced open fails and creates
    // nothing.
    EXPECT_FALSE (reader.openSegment (true));
    EXPECT_FALSE (segmentExists ("/some.other.segment"));
}

// After resetSegment, the old mapping reads closed and no attachments, and the name is gone. Every
// later operation gives an empty answer: no slots, claim -1, no result, noRecord, an empty label.
// The heartbeat and label writes must simply return.
TEST_F (QvSharedMemoryReaderTest, ResetClosesRemovesAndLeavesEveryOperationHarmless)
{
    auto reader = makeReader (seconds);
    ASSERT_TRUE (start (*reader));
    // Gives the reader an instance id before the claim below.
    reader->chooseInstanceId (0);
    RawMapping raw (name.c_str());
    FakeNode node { &*raw };
    node.claim (31, 0, seconds.now);
    int nodeId = 31;
    // The node holds slot 0, so the claim succeeds before the reset.
    ASSERT_EQ (reader->claimRequestEntry (nodeId), 0);

    {
        std::unique_lock lock (reader->getSegmentLock());
        reader->resetSegment();
    }

    EXPECT_EQ (raw->header.closed, 1u);
    EXPECT_EQ (raw->header.attachCount, 0u);
    EXPECT_FALSE (segmentExists (name.c_str()));
    EXPECT_FALSE (reader->isAttached());

    std::array<juce::QvSharedMemoryReader::LiveSlot, 64> live;
    Shm_ResultData out {};
    EXPECT_EQ (reader->scanSlots (live), 0);
    EXPECT_EQ (reader->claimRequestEntry (nodeId), -1);
    EXPECT_FALSE (reader->readResult (0, 2, out));
    EXPECT_EQ (reader->serveBinding (0, 2, out), juce::QvSharedMemoryReader::ServeResult::noRecord);
    EXPECT_EQ (reader->getSlotLabel (0), "");
    reader->writeHubHeartbeat();
    reader->setSlotLabel (0, "x");
}

// Reset and reopen take the segment lock uniquely, yet must not unmap while a reader thread's pass
// holds the table lock shared. Each round checks that the other thread is stuck and the mapping
// unchanged until the pass lets go.
TEST_F (QvSharedMemoryReaderTest, ResetAndReopenWaitForAReaderInsideItsPass)
{
    auto reader = makeReader (seconds);
    ASSERT_TRUE (start (*reader));

    for (const bool reopen : { false, true })
    {
        std::atomic<pid_t> otherThread { 0 };
        std::atomic<bool> finished { false };
        Shm_Segment* seen = nullptr;
        {
            // the reader thread's hold while it serves one binding
            std::shared_lock pass (reader->getTableLock());
            // The pointer held during the pass; it must still be current while the hold lasts.
            seen = reader->getSegment();

            std::thread other (
                [&]
                {
                    // The id is published before the thread blocks, so the waits below can watch
                    // that thread.
                    otherThread = currentThreadId();
                    std::unique_lock lock (reader->getSegmentLock());
                    if (reopen)
                        reader->openSegment (true);
                    else
                        reader->resetSegment();
                    finished = true;
                });
            EXPECT_TRUE (waitFor ([&] { return otherThread.load() != 0; }));
            // The checks below only mean something once the other thread is seen waiting rather
            // than finished.
            EXPECT_TRUE (waitUntilBlocked (otherThread, [&] { return finished.load(); }));

            EXPECT_FALSE (finished.load()) << (reopen ? "reopen" : "reset");
            const auto stillMapped = reader->getSegment() == seen;
            EXPECT_TRUE (stillMapped) << "the mapping stays while a pass holds it";
            if (stillMapped)
            {
                // The mapping seen by the pass is still in its ready state; nothing has begun
                // rewriting it.
                EXPECT_EQ (shmLoad (seen->header.initState), ShmFormat::initStateReady);
            }

            // Releasing the shared hold lets the other thread finish, and join waits for it.
            pass.unlock();
            other.join();
        }
        EXPECT_TRUE (finished.load());

        std::unique_lock lock (reader->getSegmentLock());
        // Reattaches with the flag false, so the next round starts with the reader attached.
        ASSERT_TRUE (reader->openSegment (false));
    }
}

//==============================================================================
TEST_F (QvSharedMemoryReaderTest, InstanceIdIsReplacedOnlyWhenANodeHoldsIt)
{
    // chooseInstanceId keeps the preferred id unless a node holds it as its own id. In that case
    // it reports replaced, with the old id in replacedId and a new non-zero id that becomes the
    // hub's. A node holding it only as its alternate does not count, and 0 asks for a fresh
    // non-zero id.
    auto reader = makeReader (seconds);
    ASSERT_TRUE (start (*reader));
    RawMapping raw (name.c_str());
    FakeNode a { &*raw }, b { &*raw };
    a.claim (1000, 0, seconds.now);
    b.claim (2000, 3000, seconds.now);

    const auto taken = reader->chooseInstanceId (1000);
    EXPECT_TRUE (taken.replaced);
    EXPECT_EQ (taken.replacedId, 1000u);
    EXPECT_NE (taken.id, 1000u);
    EXPECT_NE (taken.id, 0u);
    EXPECT_EQ (reader->getHubInstanceId(), taken.id);

    const auto alternateOnly = reader->chooseInstanceId (3000);
    EXPECT_FALSE (alternateOnly.replaced);
    EXPECT_EQ (alternateOnly.id, 3000u);

    const auto fresh = reader->chooseInstanceId (0);
    EXPECT_FALSE (fresh.replaced);
    EXPECT_NE (fresh.id, 0u);

    // A thousand draws never give 0, the argument 2000, or 1000, which node a holds.
    for (int i = 0; i < 1000; ++i)
    {
        const auto id = reader->generateInstanceId (2000);
        ASSERT_NE (id, 0u);
        ASSERT_NE (id, 2000u);
        ASSERT_NE (id, 1000u);
    }
}

//==============================================================================
TEST_F (QvSharedMemoryReaderTest, ScanClearsSlotsExactlyAtTenSecondsBehind)
{
    auto reader = makeReader (seconds);
    ASSERT_TRUE (start (*reader));
    RawMapping raw (name.c_str());

    struct Case
    {
        int slot;
        int64_t behind; // negative: ahead of the hub's clock
        bool listed;
    };

    const Case cases[] = { { 5, 0, true },
                           { 2, 9, true },
                           { 9, 10, false },
                           { 11, 500, false },
                           { 12, -4, true } };

    for (const auto& c : cases)
    {
        auto& slot = raw->slots[c.slot];
        slot.inUse = 1;
        slot.nodeId = 100u + (uint32_t) c.slot;
        // Computed in 64 bits and then cast, so behind = -4 gives now + 4.
        slot.heartbeat = (uint32_t) ((int64_t) seconds.now - c.behind);
    }

    std::array<juce::QvSharedMemoryReader::LiveSlot, 64> live;
    // The return value is how many leading entries of live were filled.
    const auto count = reader->scanSlots (live);

    std::vector<int> listed;
    for (int i = 0; i < count; ++i)
        listed.push_back (live[(size_t) i].slotIndex);
    EXPECT_EQ (listed, (std::vector<int> { 2, 5, 12 })) << "live slots in slot order";

    for (const auto& c : cases)
    {
        const auto& slot = raw->slots[c.slot];
        EXPECT_EQ (slot.inUse != 0, c.listed) << c.slot;
        if (! c.listed)
        {
            EXPECT_EQ (slot.nodeId, 0u);
            EXPECT_EQ (slot.heartbeat, (uint32_t) ((int64_t) seconds.now - c.behind)) << "heartbeat stays";
        }
    }
}

//==============================================================================
class RequestEntryTest : public QvSharedMemoryReaderTest
{
protected:
    // Starts a reader with hub id 0xabc and seats a node in a slot with id 500 and alternate 600.
    void SetUp() override
    {
        reader = makeReader (seconds);
        ASSERT_TRUE (start (*reader));
        reader->setHubInstanceId (hubId);
        raw = std::make_unique<RawMapping> (name.c_str());
        // The fake node writes into the same mapping the test inspects through raw.
        node.segment = &**raw;
        node.claim (500, 600, seconds.now);
    }

    // The node's own slot in the raw mapping, where its request entries live.
    Shm_NodeSlot& slot() { return node.mySlot(); }

    static constexpr uint32_t hubId = 0xabc;
    std::unique_ptr<juce::QvSharedMemoryReader> reader;
    std::unique_ptr<RawMapping> raw;
    FakeNode node;
};

// Claiming through the alternate id 600 finds the node, rewrites the caller's id to 500, and gives
// entry 0 this hub's id and the current stamp. A repeat claim 5 s later keeps entry 0, restamps it
// and empties the stored request.
TEST_F (RequestEntryTest, ClaimThroughTheAlternateIdReusesTheSameEntry)
{
    int nodeId = 600;
    EXPECT_EQ (reader->claimRequestEntry (nodeId), node.slot);
    EXPECT_EQ (nodeId, 500) << "the caller learns the node's current id";
    EXPECT_EQ (slot().requests[0].requester, hubId);
    EXPECT_EQ (slot().requests[0].stamp, seconds.now.load());

    juce::QvSharedMemoryReader::Request request {};
    request.requestWord = 0x00020002;
    reader->setRequest (node.slot, request);

    seconds.now += 5;
    EXPECT_EQ (reader->claimRequestEntry (nodeId), node.slot);
    EXPECT_EQ (reader->getEntryIndex (node.slot), 0);
    EXPECT_EQ (slot().requests[0].stamp, seconds.now.load());

    juce::QvSharedMemoryReader::Request after {};
    after.requestWord = 1;
    // The request word is preset to 1, so a read that left it alone would not pass as 0.
    ASSERT_TRUE (reader->tryGetRequest (node.slot, after));
    EXPECT_EQ (after.requestWord, 0u) << "a new claim starts with an empty request";
}

// With all 16 entries held by other requesters stamped 300 s ago, no entry may be taken. Moving
// entry 4 to 301 s makes it the one taken; it is emptied and stamped, while its neighbours are
// untouched.
TEST_F (RequestEntryTest, TakesOverOnlyEntriesStaleForMoreThan300Seconds)
{
    for (uint32_t j = 0; j < 16; ++j)
    {
        slot().requests[j].requester = 0x1000 + j;
        slot().requests[j].stamp = seconds.now - 300;
        slot().requests[j].data.requestWord = 0xdead;
    }

    int nodeId = 500;
    EXPECT_EQ (reader->claimRequestEntry (nodeId), -1) << "300 s old is still live";

    slot().requests[4].stamp = seconds.now - 301;
    EXPECT_EQ (reader->claimRequestEntry (nodeId), node.slot);
    EXPECT_EQ (reader->getEntryIndex (node.slot), 4);
    EXPECT_EQ (slot().requests[4].requester, hubId);
    EXPECT_EQ (slot().requests[4].stamp, seconds.now.load());
    EXPECT_EQ (slot().requests[4].data.requestWord, 0u) << "taken over entries start empty";
    EXPECT_EQ (slot().requests[3].requester, 0x1003u);
}

// Two readers on one segment, with different hub ids, claim the same node at once over 200 rounds.
// In each round every entry is 1000 s stale. Both must land on the node's slot but in different
// entries, each entry naming its own hub.
TEST_F (RequestEntryTest, TwoHubsNeverTakeOverTheSameEntry)
{
    juce::QvSharedMemoryReader other (seconds.clock());
    other.setSegmentName (name.str());
    {
        std::unique_lock lock (other.getSegmentLock());
        ASSERT_TRUE (other.openSegment (true));
    }
    other.setHubInstanceId (0xdef);

    for (int round = 0; round < 200; ++round)
    {
        for (uint32_t j = 0; j < 16; ++j)
        {
            slot().requests[j].requester = 0x1000 + j;
            slot().requests[j].stamp = seconds.now - 1000;
        }

        std::atomic<int> ready { 0 };
        int slotA = -2, slotB = -2;
        auto claim = [&] (juce::QvSharedMemoryReader& r, int& result)
        {
            // A spin barrier: neither thread claims until both have arrived, so the claims
            // overlap.
            ready++;
            while (ready.load() < 2)
            {
            }
            int id = 500;
            result = r.claimRequestEntry (id);
        };
        std::thread a ([&] { claim (*reader, slotA); });
        std::thread b ([&] { claim (other, slotB); });
        a.join();
        b.join();

        ASSERT_EQ (slotA, node.slot);
        ASSERT_EQ (slotB, node.slot);
        ASSERT_NE (reader->getEntryIndex (node.slot), other.getEntryIndex (node.slot)) << "round " << round;
        ASSERT_EQ (slot().requests[reader->getEntryIndex (node.slot)].requester, hubId);
        ASSERT_EQ (slot().requests[other.getEntryIndex (node.slot)].requester, 0xdefu);

        // both forget, so the next round claims afresh
        reader->releaseNodeRequest (500);
        other.releaseNodeRequest (500);
    }
}

// Releasing an entry this hub owns clears requester, stamp and request word, and leaves the
// sequence even. If another requester id sits in the entry, release leaves it and its data alone.
TEST_F (RequestEntryTest, ReleaseFreesOnlyAnEntryThisHubStillOwns)
{
    int nodeId = 500;
    ASSERT_EQ (reader->claimRequestEntry (nodeId), node.slot);
    ShmSlotOps::writeRequestData (slot().requests[0], Shm_RequestData { hubId, 0x00100010, { 1 }, 0 });

    reader->releaseNodeRequest (500);
    EXPECT_FALSE (reader->hasBinding (node.slot));
    EXPECT_EQ (slot().requests[0].requester, 0u);
    EXPECT_EQ (slot().requests[0].stamp, 0u);
    EXPECT_EQ (slot().requests[0].data.requestWord, 0u);
    // One complete write leaves the sequence even and two higher, as the serving test's count of 2
    // shows.
    EXPECT_EQ (slot().requests[0].sequence % 2, 0u);

    ASSERT_EQ (reader->claimRequestEntry (nodeId), node.slot);
    slot().requests[0].requester = 0x777; // another hub took it over meanwhile
    slot().requests[0].data.requestWord = 0x777;
    reader->releaseNodeRequest (500);
    EXPECT_EQ (slot().requests[0].requester, 0x777u);
    EXPECT_EQ (slot().requests[0].data.requestWord, 0x777u);
}

// Serving refreshes the entry's stamp even when there is no request word and no result, without
// writing the entry again. Once a request is set and the node has written a result for bit 2,
// serving returns newRecord with the node's payload.
TEST_F (RequestEntryTest, ServingKeepsTheEntryAliveAndReadsOnlyTheBoundNode)
{
    int nodeId = 500;
    ASSERT_EQ (reader->claimRequestEntry (nodeId), node.slot);
    using Serve = juce::QvSharedMemoryReader::ServeResult;
    Shm_ResultData record {};

    // request word 0 and no result yet: only the stamp moves
    seconds.now += 7;
    EXPECT_EQ (reader->serveBinding (node.slot, 2, record), Serve::noRecord);
    EXPECT_EQ (slot().requests[0].stamp, seconds.now.load());
    EXPECT_EQ (slot().requests[0].sequence, 2u) << "only the claim's zeroing wrote the entry";

    juce::QvSharedMemoryReader::Request request {};
    request.requesterId = hubId;
    request.requestWord = 0x00060002;
    request.config[0] = 3;
    reader->setRequest (node.slot, request);

    Shm_ResultData result {};
    result.payload[8] = 0x55;
    node.write (2, result, 0x6);

    seconds.now += 1;
    EXPECT_EQ (reader->serveBinding (node.slot, 2, record), Serve::newRecord);
    EXPECT_EQ (record.payload[8], 0x55);
    // The node sees 0x6, the upper half of the request word 0x00060002.
    EXPECT_EQ (node.wantedMask (seconds.now), 0x6u);
    EXPECT_EQ (slot().requests[0].data.config[0], 3);
    EXPECT_EQ (slot().requests[0].stamp, seconds.now.load());
}

// If the slot's nodeId no longer matches the claimed node, serving gives noRecord and leaves the
// caller's record untouched.
TEST_F (RequestEntryTest, ServingStopsWhenAnotherNodeHoldsTheSlot)
{
    int nodeId = 500;
    ASSERT_EQ (reader->claimRequestEntry (nodeId), node.slot);
    node.write (2, Shm_ResultData {});

    slot().nodeId = 999; // the node left; another took the slot
    Shm_ResultData record {};
    record.payload[0] = 1;
    EXPECT_EQ (reader->serveBinding (node.slot, 2, record),
               juce::QvSharedMemoryReader::ServeResult::noRecord);
    EXPECT_EQ (record.payload[0], 1);
}

// If the node has zeroed the entry's requester, serving writes this hub's id and its request back.
// If the entry names another requester, serving leaves it and its request as they are.
TEST_F (RequestEntryTest, ServingRetakesAnEntryTheNodeZeroedButNotAnotherHubs)
{
    int nodeId = 500;
    ASSERT_EQ (reader->claimRequestEntry (nodeId), node.slot);
    juce::QvSharedMemoryReader::Request request {};
    request.requesterId = hubId;
    request.requestWord = 0x00020002;
    reader->setRequest (node.slot, request);
    Shm_ResultData record {};

    slot().requests[0].requester = 0; // the node cleared its entries
    reader->serveBinding (node.slot, 2, record);
    EXPECT_EQ (slot().requests[0].requester, hubId);
    EXPECT_EQ (slot().requests[0].data.requestWord, 0x00020002u);

    ShmSlotOps::writeRequestData (slot().requests[0], Shm_RequestData { 0x777, 0x00100010, {}, 0 });
    slot().requests[0].requester = 0x777;
    reader->serveBinding (node.slot, 2, record);
    EXPECT_EQ (slot().requests[0].requester, 0x777u);
    EXPECT_EQ (slot().requests[0].data.requestWord, 0x00100010u) << "another hub's request stays intact";
}

// Slot indices outside 0 to 63 fail every call and change nothing; setSlotColour must simply
// return. Bit 0, and 6, which is two bits, are refused for an otherwise valid slot. The output
// record keeps its 9.
TEST_F (RequestEntryTest, OutOfRangeSlotsAndEmptyBitsFailWithoutTouchingTheSegment)
{
    Shm_ResultData out {};
    out.payload[0] = 9;
    for (const int s : { -1, -7, 64, 1000 })
    {
        EXPECT_FALSE (reader->readResult (s, 2, out));
        EXPECT_EQ (reader->serveBinding (s, 2, out), juce::QvSharedMemoryReader::ServeResult::noRecord);
        EXPECT_EQ (reader->getSlotLabel (s), "");
        reader->setSlotColour (s, 1);
    }
    EXPECT_FALSE (reader->readResult (node.slot, 0, out));
    EXPECT_FALSE (reader->readResult (node.slot, 6, out)) << "not a single meter-type bit";
    EXPECT_EQ (out.payload[0], 9);
}

// Uses the real segment name, is skipped when a segment by that name already exists, and checks
// owner-only permissions and a valid layout. Resetting the segment removes it again.
TEST (QvSharedMemoryReaderRealName, CreatesTheProductSegmentOwnerOnly)
{
    EXPECT_STREQ (ShmFormat::segmentName, "/com.quorvane.dialrack.hub");

    // never disturb a hub that runs on this machine
    if (segmentExists (ShmFormat::segmentName))
        GTEST_SKIP() << "a hub's segment exists";

    // No fake clock is passed here, unlike every other test.
    juce::QvSharedMemoryReader reader;
    reader.setSegmentName (ShmFormat::segmentName);
    std::unique_lock lock (reader.getSegmentLock());
    ASSERT_TRUE (reader.openSegment (true));

    {
        RawMapping raw (ShmFormat::segmentName);
        ASSERT_TRUE (raw);
        struct stat info
        {
        };
        fstat (raw.descriptor(), &info);
        EXPECT_EQ (info.st_mode & 0777, 0600u);
        EXPECT_TRUE (ShmSlotOps::isValidLayout (raw->header));
    }

    // The reset runs with the segment lock still held from above, and it removes the segment by
    // name.
    reader.resetSegment();
    EXPECT_FALSE (segmentExists (ShmFormat::segmentName));
}
