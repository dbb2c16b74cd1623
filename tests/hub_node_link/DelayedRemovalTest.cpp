// A meter slot's pipeline leaves the reader thread's list 300 ms after the binding asked for it; a
// binding or listing made in between is never undone by it.

#include "NodeRegistryTestSupport.h"

using namespace regtest;

namespace
{
class DelayedRemoval : public RegistryFixture
{
protected:
    void SetUp() override { build(); }

    /** Binds the slot's pipeline to the node the way the binding does: claim, bind, list. */
    int bind (int paramId, juce::uint32 nodeId)
    {
        int id = (int) nodeId;
        const auto slot = registry->getReader().claimRequestEntry (id);
        EXPECT_GE (slot, 0);
        auto* pipeline = registry->getPipeline (paramId);
        pipeline->setBinding (slot, (juce::uint32) id);
        registry->getWorker().addPipeline (pipeline);
        return slot;
    }

    const int kMeter = ParamId::kMeterSlot.left;
};

TEST_F (DelayedRemoval, OneRemovalPerParameterWithTheFlagsOfTheFirstRequest)
{
    nodeAt (1, 0x111);
    const auto slot = bind (kMeter, 0x111);

    registry->scheduleDelayedPipelineRemoval (kMeter, true, true);
    registry->scheduleDelayedPipelineRemoval (kMeter, false, false);
    registry->scheduleDelayedPipelineRemoval (-1, false, false);
    ASSERT_EQ (Access::removerCount (*registry), 1u);
    const auto* remover = Access::remover (*registry, kMeter);
    EXPECT_EQ (remover->getDelayMs(), 300);
    EXPECT_EQ (remover->getTimerInterval(), 300);
    EXPECT_TRUE (remover->keepsBinding());
    EXPECT_TRUE (remover->keepsRequest());

    // It fires on its own, not before its time. JUCE's timer thread counts a new timer down from its
    // own last wake-up, which lies up to 100 ms back, so the timer may fire that much early.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (qvtest::pumpUntil ([&] { return ! listed (kMeter); }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 300.0 - 100.0 - 2.0);

    auto* pipeline = registry->getPipeline (kMeter);
    EXPECT_EQ (pipeline->getBoundSlot(), slot);
    EXPECT_EQ (pipeline->getBoundNodeId(), 0x111u);
    EXPECT_TRUE (ownsEntry (slot));
    EXPECT_TRUE (registry->getReader().hasBinding (slot));

    // deleted on a later turn of the message loop; then a new request is taken
    ASSERT_TRUE (qvtest::pumpUntil ([&] { return Access::removerCount (*registry) == 0; }));
    registry->scheduleDelayedPipelineRemoval (kMeter, false, false);
    EXPECT_TRUE (registry->hasPendingRemoval (kMeter));
}

TEST_F (DelayedRemoval, AnUnbindingFreesTheNodesEntryUnlessAnotherPipelineReadsThatSlot)
{
    for (const bool otherReader : { false, true })
    {
        SCOPED_TRACE (otherReader ? "a level slot reads the node too" : "nothing else reads the node");
        const auto nodeId = otherReader ? 0x222u : 0x333u;
        nodeAt (otherReader ? 2 : 3, nodeId);
        const auto slot = bind (kMeter, nodeId);
        if (otherReader)
            bind (ParamId::levelsSlots.left.at (0), nodeId);

        registry->scheduleDelayedPipelineRemoval (kMeter, false, false);
        ASSERT_TRUE (Access::fireRemoval (*registry, kMeter));

        auto* pipeline = registry->getPipeline (kMeter);
        EXPECT_FALSE (listed (kMeter));
        EXPECT_EQ (pipeline->getBoundSlot(), -1);
        EXPECT_EQ (pipeline->getBoundNodeId(), 0u);
        EXPECT_EQ (ownsEntry (slot), otherReader);
        EXPECT_EQ (registry->getReader().hasBinding (slot), otherReader);

        qvtest::pumpPending();
        registry->getPipeline (ParamId::levelsSlots.left.at (0))->clearBinding();
    }
}

TEST_F (DelayedRemoval, BindingOrListingAgainSupersedesAPendingRemoval)
{
    struct Case
    {
        const char* what;
        bool keepBinding;
        int rebindTo; // 0: the same node, 1: another node, -1: only listed again
        int supersedingParam;
    };

    const int lufsA = ParamId::lufsSlotA.right, lufsB = ParamId::lufsSlotB.right;
    const Case cases[] {
        { "unbind then bind the same node", false, 0, kMeter },
        { "rebind to another node", false, 1, kMeter },
        { "leave the screen and list again", true, -1, kMeter },
        { "the other loudness slot of the screen binds", false, 1, lufsB },
    };

    juce::uint32 nextId = 0x1000;
    int nextSlot = 10;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int param = c.supersedingParam == lufsB ? lufsA : kMeter;
        const auto first = ++nextId, second = ++nextId;
        nodeAt (nextSlot++, first);
        nodeAt (nextSlot++, second);
        const auto firstSlot = bind (param, first);

        registry->scheduleDelayedPipelineRemoval (param, c.keepBinding, c.keepBinding);

        auto secondSlot = firstSlot;
        if (c.rebindTo == 0)
            bind (param, first);
        else if (c.rebindTo == 1)
            secondSlot = bind (c.supersedingParam, second);
        registry->supersedePendingRemoval (c.supersedingParam);
        registry->getWorker().addPipeline (registry->getPipeline (param));

        // a later removal request is honoured again
        EXPECT_FALSE (registry->hasPendingRemoval (param));

        // the superseded removal, if anything is left of it, runs its course
        ASSERT_TRUE (qvtest::pumpUntil ([&] { return Access::removerCount (*registry) == 0; }));

        auto* pipeline = registry->getPipeline (param);
        EXPECT_TRUE (listed (param));
        EXPECT_EQ (pipeline->getBoundSlot(), secondSlot);
        EXPECT_TRUE (ownsEntry (secondSlot));
        // the node the slot left has its entry back only when nothing reads it any more
        EXPECT_EQ (ownsEntry (firstSlot), c.rebindTo != 1);
    }
}

TEST_F (DelayedRemoval, ARegistryGoneWhileARemovalIsPendingIsNeverTouched)
{
    nodeAt (4, 0x444);
    bind (kMeter, 0x444);

    // pending: the removal dies with the registry
    registry->scheduleDelayedPipelineRemoval (kMeter, false, false);
    registry.reset();

    // fired, its deletion still queued when the registry goes (the last to leave, it took its
    // segment along: the node comes again in the new one)
    build();
    remap();
    nodeAt (4, 0x444);
    bind (kMeter, 0x444);
    registry->scheduleDelayedPipelineRemoval (kMeter, false, false);
    ASSERT_TRUE (Access::fireRemoval (*registry, kMeter));
    registry.reset();

    // a third registry's removal runs after the first one's time has passed
    build();
    registry->scheduleDelayedPipelineRemoval (ParamId::kMeterSlot.right, true, true);
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return Access::removerCount (*registry) == 0; }));
}
} // namespace
