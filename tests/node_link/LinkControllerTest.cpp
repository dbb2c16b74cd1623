/*
 * Checks how the node's link controller, driven only through timerCallback ticks, connects to a
 * hub's shared segment, turns live request entries into the node's measure flags, configures its
 * writers and resolves its label. Each test builds a NodeParams that records every parameter set
 * and a DrakNode_ShmWriter over it, reading time from the fixture's seconds clock. Hub state is
 * changed directly in the segment between ticks to show what the controller does at the next one.
 * The later tests cover leaving a closed or damaged segment, reclaiming a lost slot, clearing
 * stale twins on a forced connect, and state loads racing with track-name updates.
 */
#include "NodeLinkTestSupport.h"

#include "QvMessagePump.h"
#include "node/link/DrakNode_ShmWriter.h"
#include "node/processor/DrakNodePluginInstance.h"

#include <thread>

using namespace shmtest;
using nodetest::LinkTest;
using nodetest::NodeParams;
namespace Id = DrakNodeParamId;

namespace
{
// Fixture pairing a recording parameter set with one controller; tests that need a fresh
// controller reassign link.
struct ControllerTest : LinkTest
{
    NodeParams node;
    // Declared after node, so node.params exists when the controller is built from it.
    std::unique_ptr<DrakNode_ShmWriter> link =
        std::make_unique<DrakNode_ShmWriter> (node.params, seconds.clock());

    void tick (int times = 1)
    {
        // Each timer callback is one controller step: retrying the connection, claiming, reading
        // requests or rewriting the label.
        for (int i = 0; i < times; ++i)
            link->timerCallback();
    }

    /** Hub up, node connected and holding a slot. */
    int connectedSlot()
    {
        // connect (false) is an ordinary, unforced connect; pending messages are pumped because
        // some of its work is posted to the message thread.
        EXPECT_TRUE (openHub());
        link->connect (false);
        qvtest::pumpPending();
        // Returns -1 when the connect produced no handle, so callers can assert on one integer.
        return link->getSlotHandle() != nullptr ? link->getSlotHandle()->getClaimedSlot() : -1;
    }

    // Reads the parameter back as an int, the form every flag comparison below uses.
    int measureFlags() const { return (int) node.get (Id::measureTypeFlags); }
};
} // namespace

// Ticks with no hub neither fail nor touch the flags; once a hub exists, a single tick both
// attaches and claims slot 0.
TEST_F (ControllerTest, WithoutAHubEveryTickTriesAgainAndLeavesTheMeasureFlagsAlone)
{
    tick (3);
    EXPECT_EQ (link->getSlotHandle(), nullptr);
    // setsOf lists every value written to a parameter, so empty means no write at all, not just an
    // unchanged value.
    EXPECT_TRUE (node.setsOf (Id::measureTypeFlags).empty());

    ASSERT_TRUE (openHub());
    tick(); // connects and claims
    ASSERT_NE (link->getSlotHandle(), nullptr);
    EXPECT_EQ (link->getSlotHandle()->getClaimedSlot(), 0);
    EXPECT_NE (link->getCurrentNodeId(), 0u);
    EXPECT_EQ (slot (0).nodeId, link->getCurrentNodeId());
}

// The flags are the OR of the upper sixteen bits of every live request, shifted into the
// parameter.
TEST_F (ControllerTest, LiveRequestsBecomeTheMeasureFlags)
{
    const auto s = connectedSlot();
    ASSERT_EQ (s, 0);

    tick();
    // With no live entry the flags fall back to the 0x10000 bit.
    EXPECT_EQ (measureFlags(), 0x10000) << "a slot with no live entry";

    writeRequest (s, 0, 0x00120002, seconds.now);
    // 0x0012 | 0x0004 gives 0x0016, so the expected flags are 0x00160000.
    writeRequest (s, 5, 0x00040004, seconds.now);
    tick();
    EXPECT_EQ (measureFlags(), 0x00160000);

    // kinds that no writer serves still count with their mask
    for (const juce::uint32 kind : { 3u, 8u, 2048u })
    {
        // Entry 9 adds mask 0x0800 to the earlier 0x0016, giving 0x0816, whatever its kind.
        writeRequest (s, 9, (0x0800u << 16) | kind, seconds.now);
        tick();
        EXPECT_EQ (measureFlags(), 0x08160000) << "kind " << kind;
    }

    // a hub's "no slot" bit in a request is not taken: it would stop every meter the node runs
    writeRequest (s, 10, 0x00010002, seconds.now);
    // Entry 10 carries only the 0x0001 mask bit, so the flags stay as they were.
    tick();
    EXPECT_EQ (measureFlags(), 0x08160000);

    // Each tick also stamps the slot's heartbeat with the node's current clock.
    EXPECT_EQ (slot (s).heartbeat, seconds.now.load());
}

