// The registry's node list, the hub's identity and the names and colours of nodes: nodes are put
// into the registry's segment as another process would, and the registry's seconds move only when
// a test says so.

#include "NodeRegistryTestSupport.h"

#include <cstring>
#include <fstream>

using namespace regtest;

namespace
{
using NodeRegistry = RegistryFixture;

namespace node_link = juce::qv::node_link;

// 37 bytes; a cut at 31 would fall inside the "é" at bytes 30 and 31
const juce::String longLabel = juce::String::fromUTF8 ("Drum Bus With A Rather Longer é Name");

TEST_F (NodeRegistry, WithoutASegmentTheListHoldsTheHubAlone)
{
    Drak_NodesManager::Options options;
    options.segmentName = "/not.ours"; // never opened
    options.seconds = seconds.clock();
    registry = std::make_unique<Drak_NodesManager> (owner, params, std::move (options));
    owner.label = longLabel;
    owner.colour = 0x00336699;
    owner.stereo = false;

    EXPECT_FALSE (registry->isSegmentOpen());
    EXPECT_EQ (registry->getInstanceId(), 0u);

    const auto& list = registry->scanNodes();
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].slotIndex, -1);
    EXPECT_EQ (list[0].nodeId, 0);
    EXPECT_EQ (list[0].colour, 0x00336699u);
    EXPECT_EQ (list[0].isStereo, 0);
    EXPECT_EQ (list[0].getLabel(), juce::String::fromUTF8 ("Drum Bus With A Rather Longer "));

    // the names and colours of nodes read as the defaults, and setting them reaches no segment
    registry->setNodeColour (77, 0xff010203);
    EXPECT_EQ (registry->getNodeLabel (77), "");
    EXPECT_EQ (registry->getNodeColour (77), juce::NodeEntry::defaultColour);
}

TEST_F (NodeRegistry, EachTickBeatsScansAndListsTheHubFirstThenLiveNodesInSlotOrder)
{
    build();
    std::vector<std::vector<juce::NodeEntry>> received;
    registry->setNodeListCallback ([&received] (std::vector<juce::NodeEntry> list)
                                   { received.push_back (list); });

    nodeAt (5, 0x505, 0, "five");
    nodeAt (2, 0x202, 0, "two");
    seconds.now += 1;
    registry->timerCallback();

    EXPECT_EQ (shmLoad (raw()->header.hubHeartbeat), seconds.now.load());
    ASSERT_EQ (received.size(), 1u);
    const auto& list = received[0];
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0].nodeId, (juce::int32) registry->getInstanceId());
    EXPECT_EQ (list[0].getLabel(), "Dialrack");
    EXPECT_EQ (list[0].isStereo, 1);
    EXPECT_EQ (list[1].slotIndex, 2);
    EXPECT_EQ (list[1].nodeId, 0x202);
    EXPECT_EQ (list[1].getLabel(), "two");
    EXPECT_EQ (list[1].isStereo, 1);
    EXPECT_EQ (list[2].slotIndex, 5);
    EXPECT_EQ (list[2].getLabel(), "five");

    // the receiver hears every second, changed or not, until it is removed
    registry->timerCallback();
    registry->setNodeListCallback ({});
    registry->timerCallback();
    EXPECT_EQ (received.size(), 2u);
}

TEST_F (NodeRegistry, NodesInOtherProcessesAreListedAndRenamedByEitherId)
{
    build();
    NodeProcess vocals (segment.c_str(), 0xa1, 0xa2, "Vocals", seconds.now);
    NodeProcess drums (segment.c_str(), 0xb1, 0, "Drums", seconds.now);
    const auto vocalsSlot = vocals.waitForClaim();
    const auto drumsSlot = drums.waitForClaim();
    ASSERT_GE (vocalsSlot, 0);
    ASSERT_GE (drumsSlot, 0);

    seconds.now += 1;
    ASSERT_TRUE (vocals.round (seconds.now));
    ASSERT_TRUE (drums.round (seconds.now));
    const auto& list = registry->scanNodes();
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[1].slotIndex, std::min (vocalsSlot, drumsSlot));
    EXPECT_EQ (list[2].slotIndex, std::max (vocalsSlot, drumsSlot));

    const int follower = ParamId::correlationNodeName.left;
    registry->setLabelFollower (follower, 0xa1, true);
    registry->setNodeLabel (0xa2, "Lead Vox");
    registry->setNodeColour (0xa2, 0xff00ff00);

    ASSERT_TRUE (vocals.round (seconds.now));
    EXPECT_STREQ (vocals.state().label, "Lead Vox");
    EXPECT_EQ (vocals.state().colour.load(), 0xff00ff00u);
    EXPECT_EQ (params.get (follower).toString(), "Lead Vox");

    // a node that stops beating is gone from the list ten seconds later
    seconds.now += 10;
    ASSERT_TRUE (drums.round (seconds.now));
    EXPECT_EQ (registry->scanNodes().size(), 2u);
}

