// The screens' meter types decide which node pipelines are read; the VU variants choose the cell a
// single VU shows.

#include "NodeRegistryTestSupport.h"

using namespace regtest;

namespace
{
// Both screen fixtures build the registry before each test, and showLeft writes the left screen's
// meter type parameter, so any test can switch what screen 0 shows.
class ScreenTypes : public RegistryFixture
{
protected:
    void SetUp() override { build(); }

    void showLeft (ScreenType type) { params.set (ParamId::screenMeterType.left, toInt (type)); }
};

// Going from levels to the K-meter family clears slot 1's request word at once and leaves only the
// K-meter bit pending. Both level pipelines are queued for removal but stay listed until the
// delayed release fires.
TEST_F (ScreenTypes, AnotherFamilyReleasesTheOldMetersAfter300msKeepingTheirBindings)
{
    showLeft (ScreenType::levels);
    nodeAt (1, 0x101);
    nodeAt (2, 0x202);
    const int first = ParamId::levelsSlots.left.at (0), second = ParamId::levelsSlots.left.at (1);
    bindSlot (first, 0x101);
    bindSlot (second, 0x202);
    ASSERT_TRUE (listed (first));
    ASSERT_TRUE (listed (second));

    showLeft (ScreenType::kMeter);

    // the nodes are told at once that the level meters are no longer wanted
    EXPECT_EQ (registry->getSlotRequestWord (1), 0u);
    EXPECT_EQ (pendingRequestWord (1), 2u); // the K-meter screen's bit alone
    EXPECT_TRUE (registry->hasPendingRemoval (first));
    EXPECT_TRUE (registry->hasPendingRemoval (second));
    EXPECT_TRUE (listed (first));

    // pumpUntil lets the queued removals run instead of sleeping for a fixed time, and the
    // assertion fails if they never take both pipelines off the list.
    ASSERT_TRUE (qvtest::pumpUntil ([&] { return ! listed (first) && ! listed (second); }));
    // A release only unlists the pipeline and drops the request; the bound slot and the entry the
    // hub owns for it stay, which is why switching back needs no rebinding.
    for (const auto& [id, slot] : { std::pair { first, 1 }, std::pair { second, 2 } })
    {
        EXPECT_EQ (registry->getPipeline (id)->getBoundSlot(), slot);
        EXPECT_TRUE (ownsEntry (slot));
    }

    // back to levels: listed and asked for again at once
    showLeft (ScreenType::levels);
    EXPECT_TRUE (listed (first));
    // The level-meter bit 4 fills both halves of the word, so (4 << 16) | 4; the high half is the
    // one the recall test compares against MeterType::levels.
    EXPECT_EQ (registry->getSlotRequestWord (1), (4u << 16) | 4u);
}

// Switching ledBar → spectrum → ledBar before the release fires cancels the queued removal. The
// pump then waits for the remover count to reach 0, so a late removal would have unlisted the LED
// bar.
TEST_F (ScreenTypes, BackWithinThe300msTheMeterKeepsBeingRead)
{
    showLeft (ScreenType::ledBar);
    nodeAt (3, 0x303);
    bindSlot (ParamId::ledBarSlot.left, 0x303);

    showLeft (ScreenType::spectrum);
    showLeft (ScreenType::ledBar);

    EXPECT_FALSE (registry->hasPendingRemoval (ParamId::ledBarSlot.left));
    qvtest::pumpUntil ([&] { return Access::removerCount (*registry) == 0; });
    EXPECT_TRUE (listed (ParamId::ledBarSlot.left));
}

// correlation30 and correlation10 share a family, so no remover is created. Both variants stay
// listed and the low half of the pending word names correlation10.
TEST_F (ScreenTypes, WithinAFamilyNothingIsReleasedAndTheNewVariantIsListed)
{
    nodeAt (4, 0x404);
    showLeft (ScreenType::correlation30);
    bindSlot (ParamId::correlation30Slot.left, 0x404);
    ASSERT_TRUE (listed (ParamId::correlation30Slot.left));

    showLeft (ScreenType::correlation10);

    EXPECT_EQ (Access::removerCount (*registry), 0u);
    EXPECT_TRUE (listed (ParamId::correlation30Slot.left));
    EXPECT_TRUE (listed (ParamId::correlation10Slot.left));
    EXPECT_EQ (pendingRequestWord (4) & 0xffff, MeterType::correlation10);

    // isSameMeterFamily is checked on raw type numbers: 5 and 8 or 13 and 14 share a family, 12
    // and 13 do not. 18 and -1 are not even in a family with themselves.
    EXPECT_TRUE (Drak_NodesManager::isSameMeterFamily (5, 8));
    EXPECT_TRUE (Drak_NodesManager::isSameMeterFamily (13, 14));
    EXPECT_TRUE (Drak_NodesManager::isSameMeterFamily (2, 2));
    EXPECT_FALSE (Drak_NodesManager::isSameMeterFamily (12, 13));
    EXPECT_FALSE (Drak_NodesManager::isSameMeterFamily (18, 18));
    EXPECT_FALSE (Drak_NodesManager::isSameMeterFamily (-1, -1));
}

// Index 8 + 3 lands on the right screen's bar 3, as the checks on getLevelPipeline (1, 3) and (1,
// 2) show.
TEST_F (ScreenTypes, LevelMetersTakeTheirRmsModesBeforeTheyAreListed)
{
    // set behind the registry's back: only the screen change can bring it to the updater
    params.setNonAutomatableValue (registry.get(), ParamId::levelConfigRms (8 + 3), 2);

    params.set (ParamId::screenMeterType.right, toInt (ScreenType::levels));

    auto& updater = registry->getLevelPipeline (1, 3).getTypedUpdater();
    // The mode waits in the updater until its next tick, so before this call getRmsMode would not
    // yet show 2; bar 2 keeps its default 0.
    updater.tick (0.0); // the reader thread's next pass takes it
    EXPECT_EQ (updater.getRmsMode(), 2);
    EXPECT_EQ (registry->getLevelPipeline (1, 2).getTypedUpdater().getRmsMode(), 0);
}

// Walking 14, 13, 9, 99, 14: type 13 and the out-of-range 99 leave the remembered type unchanged
// (14, then 9), while 14 and 9 are stored.
TEST_F (ScreenTypes, TheVuScreenRemembersTheLastTypeThatWasNoSingleVu)
{
    auto& last = Access::lastNonSingleVuType (*registry)[0];

    for (const auto& [type, expected] : { std::pair { 14, 14 }, { 13, 14 }, { 9, 9 }, { 99, 9 }, { 14, 14 } })
    {
        params.set (ParamId::screenMeterType.left, type);
        EXPECT_EQ (last, expected) << type;
    }
}

TEST_F (ScreenTypes, AShownSettingChangeReachesTheNodeAtOnce)
{
    nodeAt (5, 0x505);
    params.set (ParamId::screenMeterType.right, toInt (ScreenType::loudnessVariant2));
    bindSlot (ParamId::lufsSlotA.right, 0x505);

    params.set (ParamId::lufsTarget.right, -14.0);
    Shm_RequestData request {};
    // tryGetRequest reads back what the registry wrote into slot 5, the node's slot. With a target
    // of -14 the packed config entry 40 holds 190.
    ASSERT_TRUE (registry->getReader().tryGetRequest (5, request));
    EXPECT_EQ (request.config[40], 190);

    // the VU style re-applies a shown VU screen, which sends each bound cell the new style
    params.set (ParamId::screenMeterType.right, toInt (ScreenType::quadVu));
    bindSlot (ParamId::quadVuSlots.right.at (1), 0x505);
    params.set (ParamId::vuStyle, 3);
    ASSERT_TRUE (registry->getReader().tryGetRequest (5, request));
    EXPECT_EQ (request.requestWord & 0xffff, MeterType::vu);
    EXPECT_EQ (request.config[0], 3);

    // a level reset of a screen that does not show levels is not carried out
    params.set (ParamId::levelReset.right.at (0), true);
    // The right screen shows quad VU here, so the levels config for screen 1 keeps its reset entry
    // 5 at 0.
    EXPECT_EQ (registry->getMeterConfig (1).pack (MeterType::levels, 0)[5], 0);

    // a reset of a shown bar reaches the node's request and that bar pair alone
    params.set (ParamId::screenMeterType.right, toInt (ScreenType::levels));
    bindSlot (ParamId::levelsSlots.right.at (2), 0x505);
    // Bars 1 and 2 both receive the same -9 dB result so that a reset of bar 2 alone can be told
    // apart from a reset of the whole screen.
    juce::qv::dsp_meter::MData_LEVEL loud;
    for (int c = 0; c < 2; ++c)
        loud.level[c] = loud.peakHold[c] = loud.peakMax[c] = -9.0f;
    Shm_ResultData result {};
    ShmPayloadCodec::pack (loud, 1.0, result);
    for (int bar = 1; bar <= 2; ++bar)
        registry->getLevelPipeline (1, bar).getTypedUpdater().update (result);

    params.set (ParamId::levelReset.right.at (2), true);
    ASSERT_TRUE (registry->getReader().tryGetRequest (5, request));
    EXPECT_EQ (request.requestWord & 0xffff, MeterType::levels);
    EXPECT_EQ (request.config[5], 1);

    // After the updater's tick, bar 2's peak max falls to floorLevel while bar 1 keeps -9, so the
    // reset reached the one bar pair only.
    for (int bar = 1; bar <= 2; ++bar)
    {
        auto& updater = registry->getLevelPipeline (1, bar).getTypedUpdater();
        updater.tick (0.0); // the reader thread's next pass takes it
        EXPECT_EQ (updater.getHeldRecord().peakMax[0],
                   bar == 2 ? juce::qv::dsp_meter::MData_LEVEL::floorLevel : -9.0f)
            << bar;
    }
}

// Each VU test starts with cell 2 of the left quad VU bound to node 0x707 in slot 7. The single VU
// entry names 0x606 in slot 6, and the left screen shows the quad VU.
class VuVariants : public ScreenTypes
{
protected:
    void SetUp() override
    {
        ScreenTypes::SetUp();
        nodeAt (6, 0x606);
        nodeAt (7, 0x707);
        bindSlot (ParamId::quadVuSlots.left.at (2), 0x707, 1, 7);
        params.set (ParamId::singleVuNodeEntry, nodeEntry (0x606, 1, "", 6).toVar());
        showLeft (ScreenType::quadVu);
    }

