// Saved bindings name their node by id: they are bound once the node holds a slot, and emptied when
// it never comes. The link refresh rebuilds the segment and binds the same nodes again this way.

#include "NodeRegistryTestSupport.h"

using namespace regtest;

namespace
{
class SavedBindingRecall : public RegistryFixture
{
protected:
    void SetUp() override { build(); }

    const int slotParam = ParamId::levelsSlots.left.at (1);
};

TEST_F (SavedBindingRecall, ANodeAlreadyThereIsBoundDuringTheCallWithoutATimer)
{
    nodeAt (3, 0x303);

    registry->restoreSavedNodeIdConnection (slotParam, nodeEntry (0x303));

    EXPECT_EQ (nodeIdOf (slotParam), 0x303);
    EXPECT_EQ (registry->getPipeline (slotParam)->getBoundSlot(), 3);
    ASSERT_TRUE (registry->hasPendingRecall (slotParam));
    EXPECT_FALSE (Access::recaller (*registry, slotParam)->isTimerRunning());

    qvtest::pumpPending();
    EXPECT_FALSE (registry->hasPendingRecall (slotParam));
}

TEST_F (SavedBindingRecall, ANodeThatComesLaterIsBoundAtTheFirstTickAfterItsClaim)
{
    registry->restoreSavedNodeIdConnection (slotParam, nodeEntry (0x404));
    auto* recaller = Access::recaller (*registry, slotParam);
    ASSERT_NE (recaller, nullptr);
    EXPECT_EQ (recaller->getTimerInterval(), 1000);

    for (int tick = 0; tick < 3; ++tick)
        ASSERT_TRUE (Access::tickRecall (*registry, slotParam));
    EXPECT_EQ (nodeIdOf (slotParam), 0);

    nodeAt (9, 0x404);
    ASSERT_TRUE (Access::tickRecall (*registry, slotParam));
    EXPECT_EQ (nodeIdOf (slotParam), 0x404);
    EXPECT_EQ (registry->getPipeline (slotParam)->getBoundSlot(), 9);

    qvtest::pumpPending();
    EXPECT_FALSE (registry->hasPendingRecall (slotParam));
}

TEST_F (SavedBindingRecall, ANodeThatNeverComesEmptiesTheSlotAfterElevenTicksAndItsOldNodeCanReturn)
{
    nodeAt (2, 0x222);
    bindSlot (slotParam, 0x222);
    ASSERT_EQ (registry->getSlotRequestWord (2) >> 16, MeterType::levels);

    registry->restoreSavedNodeIdConnection (slotParam, nodeEntry (0x999));
    for (int tick = 0; tick < 10; ++tick)
        ASSERT_TRUE (Access::tickRecall (*registry, slotParam)) << tick;
    EXPECT_EQ (nodeIdOf (slotParam), 0x222);

    ASSERT_TRUE (Access::tickRecall (*registry, slotParam));
    EXPECT_FALSE (Access::tickRecall (*registry, slotParam)); // stopped
    qvtest::pumpPending();

    // emptied the registry's own way: the old node is no longer asked for, and may be bound again
    EXPECT_EQ (nodeIdOf (slotParam), 0);
    EXPECT_FALSE (registry->hasPendingRecall (slotParam));
    EXPECT_EQ (registry->getSlotRequestWord (2), 0u);
    ASSERT_TRUE (Access::fireRemoval (*registry, slotParam));
    qvtest::pumpPending();

    bindSlot (slotParam, 0x222);
    EXPECT_EQ (registry->getPipeline (slotParam)->getBoundNodeId(), 0x222u);
    EXPECT_EQ (registry->getSlotRequestWord (2) >> 16, MeterType::levels);
}

TEST_F (SavedBindingRecall, AnIdOfTheNodesPastIsRecalledUnderItsCurrentOne)
{
    nodeAt (5, 0x5001, 0x5000);

    registry->restoreSavedNodeIdConnection (slotParam, nodeEntry (0x5000));

    EXPECT_EQ (nodeIdOf (slotParam), 0x5001);
    EXPECT_EQ (registry->getPipeline (slotParam)->getBoundSlot(), 5);
}

TEST_F (SavedBindingRecall, TheHubsOwnIdNeedsNoSlot)
{
    const auto own = (juce::int32) registry->getInstanceId();

    registry->restoreSavedNodeIdConnection (slotParam, nodeEntry (own));

    EXPECT_EQ (nodeIdOf (slotParam), own);
    EXPECT_NE (Access::ownBoundMask (*registry)[0] & MeterType::levels, 0);
    EXPECT_FALSE (Access::recaller (*registry, slotParam)->isTimerRunning());
}

TEST_F (SavedBindingRecall, ASecondRecallWhileOneIsPendingIsIgnored)
{
    nodeAt (6, 0x606);

    registry->restoreSavedNodeIdConnection (slotParam, nodeEntry (0x707));
    registry->restoreSavedNodeIdConnection (slotParam, nodeEntry (0x606));

    EXPECT_EQ (nodeIdOf (slotParam), 0);
    EXPECT_EQ (Access::recaller (*registry, slotParam)->getSavedEntry().nodeId, 0x707);

    // parameters outside the meter slots are not recalled at all
    registry->restoreSavedNodeIdConnection (ParamId::screenNodeEntry.left, nodeEntry (0x606));
    EXPECT_FALSE (registry->hasPendingRecall (ParamId::screenNodeEntry.left));
}

TEST_F (SavedBindingRecall, ARegistryGoneBeforeItsRecallIsAppliedIsNotTouched)
{
    nodeAt (3, 0x303);
    registry->restoreSavedNodeIdConnection (slotParam, nodeEntry (0x303));
    registry.reset();
    qvtest::pumpPending();

    // a node that never came: the queued outcome would empty the slot, but its registry is gone
    build();
    bindSlot (slotParam, 0x303);
    registry->restoreSavedNodeIdConnection (slotParam, nodeEntry (0x999));
    for (int tick = 0; tick < 11; ++tick)
        ASSERT_TRUE (Access::tickRecall (*registry, slotParam)) << tick;
    registry.reset();

    ParamSpy slotValues (params, slotParam);
    qvtest::pumpPending();
    EXPECT_TRUE (slotValues.values.empty());
    EXPECT_EQ (nodeIdOf (slotParam), 0x303);
}

//==============================================================================
class LinkRefresh : public RegistryFixture
{
protected:
    void SetUp() override { build(); }

