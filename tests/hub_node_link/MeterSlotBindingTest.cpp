// Binding nodes (and the hub itself) to meter slots through the meter-slot parameters, and how the
// bindings of one screen follow each other.

#include "NodeRegistryTestSupport.h"

using namespace regtest;

namespace
{
class MeterSlotBinding : public RegistryFixture
{
protected:
    void SetUp() override { build(); }

    /** The request word kept for the node's slot: what this hub wants from it. */
    juce::uint32 wantedFrom (int slot) const { return registry->getSlotRequestWord (slot) >> 16; }
};

// A node bound to a meter its screen shows ends up recorded in the pipeline, listed for reading,
// owning its slot entry, and asked for data through the pending request word.
TEST_F (MeterSlotBinding, ANodeBoundToAShownMeterIsClaimedAskedAndRead)
{
    // The right screen is set to show the spectrum before binding, so this binding counts as shown
    // and is listed; the level slot bound at the end is not shown and stays unlisted.
    params.set (ParamId::screenMeterType.right, toInt (ScreenType::spectrum));
    nodeAt (8, 0x808, 0, "Keys");

    // bindSlot writes the node's entry into the slot parameter, and the registry reacts to that
    // parameter change.
    bindSlot (ParamId::spectrumSlot.right, 0x808);

    auto* pipeline = registry->getPipeline (ParamId::spectrumSlot.right);
    EXPECT_EQ (pipeline->getBoundSlot(), 8);
    EXPECT_EQ (pipeline->getBoundNodeId(), 0x808u);
    EXPECT_TRUE (listed (ParamId::spectrumSlot.right));
    EXPECT_TRUE (ownsEntry (8));
    // the screen's bit below; above, every type bound to the node (the screen's other meters follow)
    EXPECT_EQ (pendingRequestWord (8) & 0xffff, 32u);
    // The request word splits at bit 16; wantedFrom reads the same high half, but from the kept
    // word rather than the pending one.
    EXPECT_EQ (pendingRequestWord (8) >> 16, 2u | 16u | 32u | 64u | 128u | 256u | 1024u);
    EXPECT_TRUE (registry->isNodeBound (8, 0x808));

    // the slot's name and colour parameters follow the node from now on
    registry->setNodeLabel (0x808, "Piano");
    // The colour goes through an int cast because the parameter holds it as a signed int; all 32
    // bits must survive the round trip back to uint32.
    registry->setNodeColour (0x808, 0xff445566);
    EXPECT_EQ (params.get (ParamId::spectrumNodeName.right).toString(), "Piano");
    EXPECT_EQ ((juce::uint32) (int) params.get (ParamId::spectrumNodeColour.right), 0xff445566u);

    // a slot whose meter the screen does not show is bound but not read
    const int level = ParamId::levelsSlots.right.at (0);
    bindSlot (level, 0x808);
    EXPECT_EQ (registry->getPipeline (level)->getBoundSlot(), 8);
    EXPECT_FALSE (listed (level));
}

// An entry for the node a slot already holds is ignored even when its label and colour differ: no
// name write, no change of request word, no remover queued.
TEST_F (MeterSlotBinding, TheSameNodeDroppedAgainIsNotBoundAgain)
{
    nodeAt (2, 0x222);
    bindSlot (ParamId::levelsSlots.left.at (0), 0x222);
    const auto word = registry->getSlotRequestWord (2);
    // ParamSpy records each value set on the name parameter from here on, so an empty record
    // proves that nothing was written.
    ParamSpy name (params, ParamId::levelConfigName (0));

    auto again = nodeEntry (0x222, 1, "renamed");
    again.colour = 0xff112233;
    params.set (ParamId::levelsSlots.left.at (0), again.toVar());

    EXPECT_TRUE (name.values.empty());
    EXPECT_EQ (registry->getSlotRequestWord (2), word);
    // A count of zero shows that the rebind queued no removal of the existing binding.
    EXPECT_EQ (Access::removerCount (*registry), 0u);
    EXPECT_EQ (registry->getPipeline (ParamId::levelsSlots.left.at (0))->getBoundSlot(), 2);
}

// Moving a node from level slot 0 to level slot 2 empties the first slot, while the node's levels
// request stays both kept and pending, so the node is not told to stop between the two.
TEST_F (MeterSlotBinding, ANodeMovesBetweenLevelSlotsWithoutReleasingItsRequest)
{
    nodeAt (4, 0x444);
    const int first = ParamId::levelsSlots.left.at (0), third = ParamId::levelsSlots.left.at (2);
    bindSlot (first, 0x444);
    // ASSERT stops here if the first binding set no request, since the later checks compare
    // against it.
    ASSERT_EQ (wantedFrom (4), MeterType::levels);

    bindSlot (third, 0x444);

    EXPECT_EQ (nodeIdOf (first), 0);
    EXPECT_EQ (nodeIdOf (third), 0x444);
    EXPECT_EQ (wantedFrom (4), MeterType::levels);
    EXPECT_EQ (pendingRequestWord (4) >> 16, MeterType::levels);

    // the emptied slot lets its pipeline go, keeping the node's request
    const auto* removal = Access::remover (*registry, first);
    ASSERT_NE (removal, nullptr);
    EXPECT_FALSE (removal->keepsBinding());
    EXPECT_TRUE (removal->keepsRequest());
}

// Binding any one correlation resolution binds all three of that screen to the same entry.
TEST_F (MeterSlotBinding, TheCorrelationResolutionsOfAScreenFollowOneNode)
{
    nodeAt (5, 0x555);
    nodeAt (6, 0x666);
    const ParamId::Pair resolutions[] = { ParamId::correlation30Slot,
                                          ParamId::correlation10Slot,
                                          ParamId::correlation3Slot };

    // a stereo tab dropped on any resolution: all three hold the node as the dropped entry, its
    // stereo role included, and so does every single-slot meter of the screen
    for (const auto& dropped : resolutions)
    {
        // Each node is dropped on the same slot in turn, so the second pass checks that a rebind
        // moves all three resolutions, not only the first binding.
        for (const auto nodeId : { 0x555, 0x666 })
        {
            SCOPED_TRACE (testing::Message() << "dropped on " << dropped.right << ", node " << nodeId);
            const auto entry = nodeEntry (nodeId, 1, "Bus");
            params.set (dropped.right, entry.toVar());

            for (const auto& pair : resolutions)
            {
                EXPECT_EQ (juce::NodeEntry::fromVar (params.get (pair.right)), entry) << pair.right;
                // Node 0x555 was placed in slot 5 and 0x666 in slot 6.
                EXPECT_EQ (registry->getPipeline (pair.right)->getBoundSlot(), nodeId == 0x555 ? 5 : 6);
                // The left side of each pair stays empty: a binding on the right screen never
                // spreads to the left one.
                EXPECT_EQ (nodeIdOf (pair.left), 0) << pair.left;
            }
            EXPECT_EQ (juce::NodeEntry::fromVar (params.get (ParamId::kMeterSlot.right)).isStereo, 1);
            EXPECT_EQ (juce::NodeEntry::fromVar (params.get (ParamId::screenNodeEntry.right)).isStereo, 1);
        }
    }
}

TEST_F (MeterSlotBinding, ANodeDroppedOnASingleSlotMeterBecomesTheScreensNode)
{
    nodeAt (1, 0x111); // the screen's previous node
    nodeAt (2, 0x222); // the new one
    nodeAt (3, 0x333); // loudness B's own node
    const int firstVu = ParamId::quadVuSlots.left.at (0), secondVu = ParamId::quadVuSlots.left.at (1);
    const int firstLevel = ParamId::levelsSlots.left.at (0), fourthLevel = ParamId::levelsSlots.left.at (3);

    // loudness B first: a single-slot meter's node becomes the screen's node
    bindSlot (ParamId::lufsSlotB.left, 0x333);
    // The K-meter, the second VU cell and the fourth level cell all take 0x111, so the later
    // rebind shows which of them follow the screen's node.
    bindSlot (ParamId::kMeterSlot.left, 0x111);
    bindSlot (secondVu, 0x111);
    bindSlot (fourthLevel, 0x111);
    EXPECT_EQ (nodeIdOf (ParamId::screenNodeEntry.left), 0x111);

    // Rebinding the K-meter moves every slot that held the screen's node 0x111 to 0x222; loudness
    // B (0x333) and the empty first VU and level cells keep their values.
    bindSlot (ParamId::kMeterSlot.left, 0x222);

    EXPECT_EQ (nodeIdOf (ParamId::screenNodeEntry.left), 0x222);
    for (const auto& pair : { ParamId::lufsSlotA,
                              ParamId::spectrumSlot,
                              ParamId::correlation30Slot,
                              ParamId::correlation10Slot,
                              ParamId::correlation3Slot,
                              ParamId::ledBarSlot })
        EXPECT_EQ (nodeIdOf (pair.left), 0x222) << pair.left;

    EXPECT_EQ (nodeIdOf (ParamId::lufsSlotB.left), 0x333);
    EXPECT_EQ (nodeIdOf (firstVu), 0);
    EXPECT_EQ (nodeIdOf (secondVu), 0x222);
    EXPECT_EQ (nodeIdOf (firstLevel), 0);
    EXPECT_EQ (nodeIdOf (fourthLevel), 0x222);
    EXPECT_EQ (nodeIdOf (ParamId::kMeterSlot.right), 0); // the other screen keeps its own

    // the loudness slots share a pipeline: it reads the node bound last
    EXPECT_EQ (registry->getPipeline (ParamId::lufsSlotA.left)->getBoundNodeId(), 0x222u);

    // emptying the K-meter empties the screen the same way and releases the K-meter request
    ASSERT_NE (wantedFrom (2) & MeterType::kMeter, 0u);
    // Clearing uses the default entry value; loudness B keeps 0x333 again, because only slots
    // holding the screen's node follow.
    params.set (ParamId::kMeterSlot.left, juce::NodeEntry::defaultVar());

    EXPECT_EQ (nodeIdOf (ParamId::screenNodeEntry.left), 0);
    for (const int id : { ParamId::lufsSlotA.left,
                          ParamId::spectrumSlot.left,
                          ParamId::correlation3Slot.left,
                          ParamId::ledBarSlot.left,
                          secondVu,
                          fourthLevel })
        EXPECT_EQ (nodeIdOf (id), 0) << id;
    EXPECT_EQ (nodeIdOf (ParamId::lufsSlotB.left), 0x333);
    EXPECT_EQ (wantedFrom (2) & MeterType::kMeter, 0u);
}

// Setting the screen's node parameter binds the single-slot meters only; loudness B, the VU cells
// and the level cells stay empty.
TEST_F (MeterSlotBinding, TheScreensNodeSetDirectlyBindsOnlyItsSingleSlotMeters)
{
    nodeAt (6, 0x666);
    params.set (ParamId::screenNodeEntry.right, nodeEntry (0x666).toVar());

    for (const auto& pair : { ParamId::kMeterSlot,
                              ParamId::lufsSlotA,
                              ParamId::spectrumSlot,
                              ParamId::correlation30Slot,
                              ParamId::correlation3Slot,
                              ParamId::ledBarSlot })
        EXPECT_EQ (nodeIdOf (pair.right), 0x666) << pair.right;

    EXPECT_EQ (nodeIdOf (ParamId::lufsSlotB.right), 0);
    // Four VU cells and eight level cells are checked on the right screen.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (nodeIdOf (ParamId::quadVuSlots.right.at (i)), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (nodeIdOf (ParamId::levelsSlots.right.at (i)), 0);
}

// Setting a VU cell, whether binding or clearing, sets vuVariant to 4 on both screens, whatever
// they held; the loop resets 1 and 3 on each pass so both kinds of value are tested.
TEST_F (MeterSlotBinding, AnyVuCellBindingOrClearingShowsTheQuadVuOnBothScreens)
{
    nodeAt (7, 0x777);
    const int cell = ParamId::quadVuSlots.right.at (2);

    for (const auto& value : { nodeEntry (0x777).toVar(), juce::NodeEntry::defaultVar() })
    {
        params.set (ParamId::vuVariant.left, 1);
        params.set (ParamId::vuVariant.right, 3);
        params.set (cell, value);
        EXPECT_EQ ((int) params.get (ParamId::vuVariant.left), 4);
        EXPECT_EQ ((int) params.get (ParamId::vuVariant.right), 4);
    }
}

// Binding the hub's own instance id goes through no segment slot: the owner gets an internal
// request, the own-bound mask gains the type, and the pipeline's slot stays at -1.
TEST_F (MeterSlotBinding, TheHubItselfIsMeasuredByTheHubNotReadFromANode)
{
    const auto own = (juce::int32) registry->getInstanceId();

    bindSlot (ParamId::spectrumSlot.right, own, 1);
    const FakeOwner::InternalRequest bound { MeterType::spectrum, 1, 0, true };
    EXPECT_NE (std::find (owner.internalRequests.begin(), owner.internalRequests.end(), bound),
               owner.internalRequests.end());
    EXPECT_NE (Access::ownBoundMask (*registry)[1] & MeterType::spectrum, 0);
    EXPECT_EQ (registry->getPipeline (ParamId::spectrumSlot.right)->getBoundSlot(), -1);
    // isNodeBound with slot -1 answers from the own-bound mask, so it turns true only once that
    // mask holds the spectrum bit.
    EXPECT_TRUE (registry->isNodeBound (-1, (juce::uint32) own));

    // a level slot tells the hub which bar it is
    bindSlot (ParamId::levelsSlots.left.at (5), own, 0);
    // The levels request carries 5, the level slot's index, as its third field.
    EXPECT_EQ (owner.internalRequests.back(),
               (FakeOwner::InternalRequest { MeterType::levels, 0, 5, false }));

    // Cleared so that the search below sees only the requests made by the unbinding.
    owner.internalRequests.clear();
    params.set (ParamId::spectrumSlot.right, juce::NodeEntry::defaultVar());
    params.set (ParamId::levelsSlots.left.at (5), juce::NodeEntry::defaultVar());
    // The spectrum release arrives as a request with -1 in the third field and the flag false.
    EXPECT_NE (std::find (owner.internalRequests.begin(),
                          owner.internalRequests.end(),
                          FakeOwner::InternalRequest { MeterType::spectrum, 1, -1, false }),
               owner.internalRequests.end());
    EXPECT_EQ (Access::ownBoundMask (*registry)[0], 0);
    EXPECT_EQ (Access::ownBoundMask (*registry)[1], 0);
    EXPECT_FALSE (registry->isNodeBound (-1, (juce::uint32) own));
}

// Dropping a node by its alternate id stores the entry under the current id 0xb0b, and the
// pipeline binds to slot 11 under that id.
TEST_F (MeterSlotBinding, ANodeDroppedByItsAlternateIdIsStoredUnderItsCurrentId)
{
    nodeAt (11, 0xb0b, 0xa1a);

    bindSlot (ParamId::ledBarSlot.left, 0xa1a);

    EXPECT_EQ (nodeIdOf (ParamId::ledBarSlot.left), 0xb0b);
    EXPECT_EQ (registry->getPipeline (ParamId::ledBarSlot.left)->getBoundNodeId(), 0xb0bu);
    EXPECT_EQ (registry->getPipeline (ParamId::ledBarSlot.left)->getBoundSlot(), 11);
}

// Values that are not entries (an int, text, three bytes) empty the slot: the request clears at
// once, and the pipeline unbinds only when the queued removal fires.
TEST_F (MeterSlotBinding, AValueThatIsNoNodeEntryUnbinds)
{
    nodeAt (9, 0x999);
    const int slot = ParamId::levelsSlots.right.at (7);

    for (const auto& garbage : { juce::var (5), juce::var ("node"), bytesVar ({ 1, 2, 3 }) })
    {
        // Rebinding at the start of each pass gives every bad value a bound slot to clear.
        bindSlot (slot, 0x999);
        ASSERT_EQ (registry->getPipeline (slot)->getBoundNodeId(), 0x999u);

        params.set (slot, garbage);
        EXPECT_EQ (wantedFrom (9), 0u);
        EXPECT_TRUE (registry->hasPendingRemoval (slot));
        // fireRemoval runs the queued removal now; ASSERT because the next check depends on it.
        ASSERT_TRUE (Access::fireRemoval (*registry, slot));
        EXPECT_EQ (registry->getPipeline (slot)->getBoundNodeId(), 0u);
        qvtest::pumpPending();
    }
}
} // namespace