TEST_F (NodeRegistry, ANodeTenSecondsBehindIsClearedAndAHeartbeatAheadIsLive)
{
    build();

    struct Case
    {
        int secondsBehind;
        bool listed;
    };

    for (const auto& c : { Case { 0, true }, Case { 9, true }, Case { 10, false }, Case { -5, true } })
    {
        SCOPED_TRACE (c.secondsBehind);
        auto node = nodeAt (7, 0x777, 0, "beat");
        shmStore (node.mySlot().heartbeat, (uint32_t) ((int) seconds.now.load() - c.secondsBehind));
        shmStore (node.mySlot().colour, 0xff123456u);
        const auto heartbeat = shmLoad (node.mySlot().heartbeat);

        const auto& list = registry->scanNodes();
        EXPECT_EQ (list.size(), c.listed ? 2u : 1u);
        EXPECT_EQ (ShmSlotOps::isInUse (node.mySlot()), c.listed);

        if (! c.listed)
        {
            EXPECT_EQ (shmLoad (node.mySlot().nodeId), 0u);
            EXPECT_EQ (shmLoad (node.mySlot().colour), juce::NodeEntry::defaultColour);
            EXPECT_EQ (shmLoad (node.mySlot().heartbeat), heartbeat);
        }

        ShmSlotOps::clearStaleSlot (node.mySlot());
        registry->scanNodes();
    }
}

TEST_F (NodeRegistry, AChangedNameColourOrStereoStateReachesTheParametersThatShowTheNode)
{
    build();
    auto node = nodeAt (3, 0x333, 0, "Bass");

    const int name = ParamId::kMeterNodeName.left;
    const int colour = ParamId::kMeterNodeColour.left;
    const int stereo = ParamId::levelConfigStereo (2);
    registry->setLabelFollower (name, 0x333, true);
    registry->setColourFollower (colour, 0x333, true);
    registry->setStereoFollower (stereo, 0x333, true);

    ParamSpy names (params, name), colours (params, colour), stereos (params, stereo);
    registry->scanNodes();
    EXPECT_EQ (names.values.back().toString(), "Bass");
    EXPECT_EQ ((juce::uint32) (int) colours.values.back(), juce::NodeEntry::defaultColour);
    EXPECT_TRUE ((bool) stereos.values.back());

    // an unchanged node costs no parameter traffic
    const auto heard = names.values.size();
    registry->scanNodes();
    EXPECT_EQ (names.values.size(), heard);

    ShmSlotOps::writeLabel (node.mySlot(), "Bass DI");
    shmStore (node.mySlot().colour, 0x00abcdefu);
    shmStore (node.mySlot().stereo, (uint8_t) 0);
    registry->scanNodes();
    EXPECT_EQ (params.get (name).toString(), "Bass DI");
    EXPECT_EQ ((juce::uint32) (int) params.get (colour), 0x00abcdefu);
    EXPECT_FALSE ((bool) params.get (stereo));

    // a parameter that stopped following hears nothing more
    registry->setLabelFollower (name, 0x333, false);
    ShmSlotOps::writeLabel (node.mySlot(), "Synth");
    registry->scanNodes();
    EXPECT_EQ (params.get (name).toString(), "Bass DI");
}

TEST_F (NodeRegistry, TheListAndASearchReadANodesStereoByteAlikeByItsLowestBit)
{
    build();
    auto node = nodeAt (4, 0x404);

    for (const auto& [stored, stereo] : { std::pair<uint8_t, int> { 0, 0 }, { 1, 1 }, { 2, 0 }, { 0xff, 1 } })
    {
        SCOPED_TRACE ((int) stored);
        shmStore (node.mySlot().stereo, stored);

        const auto& list = registry->scanNodes();
        ASSERT_EQ (list.size(), 2u);
        EXPECT_EQ (list[1].isStereo, stereo);

        const auto found = registry->findSegmentNode (0x404);
        EXPECT_EQ (found.slot, 4);
        EXPECT_EQ ((int) found.stereo, stereo);
    }

    EXPECT_EQ (registry->findSegmentNode (0x999).slot, -1);
    EXPECT_EQ (registry->findSegmentNode (0x999).stereo, 0);
}