    void tick (int times)
    {
        for (int i = 0; i < times; ++i)
            registry->timerCallback();
    }
};

TEST_F (LinkRefresh, TheSameNodesAreBoundAgainInTheNewSegmentWithTheirNamesAndColours)
{
    auto node = nodeAt (3, 0x303, 0, "Bass");
    shmStore (node.mySlot().colour, 0xff00aa00u);
    const auto own = (juce::int32) registry->getInstanceId();
    const int nodeSlot = ParamId::levelsSlots.left.at (0), hubSlot = ParamId::levelsSlots.left.at (1);
    bindSlot (nodeSlot, 0x303);
    bindSlot (hubSlot, own);
    registry->scanNodes();

    ASSERT_TRUE (registry->startLinkRefresh());
    EXPECT_FALSE (registry->startLinkRefresh()); // pressed again while it runs

    // every slot is remembered (an empty one with id 0) and emptied; the hub has no saved label
    const auto& saved = Access::savedBindings (*registry);
    EXPECT_EQ (saved.size(), 40u);
    EXPECT_EQ (saved.at (nodeSlot), 0x303u);
    EXPECT_EQ (saved.at (hubSlot), (juce::uint32) own);
    EXPECT_EQ (saved.at (ParamId::kMeterSlot.right), 0u);
    EXPECT_EQ (Access::savedLabels (*registry).size(), 1u);
    EXPECT_EQ (Access::savedLabels (*registry).at (0x303), "Bass");
    EXPECT_EQ (nodeIdOf (nodeSlot), 0);
    EXPECT_EQ (nodeIdOf (hubSlot), 0);

    tick (1); // the segment is reset
    EXPECT_FALSE (registry->isSegmentOpen());
    EXPECT_FALSE (shmtest::segmentExists (segment.c_str()));
    EXPECT_EQ (registry->getWorker().getNumPipelines(), 0);

    tick (2); // reopened
    EXPECT_TRUE (registry->isSegmentOpen());
    EXPECT_EQ ((juce::int32) registry->getInstanceId(), own);

    // the node notices the closed segment and comes back in another slot, with a fresh label
    remap();
    nodeAt (8, 0x303);

    tick (2); // the recall
    EXPECT_FALSE (registry->isLinkRefreshRunning());
    EXPECT_EQ (nodeIdOf (nodeSlot), 0x303);
    EXPECT_EQ (registry->getPipeline (nodeSlot)->getBoundSlot(), 8);
    EXPECT_EQ (nodeIdOf (hubSlot), own);

    qvtest::pumpPending();
    EXPECT_EQ (registry->getNodeLabel (0x303), "Bass");
    EXPECT_EQ (registry->getNodeColour (0x303), 0xff00aa00u);
    EXPECT_FALSE (registry->hasPendingRecall (ParamId::kMeterSlot.right)); // id 0: found at once

    // normal ticks again
    seconds.now += 1;
    tick (1);
    EXPECT_EQ (shmLoad (raw()->header.hubHeartbeat), seconds.now.load());
    EXPECT_TRUE (registry->startLinkRefresh());
}
} // namespace
