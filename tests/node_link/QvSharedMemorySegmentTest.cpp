/*
 * Checks the segment accessor's attach and detach rules and the writer handle's slot claiming, on
 * segments built by the fixture's hub or by hand. Attach refuses missing, short, unready or
 * other-version segments, and refuses names outside the prefix, without removing anything; each
 * attach adds to the header's attachCount. The last detacher marks the segment closed and unlinks
 * the name only if it still names that same segment. The handle tests cover claiming a free slot
 * with every field reset, taking back a slot under its own or alternate identifier unchanged,
 * losing a slot cleared or taken by another node, and the static helpers on slots out of range.
 */
#include "NodeLinkTestSupport.h"

#include "node/link/QvSharedMemoryWriter.h"

using namespace shmtest;
using nodetest::LinkTest;

namespace
{
using Segment = juce::QvSharedMemorySegment;

/** A segment made by hand, as a hub of some other state or version leaves it. */
struct HandMadeSegment
{
    // Defaults describe a full-size, ready segment of the current layout; cases change single
    // fields.
    off_t size = ShmFormat::totalSize;
    uint32_t initState = ShmFormat::initStateReady;
    uint32_t version = ShmFormat::layoutVersion;
};

void makeSegment (const char* name, const HandMadeSegment& shape)
{
    // Creates the named object at shape.size; if the mapping fails, nothing is written.
    RawMapping raw (name, true, shape.size);
    if (! raw)
        return;
    // Readies the header first, then overwrites init state and version with the shape's values.
    makeReady (*raw, 100);
    shmStore (raw->header.initState, shape.initState);
    shmStore (raw->header.version, shape.version);
}

uint32_t attachCountOf (const char* name)
{
    RawMapping raw (name);
    // 0xffffffff is returned when the name cannot be mapped, a value no test expects as a count.
    return raw ? shmLoad (raw->header.attachCount) : 0xffffffffu;
}
} // namespace

TEST_F (LinkTest, AttachRefusesWhatIsNotAReadySegmentOfThisVersion)
{
    // nameStays says whether the object should still exist under the name after the refused
    // attach.
    struct Case
    {
        const char* what;
        bool create;
        HandMadeSegment shape;
        bool nameStays;
    };

    const Case cases[] = {
        { "no segment", false, {}, false },
        { "one byte short", true, { ShmFormat::totalSize - 1 }, true },
        { "hub still initialising", true, { ShmFormat::totalSize, ShmFormat::initStateInitialising }, true },
        { "new, not initialised", true, { ShmFormat::totalSize, ShmFormat::initStateNew }, true },
        // another build's hub may still beat in it: only a hub removes a segment
        { "layout version 7", true, { ShmFormat::totalSize, ShmFormat::initStateReady, 7 }, true },
    };

    // Each case starts from an empty name, so cases do not see each other's objects.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        shm_unlink (name.c_str());
        if (c.create)
            makeSegment (name.c_str(), c.shape);

        // A fresh accessor per case: its attach must fail and leave no pointer behind.
        Segment segment;
        EXPECT_FALSE (segment.attach());
        EXPECT_FALSE (segment.isAttached());
        EXPECT_EQ (segment.getSegment(), nullptr);
        EXPECT_EQ (segmentExists (name.c_str()), c.nameStays);

        // The count is checked only on full-size segments, where the attempt had something to
        // count in.
        if (c.nameStays && c.shape.size == ShmFormat::totalSize)
        {
            EXPECT_EQ (attachCountOf (name.c_str()), 0u)
                << "the count returns to its value before the attempt";
        }
    }
}

TEST_F (LinkTest, AttachRefusesANameOutsideTheProductsPrefix)
{
    // Uses the process id so the name stays distinct across test processes.
    const auto outside = juce::String ("/other.") + juce::String (getpid());
    makeSegment (outside.toRawUTF8(), {});

    // Points the accessor at that name; it refuses it without even reporting that it exists.
    Segment::setSegmentNameOverride (outside);
    Segment segment;
    EXPECT_FALSE (segment.attach());
    EXPECT_FALSE (segment.nameExists());
    shm_unlink (outside.toRawUTF8());
}