    ShmPipeline_VU_dbfs& cell() { return registry->getVuPipeline (0, 2); }
};

// With no editor open, variant 2 pushes screen type 13 to the owner and points cell 2's pipeline
// at the single VU node 0x606. The cell's own parameter keeps 0x707, so variant 4 can push 14 and
// restore slot 7.
TEST_F (VuVariants, WithoutTheHubsEditorTheScreenTypeFollowsTheVariant)
{
    params.set (ParamId::vuVariant.left, 2);
    EXPECT_EQ (owner.pushedTypes,
               (std::vector<std::pair<int, int>> { { ParamId::screenMeterTypes.left, 13 } }));
    EXPECT_EQ (cell().getBoundNodeId(), 0x606u);
    EXPECT_EQ (cell().getBoundSlot(), 6);
    EXPECT_EQ (nodeIdOf (ParamId::quadVuSlots.left.at (2)), 0x707); // the cell's own binding stays

    // the pushed type arrives, then the quad VU comes back with the type shown before
    showLeft (ScreenType::singleVu);
    owner.pushedTypes.clear();
    params.set (ParamId::vuVariant.left, 4);
    EXPECT_EQ (owner.pushedTypes,
               (std::vector<std::pair<int, int>> { { ParamId::screenMeterTypes.left, 14 } }));
    EXPECT_EQ (cell().getBoundNodeId(), 0x707u);
    EXPECT_EQ (cell().getBoundSlot(), 7);
}

// With the editor open the owner receives no pushed types, yet the cell still follows each
// variant's binding.
TEST_F (VuVariants, WithTheHubsEditorOpenItsViewsChooseTheScreenType)
{
    owner.editorOpen = true;

    params.set (ParamId::vuVariant.left, 2);
    EXPECT_EQ (cell().getBoundNodeId(), 0x606u);
    params.set (ParamId::vuVariant.left, 4);
    EXPECT_EQ (cell().getBoundNodeId(), 0x707u);
    EXPECT_TRUE (owner.pushedTypes.empty());
}

// Variant 7 is stored in the variant state but pushes nothing and rebinds nothing. No left cell
// takes the single VU node 0x606.
TEST_F (VuVariants, AVariantOutsideTheFiveBindsNothingButIsKept)
{
    const auto pushedBefore = owner.pushedTypes.size();

    params.set (ParamId::vuVariant.left, 7);

    EXPECT_EQ (Access::vuVariantState (*registry)[0], 7);
    EXPECT_EQ (owner.pushedTypes.size(), pushedBefore);
    EXPECT_EQ (cell().getBoundNodeId(), 0x707u);
    for (int c = 0; c < 4; ++c)
        EXPECT_NE (registry->getVuPipeline (0, c).getBoundNodeId(), 0x606u);
}
} // namespace