TEST_F (NodeRegistry, ASearchGivesTheSlotLabelAndColourOfANodeAsTheGettersDo)
{
    build();
    auto node = nodeAt (6, 0x606, 0x607, "Keys");
    shmStore (node.mySlot().colour, 0xff336699u);
    const auto own = (int) registry->getInstanceId();
    owner.label = longLabel;
    owner.colour = 0x00224466;

    struct Case
    {
        int id, slot;
        juce::String label;
        juce::uint32 colour;
    };
    const Case cases[] = {
        { 0x606, 6, "Keys", 0xff336699u },
        { 0x607, 6, "Keys", 0xff336699u }, // by its alternate id
        { own, -1, longLabel, 0xff224466u }, // the hub's own label whole, its colour opaque
        { 0x999, -1, "", juce::NodeEntry::defaultColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto found = registry->findSegmentNode (c.id);
        EXPECT_EQ (found.slot, c.slot);
        EXPECT_EQ (found.label, c.label);
        EXPECT_EQ (found.colour, c.colour);
        EXPECT_EQ (found.label, registry->getNodeLabel (c.id));
        EXPECT_EQ (found.colour, registry->getNodeColour (c.id));
    }
}

TEST_F (NodeRegistry, ANodeKnownByItsAlternateIdIsRenamedUnderItsCurrentId)
{
    build();
    auto node = nodeAt (9, 0x900, 0x901, "Old");
    const int follower = ParamId::vuConfigName (1);
    registry->setLabelFollower (follower, 0x900, true);

    registry->setNodeLabel (0x901, longLabel);

    // 31 bytes at most, and never half a character
    char stored[ShmFormat::labelSize];
    std::memcpy (stored, node.mySlot().label, sizeof (stored));
    EXPECT_STREQ (stored, "Drum Bus With A Rather Longer ");
    EXPECT_EQ (registry->getNodeLabel (0x901), "Drum Bus With A Rather Longer ");
    EXPECT_EQ (params.get (follower).toString(), longLabel);

    registry->setNodeColour (0x901, 0x00102030);
    EXPECT_EQ (shmLoad (node.mySlot().colour), 0x00102030u);
    EXPECT_EQ (registry->getNodeColour (0x900), 0x00102030u);
}

TEST_F (NodeRegistry, TheHubsOwnIdNamesAndColoursTheHub)
{
    build();
    const auto own = (int) registry->getInstanceId();
    ASSERT_NE (own, 0);
    owner.fromHost = true;
    const int follower = ParamId::lufsNodeColour.right;
    registry->setColourFollower (follower, (juce::uint32) own, true);

    registry->setNodeLabel (own, "Main Bus");
    EXPECT_EQ (owner.label, "Main Bus");
    EXPECT_FALSE (owner.fromHost);
    EXPECT_EQ (registry->getNodeLabel (own), "Main Bus");

    // the hub keeps its colour opaque; the parameters get the colour as it was given
    registry->setNodeColour (own, 0x00224466);
    EXPECT_EQ (owner.colour, 0xff224466u);
    EXPECT_EQ ((juce::uint32) (int) params.get (follower), 0x00224466u);
    owner.colour = 0x00224466;
    EXPECT_EQ (registry->getNodeColour (own), 0xff224466u);

    // id 0 names nobody, not even a hub without an id
    registry->setNodeLabel (0, "nobody");
    EXPECT_EQ (owner.label, "Main Bus");
}

TEST_F (NodeRegistry, TheHubUsesANodeWhilePipelinesReadItsSlotAndItselfWhileASlotReadsIt)
{
    build();
    const auto own = registry->getInstanceId();

    EXPECT_FALSE (registry->isNodeBound (4, 0x444));
    registry->getPipeline (ParamId::spectrumSlot.right)->setBinding (4, 0x444);
    EXPECT_TRUE (registry->isNodeBound (4, 0x444));
    EXPECT_TRUE (registry->isNodeBound (4, 0x999)); // the slot decides, not the id
    EXPECT_FALSE (registry->isNodeBound (-1, 0x444));

    EXPECT_FALSE (registry->isNodeBound (-1, own));
    Access::ownBoundMask (*registry)[1] = MeterType::spectrum;
    EXPECT_TRUE (registry->isNodeBound (-1, own));
}

//==============================================================================
TEST_F (NodeRegistry, ConstructionDeliversOneHundredAndFourteenParametersAndDestructionLeavesNoListener)
{
    const auto before = params.countListenerRegistrations();
    std::vector<int> delivered;
    build ([&delivered] (int id) { delivered.push_back (id); });

    EXPECT_EQ (params.countListenerRegistrations(), before + 152);
    ASSERT_EQ (delivered.size(), 114u);
    EXPECT_EQ (std::vector<int> (delivered.begin(), delivered.begin() + 4),
               (std::vector<int> { 16, 17, 405, 406 }));
    EXPECT_EQ (delivered.back(), 304);

    // a reset trigger and a level RMS mode are heard from their next change on only
    for (const int quiet :
         { ParamId::resetLufs.left, ParamId::levelConfigRms (0), ParamId::levelReset.left.first })
        EXPECT_EQ (std::count (delivered.begin(), delivered.end(), quiet), 0) << quiet;

    delivered.clear();
    params.set (ParamId::levelReset.right.last(), true);
    EXPECT_EQ (delivered, std::vector<int> { ParamId::levelReset.right.last() });

    registry.reset();
    EXPECT_EQ (params.countListenerRegistrations(), before);
    params.set (ParamId::kMeterMode.left, 2);
    EXPECT_EQ (delivered.size(), 1u);
}

TEST_F (NodeRegistry, TheHubKeepsItsIdAcrossReopensAndGivesUpASavedIdANodeHolds)
{
    build();
    const auto first = registry->getInstanceId();
    ASSERT_NE (first, 0u);

    // a link refresh resets and reopens: the hub stays who it was
    registry->getReader().resetSegment();
    registry->openSharedMemory (false);
    EXPECT_TRUE (registry->isSegmentOpen());
    EXPECT_EQ (registry->getInstanceId(), first);

    // a saved id that a node holds is replaced; one a node holds only as its alternate id stays
    nodeAt (0, 0x5a5a, 0x6b6b);
    registry->restoreSavedInstance (0x5a5a, "Saved", 0xff445566);
    EXPECT_EQ (registry->getReplacedInstanceId(), 0x5a5au);
    EXPECT_NE (registry->getInstanceId(), 0x5a5au);
    EXPECT_NE (registry->getInstanceId(), 0u);

    registry->restoreSavedInstance (0x6b6b, "Saved", 0xff445566);
    EXPECT_EQ (registry->getInstanceId(), 0x6b6bu);
    EXPECT_EQ (registry->getReplacedInstanceId(), 0u);
}

TEST_F (NodeRegistry, ARestoredIdentityIsAppliedOnceUnlessTheHostNamedTheHub)
{
    build();
    owner.label = "Dialrack";

    registry->restoreSavedInstance (0x1234, "From State", 0xff0000aa);
    EXPECT_EQ (owner.label, "From State");
    EXPECT_EQ (owner.colour, 0xff0000aau);

    // the user renames the hub; a later reopen keeps the new name
    registry->setNodeLabel (0x1234, "Renamed");
    registry->getReader().resetSegment();
    registry->openSharedMemory (false);
    EXPECT_EQ (owner.label, "Renamed");

    owner.fromHost = true;
    owner.label = "Track 3";
    registry->restoreSavedInstance (0x4321, "From State", 0xff0000aa);
    EXPECT_EQ (owner.label, "Track 3");
}

/** The mappings of the process that name the segment. */
int mappingsOf (const char* name)
{
    std::ifstream maps ("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline (maps, line))
        if (line.find (name + 1) != std::string::npos)
            ++count;
    return count;
}

// A hub that goes leaves nothing a later hub must clean up: alone it removes the segment; with
// nodes still attached it leaves it to them, saying that no hub beats there any more (the last
// node then removes it, or a new hub takes it over as it is).
TEST_F (NodeRegistry, ARegistryGoneRemovesTheSegmentUnlessNodesStillHoldIt)
{
    for (const bool nodeAttached : { false, true })
    {
        SCOPED_TRACE (nodeAttached ? "a node attached" : "alone");
        build();
        registry->setProcessingEnabled (true);
        ASSERT_EQ (mappingsOf (segment.c_str()), 1);
        auto& segmentMapping = remap(); // the test's own view, as a node process maps it
        if (nodeAttached)
            shmFetchAdd (segmentMapping->header.attachCount, 1u);

        registry.reset();
        EXPECT_EQ (mappingsOf (segment.c_str()) - 1, 0) << "the registry's mapping is gone";
        EXPECT_EQ (shmtest::segmentExists (segment.c_str()), nodeAttached);
        EXPECT_EQ (shmLoad (segmentMapping->header.closed), nodeAttached ? 0u : 1u);
        EXPECT_EQ (shmLoad (segmentMapping->header.attachCount), nodeAttached ? 1u : 0u);
        if (nodeAttached)
        {
            EXPECT_EQ (shmLoad (segmentMapping->header.hubHeartbeat), 0u);
        }

        mapping.reset();
        shm_unlink (segment.c_str());
    }
}
} // namespace