TEST_F (LinkTest, AttachToTheHubsSegmentCountsItselfAndTheLastDetacherClosesIt)
{
    // Two more attachers raise the count by two; when they are destroyed the hub's count remains,
    // so closed stays 0 and the name stays.
    ASSERT_TRUE (openHub());
    const auto hubCount = shmLoad (segment().header.attachCount);

    {
        Segment first, second;
        ASSERT_TRUE (first.attach());
        ASSERT_TRUE (second.attach());
        EXPECT_EQ (shmLoad (segment().header.attachCount), hubCount + 2);
    }
    EXPECT_EQ (shmLoad (segment().header.attachCount), hubCount);
    EXPECT_EQ (shmLoad (segment().header.closed), 0u) << "the hub is still attached";
    EXPECT_TRUE (segmentExists (name.c_str()));
}

TEST_F (LinkTest, TheOnlyAttacherMarksTheSegmentClosedAndRemovesItsName)
{
    // With no hub, the accessor is the only attacher; the watcher maps the header without
    // attaching.
    makeSegment (name.c_str(), {});
    // Still mapped after the accessor goes, so closed, attachCount and the removed name can be
    // read.
    RawMapping watcher (name.c_str());

    {
        Segment segment;
        ASSERT_TRUE (segment.attach());
        EXPECT_EQ (shmLoad (watcher->header.attachCount), 1u);
    }

    EXPECT_EQ (shmLoad (watcher->header.closed), 1u);
    EXPECT_EQ (shmLoad (watcher->header.attachCount), 0u);
    EXPECT_FALSE (segmentExists (name.c_str()));
}

TEST_F (LinkTest, ANameThatNowNamesAnotherSegmentIsNotRemoved)
{
    makeSegment (name.c_str(), {});
    RawMapping oldOne (name.c_str());

    // Held by pointer so it can be destroyed at a chosen point.
    auto segment = std::make_unique<Segment>();
    ASSERT_TRUE (segment->attach());

    // a hub replaced the segment under the same name while the node still maps the old one
    shm_unlink (name.c_str());
    // A different object under the same name, told apart by its inode.
    makeSegment (name.c_str(), {});
    const auto newInode = inodeOf (name.c_str());

    // Closing marks the old segment closed but leaves the new one under the name.
    segment.reset(); // the last attacher of the old one
    EXPECT_EQ (shmLoad (oldOne->header.closed), 1u);
    EXPECT_TRUE (segmentExists (name.c_str()));
    EXPECT_EQ (inodeOf (name.c_str()), newInode);

    // and a refused version keeps its name: a node never removes what it cannot judge
    RawMapping current (name.c_str());
    // Version 7 is not this layout, so the next attach is refused and the inode stays.
    shmStore (current->header.version, 7u);
    Segment refused;
    EXPECT_FALSE (refused.attach());
    EXPECT_EQ (inodeOf (name.c_str()), newInode);
}

TEST_F (LinkTest, ReleaseLeavesTheNameAndAttachesAgainLater)
{
    ASSERT_TRUE (openHub());
    const auto hubCount = shmLoad (segment().header.attachCount);

    Segment segment;
    ASSERT_TRUE (segment.attach());
    segment.release();
    EXPECT_FALSE (segment.isAttached());
    EXPECT_EQ (shmLoad (this->segment().header.attachCount), hubCount);
    EXPECT_TRUE (segment.nameExists());

    EXPECT_TRUE (segment.attach());
    EXPECT_EQ (shmLoad (this->segment().header.attachCount), hubCount + 1);
}

//==============================================================================
namespace
{
using Handle = juce::QvSharedMemoryWriter;

// attach's result is ignored; tests calling this open a hub first, so it attaches.
std::unique_ptr<Segment> attached()
{
    auto segment = std::make_unique<Segment>();
    segment->attach();
    return segment;
}

/** Every byte of a slot the node may write, filled with garbage a former node could have left. */
void soil (Shm_NodeSlot& slot)
{
    // inUse is then cleared so the soiled slot counts as free and claiming has to reset each field
    // itself.
    std::memset (&slot, 0x5a, sizeof (slot));
    shmStore (slot.inUse, (uint8_t) 0);
}
} // namespace