// Live requests outrank a flag value written between ticks: the next tick overwrites it.
TEST_F (ControllerTest, ASetLoadedWithAStateGivesWayToTheLiveRequestsAtTheNextTick)
{
    const auto s = connectedSlot();
    writeRequest (s, 0, 0x00020002, seconds.now);
    tick();
    ASSERT_EQ (measureFlags(), 0x00020000);

    // a host state brings the set saved with it, after the tick that set the live one
    for (const int saved : { 0x10000, 0x00120000, 0 })
    {
        // Written the way a state load writes it, without automation.
        node.params.setNonAutomatableValue (nullptr, Id::measureTypeFlags, saved);
        tick();
        EXPECT_EQ (measureFlags(), 0x00020000) << "saved " << saved;
    }
}

// An entry counts while now minus its stamp is at most 300; a stamp ahead of the clock still
// counts.
TEST_F (ControllerTest, AnEntryLivesThreeHundredSecondsPastItsStamp)
{
    const auto s = connectedSlot();
    const juce::uint32 now = seconds.now;

    struct Case
    {
        const char* what;
        juce::uint32 stamp;
        int flags;
    };

    // Every case rewrites entry 2, so each tick judges only that one stamp.
    const Case cases[] = {
        { "stamped now", now, 0x00020000 },
        { "300 s old", now - 300, 0x00020000 },
        { "301 s old", now - 301, 0x10000 },
        { "ahead of the node's clock", now + 50, 0x00020000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // With 301 s the only entry has expired and the flags drop to the 0x10000 fallback.
        writeRequest (s, 2, 0x00020002, c.stamp);
        tick();
        EXPECT_EQ (measureFlags(), c.flags);
    }
}

// A request whose mask includes its own kind is applied to the writer for that kind and to the
// node's parameters for it.
TEST_F (ControllerTest, RequestsConfigureTheirWriterAndTheNodesParameters)
{
    const auto s = connectedSlot();
    auto* writers = link->getWriters();
    ASSERT_NE (writers, nullptr);

    // one correlation request naming all three resolutions configures all three writers
    std::array<juce::uint8, 48> correlation {};
    // Mask 0x01c0 is 0x0040 | 0x0080 | 0x0100, one bit per correlation writer; each writer's tag
    // then repeats its own bit in both halves.
    writeRequest (s, 0, 0x01c00080, seconds.now, correlation);
    node.sets.clear();
    tick();
    // One corrShowPhase write per configured correlation writer, three in all.
    EXPECT_EQ (node.setsOf (Id::corrShowPhase).size(), 3u);
    EXPECT_EQ (writers->correlation30.getTag(), 0x00400040u);
    EXPECT_EQ (writers->correlation10.getTag(), 0x00800080u);
    EXPECT_EQ (writers->correlation3.getTag(), 0x01000100u);

    // two K-meter requests in one tick: applied in entry order, the later one wins
    std::array<juce::uint8, 48> first {}, second {};
    first[0] = 1;
    second[0] = 2;
    // The first payload byte becomes the kmeterMode value, 1 for entry 3 and 2 for entry 4.
    writeRequest (s, 3, 0x00020002, seconds.now, first);
    writeRequest (s, 4, 0x00060002, seconds.now, second);
    node.sets.clear();
    tick();
    // Both writes are recorded, in entry order, so the last write is what remains.
    const auto modes = node.setsOf (Id::kmeterMode);
    ASSERT_EQ (modes.size(), 2u);
    EXPECT_EQ ((int) modes[0], 1);
    EXPECT_EQ ((int) modes[1], 2);
    // The later request's whole word becomes the K-meter writer's tag.
    EXPECT_EQ (writers->kMeter.getTag(), 0x00060002u);

    // a request whose mask lacks its own kind configures nothing
    std::array<juce::uint8, 48> loud {};
    loud[40] = 0;
    // Kind 0x0010 with mask 0x0002: the mask lacks the kind's bit, so the request is skipped.
    writeRequest (s, 6, 0x00020010, seconds.now, loud);
    node.sets.clear();
    tick();
    EXPECT_TRUE (node.setsOf (Id::lufsTarget).empty());
    // The loudness writer's tag stays 0x00100010, untouched by the skipped request.
    EXPECT_EQ (writers->loudness.getTag(), 0x00100010u);
}

// Labels that repeat another slot's label get a numeric suffix, and the slot gets the resolved
// text.
TEST_F (ControllerTest, LabelsAreNumberedAgainstTheOtherSlots)
{
    ASSERT_TRUE (openHub());
    FakeNode kick { &segment() }, kick10 { &segment() };
    // The other node takes slot 0 with label "Kick", leaving slot 1 for this controller.
    ASSERT_EQ (kick.claim (0x1, 0, seconds.now, "Kick"), 0);

    link->connect (false);
    // Slot 1 shows as "DNode 2": the default label numbers slots from one.
    EXPECT_EQ (link->getFinalLabel(), "DNode 2") << "no track name: the slot number";

    // Setting the label parameter resolves at once, with no tick, to "Kick-2" in the resolver, the
    // parameter and the slot.
    node.params.setNonAutomatableValue (nullptr, Id::instanceLabel, "Kick");
    EXPECT_EQ (link->getFinalLabel(), "Kick-2");
    EXPECT_EQ (node.get (Id::instanceLabel).toString(), "Kick-2");
    EXPECT_EQ (ShmSlotOps::readLabel (slot (1)), "Kick-2");

    ASSERT_EQ (kick10.claim (0x2, 0, seconds.now, "Kick 10"), 2);
    node.params.setNonAutomatableValue (nullptr, Id::instanceLabel, "Kick");
    // Once slot 2 holds "Kick 10", the same request resolves to "Kick-3".
    EXPECT_EQ (link->getFinalLabel(), "Kick-3");

    // a label of 31 bytes has no room for its number
    const juce::String longLabel = juce::String::repeatedString ("K", 31);
    ShmSlotOps::writeLabel (slot (0), longLabel);
    node.params.setNonAutomatableValue (nullptr, Id::instanceLabel, longLabel);
    // A 31-byte label is kept whole, with no suffix, even though slot 0 holds the same text.
    EXPECT_EQ (link->getFinalLabel(), longLabel);
}

TEST_F (ControllerTest, DefaultLabelsNameTheSlot)
{
    // A resolver with no segment and no track name gives just "DNode".
    DrakNode_LabelResolver unlinked;
    unlinked.setDefaultLabel();
    EXPECT_EQ (unlinked.getFinalLabel(), "DNode");

    ASSERT_TRUE (openHub());
    FakeNode others { &segment() };
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE (others.claimAt (i, (juce::uint32) (100 + i), 0, seconds.now, "other"));

    // Nine slots taken, so the controller lands in slot 9 and its default label is "DNode 10".
    link->connect (false);
    EXPECT_EQ (link->getSlotHandle()->getClaimedSlot(), 9);
    EXPECT_EQ (link->getFinalLabel(), "DNode 10");

    // Once a track name is set, the default label is that name and it is written to the slot.
    link->getLabelResolver().setTrackName ("Bass");
    link->getLabelResolver().setDefaultLabel();
    EXPECT_EQ (ShmSlotOps::readLabel (slot (9)), "Bass");
}

// For ownLabelTicks ticks the node rewrites its own label over the hub's; at the next tick it
// adopts the hub's label and colour into its parameters.
TEST_F (ControllerTest, TheNodeAssertsItsLabelForFourTicksThenAdoptsTheHubs)
{
    const auto s = connectedSlot();
    node.params.setNonAutomatableValue (nullptr, Id::instanceLabel, "Snare");
    qvtest::pumpPending();

    for (int t = 0; t < DrakNode_ShmWriter::ownLabelTicks; ++t)
    {
        // The hub's rename and colour are written again before every tick so each tick must
        // overwrite them.
        ShmSlotOps::writeLabel (slot (s), "Renamed");
        shmStore (slot (s).colour, 0xff112233u);
        tick();
        qvtest::pumpPending();
        EXPECT_EQ (ShmSlotOps::readLabel (slot (s)), "Snare") << "tick " << t;
    }

    ShmSlotOps::writeLabel (slot (s), "Renamed");
    shmStore (slot (s).colour, 0xff112233u);
    tick();
    qvtest::pumpPending();
    // After the last owned tick the hub's text becomes the final label and the instanceLabel
    // parameter.
    EXPECT_EQ (link->getFinalLabel(), "Renamed");
    EXPECT_EQ (node.get (Id::instanceLabel).toString(), "Renamed");
    EXPECT_EQ (link->getColour(), 0xff112233u);
    // The colour parameter is read as int and cast back to compare its full 32-bit value.
    EXPECT_EQ ((juce::uint32) (int) node.get (Id::instanceColour), 0xff112233u);
}

// After the hub closes the segment, the controller keeps its request words while detached and
// writes them back into the slot it next claims.
TEST_F (ControllerTest, AClosedSegmentIsLeftAndTheNextOneGetsTheSameIdentityAndRequests)
{
    const auto s = connectedSlot();
    const auto id = link->getCurrentNodeId();
    // The stereo flag is set before leaving, so it shows up in the new slot.
    node.params.setNonAutomatableValue (nullptr, Id::isNodeStereo, true);
    writeRequest (s, 0, 0x00020002, seconds.now, {}, 0x4b0b);
    writeRequest (s, 7, 0x00040004, seconds.now, {}, 0x4b0c);
    tick();

    resetHub(); // closed flag written, name removed, hub detached
    tick();
    EXPECT_FALSE (link->getSlotHandle()->getSegmentAccessor().isAttached());
    // One saved word per request entry, sixteen in all, holding each entry's requester.
    const auto& saved = link->getSavedRequestWords();
    ASSERT_EQ (saved.size(), 16u);
    EXPECT_EQ (saved[0], 0x4b0bu);
    EXPECT_EQ (saved[7], 0x4b0cu);

    // A tick with nothing under the name leaves the controller detached without error.
    tick(); // no segment under the name yet
    EXPECT_FALSE (link->getSlotHandle()->getSegmentAccessor().isAttached());

    ASSERT_TRUE (openHub());
    FakeNode squatter { &segment() };
    // The squatter takes slot 0, so reclaiming has to pick another slot.
    ASSERT_EQ (squatter.claim (0x77, 0, seconds.now), 0);

    // Attaching and claiming take separate ticks.
    tick(); // attaches
    tick(); // claims
    const auto again = link->getSlotHandle()->getClaimedSlot();
    // The slot changes but the node identifier, saved requesters and stereo flag carry over, and
    // the saved words are cleared once used.
    ASSERT_EQ (again, 1);
    EXPECT_EQ (slot (again).nodeId, id);
    EXPECT_EQ (slot (again).requests[0].requester, 0x4b0bu);
    EXPECT_EQ (slot (again).requests[7].requester, 0x4b0cu);
    EXPECT_EQ (slot (again).stereo, 1);
    EXPECT_TRUE (link->getSavedRequestWords().empty());
}

// Another process of the user damaged or replaced the segment without closing it: the node leaves
// it, never removes what is under the name, and follows to the segment a hub puts there next.
TEST_F (ControllerTest, ASegmentLostToAnotherProcessIsLeftAndTheNextOneUnderTheNameFollowed)
{
    // Three ways the segment can go bad while the node is attached, each run with a fresh
    // controller and hub.
    enum class Damage
    {
        replaced,
        shrunk,
        headerOverwritten
    };

    for (const auto damage : { Damage::replaced, Damage::shrunk, Damage::headerOverwritten })
    {
        SCOPED_TRACE ((int) damage);
        // connectedSlot also opens a hub for this round.
        const auto s = connectedSlot();
        const auto id = link->getCurrentNodeId();
        writeRequest (s, 0, 0x00020002, seconds.now, {}, 0x4b0b);
        tick();

        switch (damage)
        {
            case Damage::replaced:
            {
                // a hub made a new one under the name, the old one left as it was
                shm_unlink (name.c_str());
                // The hub's segment lock is held exclusively while it creates the new segment.
                std::unique_lock<std::shared_mutex> lock (hub.getSegmentLock());
                ASSERT_TRUE (hub.openSegment (true));
                break;
            }

            case Damage::shrunk:
            {
                // Shrinks the object to 64 bytes, too small to hold the segment.
                const auto fd = shm_open (name.c_str(), O_RDWR, 0);
                ASSERT_EQ (ftruncate (fd, 64), 0);
                close (fd);
                break;
            }

            case Damage::headerOverwritten:
                // Breaking the magic bytes makes the header unrecognisable without changing size.
                std::memset (segment().header.magic, 0x5a, sizeof (segment().header.magic));
                break;
        }

        // The inode under the name is taken before the tick so it can show the node unlinked
        // nothing.
        const auto underName = shmtest::inodeOf (name.c_str());
        tick(); // leaves
        EXPECT_FALSE (link->getSlotHandle()->getSegmentAccessor().isAttached());
        EXPECT_EQ (shmtest::inodeOf (name.c_str()), underName) << "the node removed nothing";

        // Only the replaced case already has a usable segment under the name; the other two need
        // the hub to build one.
        if (damage != Damage::replaced)
        {
            tick(); // what is there is no segment to attach to
            EXPECT_FALSE (link->getSlotHandle()->getSegmentAccessor().isAttached());

            // the hub replaces it
            std::unique_lock<std::shared_mutex> lock (hub.getSegmentLock());
            hub.abandonSegment();
            ASSERT_TRUE (hub.openSegment (true));
        }

        tick(); // attaches
        tick(); // claims
        const auto again = link->getSlotHandle()->getClaimedSlot();
        ASSERT_GE (again, 0);
        EXPECT_EQ (slot (again).nodeId, id);
        // After a shrink the slots' contents are gone, so only the identifier is expected back.
        if (damage != Damage::shrunk) // a shrunk object's slots are lost with it: the hub asks anew
        {
            EXPECT_EQ (slot (again).requests[0].requester, 0x4b0bu) << "the hub's request kept";
        }

        // Fresh controller and hub so the next damage case starts from an unattached state.
        link = std::make_unique<DrakNode_ShmWriter> (node.params, seconds.clock());
        resetHub();
    }
}

// A slot cleared by the hub and then claimed by another node is not written to; the controller
// claims a different slot under its old identifier.
TEST_F (ControllerTest, ASlotTheHubClearedIsDroppedAndClaimedAgain)
{
    const auto s = connectedSlot();
    const auto id = link->getCurrentNodeId();

    // Clears the slot as the hub does for a silent node.
    ShmSlotOps::clearStaleSlot (slot (s));
    FakeNode newcomer { &segment() };
    // The newcomer gets the same slot index the controller had.
    ASSERT_EQ (newcomer.claim (0x9999, 0, seconds.now, "newcomer"), s);

    ShmSlotOps::writeLabel (slot (s), "newcomer");
    // The tick must notice the slot is no longer its own before it writes a label or heartbeat.
    tick();
    EXPECT_EQ (slot (s).nodeId, 0x9999u);
    EXPECT_EQ (ShmSlotOps::readLabel (slot (s)), "newcomer") << "nothing written into the newcomer's slot";

    // The new slot differs from the lost one but holds the same node identifier.
    const auto now = link->getSlotHandle()->getClaimedSlot();
    EXPECT_NE (now, s);
    ASSERT_GE (now, 0);
    EXPECT_EQ (slot (now).nodeId, id);
}

// A forced connect with a saved identifier clears a slot under that identifier only if its
// heartbeat is at least 10 s old; otherwise the twin keeps it.
TEST_F (ControllerTest, ConnectClearsOnlyStaleSlotsOfTheSavedIdentity)
{
    ASSERT_TRUE (openHub());
    constexpr juce::uint32 savedId = 0x5a5a;

    struct Case
    {
        const char* what;
        juce::uint32 heartbeatAge;
        bool twinKeepsSlot;
    };

    // The 9 s and 10 s cases place the stale threshold between those ages.
    const Case cases[] = {
        { "a duplicated track, beating", 0, true },
        { "a node gone 9 s ago", 9, true },
        { "a node gone 10 s ago", 10, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh controller per case, so each starts without identifier or slot.
        link = std::make_unique<DrakNode_ShmWriter> (node.params, seconds.clock());

        FakeNode twin { &segment() };
        ASSERT_EQ (twin.claim (savedId, 0, seconds.now - c.heartbeatAge, "Vox"), 0);
        // A requester in the twin's entry 2 shows whether its requests stay or move.
        shmStore (slot (0).requests[2].requester, 0x4b0bu);

        // a first connect gives the node a current identifier; the state load then brings the saved one
        link->connect (false);
        // Mimics a state load after the first connect: the saved identifier and label come in,
        // then a forced connect.
        link->setPersistentNodeId (savedId);
        link->setStoredLabel ("Vox");
        link->connect (true);

        const auto mine = link->getSlotHandle()->getClaimedSlot();
        ASSERT_GE (mine, 0);
        // True only if slot 0 still belongs to a live twin with the saved identifier and this
        // controller holds some other slot.
        const auto twinSlot = mine != 0 && ShmSlotOps::isInUse (slot (0)) && slot (0).nodeId == savedId;
        EXPECT_EQ (twinSlot, c.twinKeepsSlot);

        // When the twin is kept, the controller gets a new identifier and publishes the saved one
        // as its slot's alternate.
        if (c.twinKeepsSlot)
        {
            EXPECT_NE (link->getCurrentNodeId(), savedId) << "the newcomer takes a new identifier";
            EXPECT_EQ (link->getSecondNodeId(), savedId);
            EXPECT_EQ (slot (mine).alternateId, savedId);
            EXPECT_EQ (slot (0).requests[2].requester, 0x4b0bu);
        }
        else
        {
            EXPECT_EQ (link->getCurrentNodeId(), savedId);
            EXPECT_EQ (slot (mine).requests[2].requester, 0x4b0bu) << "the stale slot's requests move along";
        }

        // Destroying the controller frees its slot; clearing every slot removes the twin before
        // the next case.
        link.reset();
        for (int i = 0; i < ShmFormat::slotCount; ++i)
            ShmSlotOps::clearStaleSlot (slot (i));
    }
}

// A forced connect rebuilds the writers with their first tags and keeps the claimed slot;
// disconnect drops the handle and frees the slot.
TEST_F (ControllerTest, AForcedConnectReplacesWritersAndHandle)
{
    const auto s = connectedSlot();
    link->getWriters()->kMeter.setTag (0x00060002);
    // Saving the current identifier lets the forced connect find the same slot again.
    link->setPersistentNodeId (link->getCurrentNodeId());
    link->connect (true);
    ASSERT_NE (link->getWriters(), nullptr);
    // 0x00020002 is the first tag of a new K-meter writer, replacing the 0x00060002 set just
    // before.
    EXPECT_EQ (link->getWriters()->kMeter.getTag(), 0x00020002u) << "new writers, with their first tags";
    EXPECT_EQ (link->getSlotHandle()->getClaimedSlot(), s);

    link->disconnect();
    EXPECT_EQ (link->getSlotHandle(), nullptr);
    EXPECT_FALSE (ShmSlotOps::isInUse (slot (s)));
}

// Concurrency check: a host thread keeps loading states, each forcing a reconnect, while the
// message thread feeds track names.
TEST_F (LinkTest, TrackNamesArriveWhileAHostThreadLoadsStatesThatReconnect)
{
    ASSERT_TRUE (openHub());
    DrakNodePluginInstance node;

    // every load forces a new connection: new handle, new writers, the label resolved again
    juce::MemoryBlock state;
    // A round trip through the plugin's own state, so every later load carries the same content.
    node.getStateInformation (state);
    node.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_NE (node.getShmWriter().getSlotHandle(), nullptr);

    // stop ends the loop, loads counts completed loads, finished tells the message thread the host
    // thread has left the loop.
    std::atomic<bool> stop { false };
    std::atomic<int> loads { 0 };
    std::atomic<bool> finished { false };
    // Each load runs on this thread, not the message thread.
    std::thread host (
        [&]
        {
            while (! stop.load())
            {
                node.setStateInformation (state.getData(), (int) state.getSize());
                loads.fetch_add (1);
            }
            finished.store (true);
        });

    // the host's loads hold the message thread between messages: keep it dispatching
    for (int round = 0; round < 5000 || loads.load() < 200; ++round)
    {
        // Runs at least 5000 rounds and keeps going until 200 loads have finished.
        node.updateTrackProperties ({ "Track " + juce::String (round), {} });
        // Every sixteenth round, pending messages are dispatched so loads waiting on the message
        // thread can proceed.
        if (round % 16 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }

    stop.store (true);
    // Messages keep being pumped until the host thread has left its loop; joining first could wait
    // on a load held by the message thread.
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return finished.load(); }));
    host.join();
    qvtest::pumpPending();

    // the node still holds a slot of its own, and the label there is the one it shows
    auto* handle = node.getShmWriter().getSlotHandle();
    ASSERT_NE (handle, nullptr);
    ASSERT_NE (handle->getOwnedSlot(), nullptr);
    // The slot's label must match the final label after all racing updates, with no stale name
    // left from an earlier connection.
    EXPECT_EQ (ShmSlotOps::readLabel (*handle->getOwnedSlot()), node.getShmWriter().getFinalLabel());
}