// The claim skips slot 0, taken by another node, and takes slot 1, clearing every request entry
// and result block and stamping the heartbeat from the clock.
TEST_F (LinkTest, AClaimTakesTheFirstFreeSlotAndInitialisesIt)
{
    ASSERT_TRUE (openHub());
    FakeNode other { &segment() };
    ASSERT_EQ (other.claim (7, 0, 1), 0);
    soil (slot (1));

    // The clock value becomes the new slot's heartbeat.
    seconds.now = 4242;
    Handle handle (attached(), 0x1234, 0x99, seconds.clock());
    ASSERT_EQ (handle.findOrClaimSlot(), 1);
    EXPECT_EQ (handle.getClaimedSlot(), 1);

    const auto& s = slot (1);
    EXPECT_EQ (s.nodeId, 0x1234u);
    EXPECT_EQ (s.alternateId, 0x99u);
    EXPECT_EQ (s.heartbeat, 4242u);
    EXPECT_EQ (s.colour, ShmFormat::defaultColour);
    EXPECT_EQ (s.stereo, 0);
    EXPECT_EQ (s.label[0], 0);
    // Every request entry and result block of the soiled slot comes back zeroed.
    for (const auto& e : s.requests)
    {
        EXPECT_EQ (e.requester, 0u);
        EXPECT_EQ (e.stamp, 0u);
        EXPECT_EQ (e.sequence, 0u);
        EXPECT_EQ (e.data.requestWord, 0u);
    }
    for (const auto& b : s.results)
    {
        EXPECT_EQ (b.sequence, 0u);
        EXPECT_EQ (b.tag, 0u);
        EXPECT_EQ (b.payload[0], 0);
        EXPECT_EQ (b.payload[127], 0);
    }
    // The owned slot pointer points into the segment's own slot array.
    EXPECT_EQ (handle.getOwnedSlot(), &handle.getSegment()->slots[1]);
}

// A slot whose node identifier or alternate identifier matches the handle's is taken back with
// every byte unchanged.
TEST_F (LinkTest, ASlotUnderTheNodesIdentifiersIsTakenBackAsItIs)
{
    ASSERT_TRUE (openHub());
    FakeNode byOwn { &segment() }, bySecond { &segment() };
    ASSERT_EQ (byOwn.claim (0x1234, 0, 5, "own"), 0);
    ASSERT_EQ (bySecond.claim (0x7777, 0x4321, 5, "second"), 1);

    const Shm_NodeSlot before0 = slot (0), before1 = slot (1);

    Handle own (attached(), 0x1234, 0, seconds.clock());
    EXPECT_EQ (own.findOrClaimSlot(), 0);
    // The handle's own identifier matches neither slot; its alternate 0x4321 matches slot 1's.
    Handle second (attached(), 0x5555, 0x4321, seconds.clock());
    EXPECT_EQ (second.findOrClaimSlot(), 1);

    // Byte comparison against copies taken before the claims.
    EXPECT_EQ (std::memcmp (&before0, &slot (0), sizeof (Shm_NodeSlot)), 0);
    EXPECT_EQ (std::memcmp (&before1, &slot (1), sizeof (Shm_NodeSlot)), 0);
    // Dropping both so their destructors have nothing left to clear.
    own.dropSlot();
    second.dropSlot();
}

TEST_F (LinkTest, WithEverySlotTakenNothingIsClaimed)
{
    ASSERT_TRUE (openHub());
    FakeNode node { &segment() };
    // Fills every slot with a distinct identifier from 100 up.
    for (int i = 0; i < ShmFormat::slotCount; ++i)
        ASSERT_TRUE (node.claimAt (i, (uint32_t) (100 + i), 0, 1));

    Handle handle (attached(), 0x1234, 0, seconds.clock());
    // -1 and a null owned slot mean no claim, and no other node's slot is overwritten.
    EXPECT_EQ (handle.findOrClaimSlot(), -1);
    EXPECT_EQ (handle.getOwnedSlot(), nullptr);
    for (int i = 0; i < ShmFormat::slotCount; ++i)
        EXPECT_EQ (slot (i).nodeId, (uint32_t) (100 + i));
}

TEST_F (LinkTest, ASlotClearedOrTakenOverIsNoLongerOwned)
{
    ASSERT_TRUE (openHub());
    Handle handle (attached(), 0x1234, 0, seconds.clock());
    ASSERT_EQ (handle.findOrClaimSlot(), 0);

    ShmSlotOps::clearStaleSlot (slot (0)); // the hub's clearing of a silent node
    // Ownership is checked against the slot's current contents, so a cleared slot is no longer the
    // handle's.
    EXPECT_EQ (handle.getOwnedSlot(), nullptr);

    FakeNode newcomer { &segment() };
    ASSERT_EQ (newcomer.claim (0x9999, 0, 1, "newcomer"), 0);
    // A newcomer in the same slot index does not make it the handle's again.
    EXPECT_EQ (handle.getOwnedSlot(), nullptr);

    // leaving a slot that is someone else's now leaves it alone
    handle.leaveSlot();
    // leaveSlot leaves the newcomer's identifier and in-use flag untouched.
    EXPECT_EQ (slot (0).nodeId, 0x9999u);
    EXPECT_TRUE (ShmSlotOps::isInUse (slot (0)));
}

// The destructor empties the slot's identifier, label and requests but leaves the heartbeat at
// 777.
TEST_F (LinkTest, DestroyingTheHandleClearsItsSlotButKeepsTheHeartbeat)
{
    ASSERT_TRUE (openHub());
    seconds.now = 777;
    {
        Handle handle (attached(), 0x1234, 0, seconds.clock());
        ASSERT_EQ (handle.findOrClaimSlot(), 0);
        // A request and label in the slot, so the test can see the destructor clear them.
        writeRequest (0, 3, 0x00100010, 777);
        ShmSlotOps::writeLabel (slot (0), "Kick");
    }

    EXPECT_FALSE (ShmSlotOps::isInUse (slot (0)));
    EXPECT_EQ (slot (0).nodeId, 0u);
    EXPECT_EQ (slot (0).label[0], 0);
    EXPECT_EQ (slot (0).requests[3].requester, 0u);
    EXPECT_EQ (slot (0).requests[3].data.requestWord, 0u);
    // The heartbeat keeps its last value after the rest of the slot is cleared.
    EXPECT_EQ (slot (0).heartbeat, 777u);
}

TEST_F (LinkTest, RequestWordsAndClearingIgnoreSlotsOutsideTheSegment)
{
    ASSERT_TRUE (openHub());
    FakeNode node { &segment() };
    ASSERT_EQ (node.claim (5, 0, 1), 0);
    writeRequest (0, 0, 0x00020002, 1, {}, 0xaa);
    writeRequest (0, 15, 0x00040004, 1, {}, 0xbb);

    // One word per request entry, in entry order, each the entry's requester.
    const auto words = Handle::readRequestWords (&segment(), 0);
    ASSERT_EQ (words.size(), 16u);
    EXPECT_EQ (words[0], 0xaau);
    EXPECT_EQ (words[15], 0xbbu);

    // -1, 64 and 1000 all count as outside the segment: empty words, and clearSlot does nothing.
    for (const int bad : { -1, 64, 1000 })
    {
        EXPECT_TRUE (Handle::readRequestWords (&segment(), bad).empty());
        Handle::clearSlot (&segment(), bad);
    }
    // A null segment gets the same treatment as a bad index.
    EXPECT_TRUE (Handle::readRequestWords (nullptr, 0).empty());
    Handle::clearSlot (nullptr, 0);
    // Slot 0 stays in use, so none of the calls above cleared it.
    EXPECT_TRUE (ShmSlotOps::isInUse (slot (0)));
}

TEST_F (LinkTest, GeneratedIdentifiersAreNeverZeroTheExcludedOneOrTaken)
{
    ASSERT_TRUE (openHub());
    auto segment = attached();

    for (int i = 0; i < 2000; ++i)
    {
        // The product wraps in 32 bits, giving 2000 scattered excluded values, the first of them
        // zero.
        const auto excluded = (uint32_t) i * 2654435761u;
        // Each generated identifier must differ from zero, from the excluded value and from every
        // identifier already in a slot.
        const auto id = Handle::generateNodeId (*segment, excluded);
        ASSERT_NE (id, 0u);
        ASSERT_NE (id, excluded);
        ASSERT_FALSE (ShmSlotOps::isNodeIdTaken (this->segment(), id));
    }

    // An unattached segment has no slots to avoid, yet the identifier is still non-zero.
    const Segment unattached;
    EXPECT_NE (Handle::generateNodeId (unattached, 1), 0u);
}
