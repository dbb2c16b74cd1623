// The hub and a node in another process, meeting through the segment: a node bound to a shown meter
// feeds it, a screen change lets it go, and a saved binding finds its node again after a state load.

#include "HubProcessorTestAccess.h"
#include "NodeRegistryTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Hub = Drak_PluginInstance;
using Access = Drak_NodesManagerTestAccess;
using namespace juce::qv::dsp_meter;

/** What the node measures, for every meter type the hub wants from it: the control block's level. */
void publishWanted (const shmtest::FakeNode& node, uint32_t wanted, float level, double time)
{
    Shm_ResultData data {};

    if ((wanted & MeterType::kMeter) != 0)
    {
        MData_KMTR<2> kmeter;
        for (int c = 0; c < 2; ++c)
            kmeter.peak[c] = kmeter.peakHold[c] = kmeter.rms[c] = kmeter.rmsHold[c] = level;
        ShmPayloadCodec::pack (kmeter, time, data);
        node.write (MeterType::kMeter, data, wanted);
    }

    if ((wanted & MeterType::levels) != 0)
    {
        MData_LEVEL levels;
        for (int c = 0; c < 2; ++c)
            levels.level[c] = levels.peakHold[c] = levels.peakMax[c] = level;
        ShmPayloadCodec::pack (levels, time, data);
        node.write (MeterType::levels, data, wanted);
    }
}

juce::var entryFor (juce::int32 nodeId, int slot) { return regtest::nodeEntry (nodeId, 1, "", slot).toVar(); }

bool isListed (Drak_NodesManager& registry, int paramId)
{
    const auto list = registry.getWorker().getPipelines();
    return std::find (list.begin(), list.end(), registry.getPipeline (paramId)) != list.end();
}

const std::string segmentName() { return Drak_NodesManager::getDefaultSegmentName().toStdString(); }

TEST (HubNodeLinkEndToEnd, ANodeBoundToAShownMeterFeedsItUntilTheScreenShowsAnotherMeter)
{
    Hub hub;
    auto& params = hub.getDrakParamsManager();
    auto& registry = hub.getNodesManager();
    hub.prepareToPlay (48000.0, 256);
    params.setNonAutomatableValue (nullptr, ParamId::screenMeterType.left, toInt (ScreenType::kMeter));

    regtest::NodeProcess node (segmentName().c_str(), 0x4e01, 0, "Drums", ShmSeconds::now(), publishWanted);
    const auto slot = node.waitForClaim();
    ASSERT_GE (slot, 0);
    node.state().level = -9.0f;

    params.setNonAutomatableValue (nullptr, ParamId::kMeterSlot.left, entryFor (0x4e01, slot));

    // the reader thread writes the request, the node answers it, the meter's response shows it
    auto& updater = registry.getKMeterPipeline (0).getTypedUpdater();
    EXPECT_TRUE (shmtest::waitFor (
        [&]
        {
            node.round (ShmSeconds::now());
            MData_KMTR<2> response;
            updater.readPublished (response);
            return (node.state().wantedMask.load() & MeterType::kMeter) != 0 && response.peak[0] > -12.0f;
        }));

    params.setNonAutomatableValue (nullptr, ParamId::screenMeterType.left, toInt (ScreenType::levels));

    // the node hears that the K-meter is no longer wanted; 300 ms later the hub stops reading it
    EXPECT_TRUE (shmtest::waitFor (
        [&]
        {
            node.round (ShmSeconds::now());
            return (node.state().wantedMask.load() & MeterType::kMeter) == 0;
        }));
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return ! isListed (registry, ParamId::kMeterSlot.left); }));
    EXPECT_EQ (registry.getPipeline (ParamId::kMeterSlot.left)->getBoundNodeId(), 0x4e01u);
}

class SavedBindingAcrossStates : public ::testing::Test
{
protected:
    /** A state in which the left screen shows levels and its third level slot shows the node; the
        node has left since. */
    juce::MemoryBlock stateWithNode (juce::uint32 nodeId)
    {
        juce::MemoryBlock state;
        Hub source; // the segment exists before the node attaches
        source.getDrakParamsManager().pushScreenMeterType (ParamId::screenMeterTypes.left,
                                                           toInt (ScreenType::levels));
        int slot = -1;
        {
            regtest::NodeProcess node (segmentName().c_str(), nodeId, 0, "Saved", ShmSeconds::now());
            slot = node.waitForClaim();
            EXPECT_GE (slot, 0);
            source.getDrakParamsManager().setNonAutomatableValue (nullptr,
                                                                  levelSlot,
                                                                  entryFor ((juce::int32) nodeId, slot));
            EXPECT_EQ (source.getNodesManager().getPipeline (levelSlot)->getBoundNodeId(), nodeId);
            source.getStateInformation (state);
        }

        shmtest::RawMapping mapping (segmentName().c_str());
        if (slot >= 0)
            ShmSlotOps::clearStaleSlot (mapping->slots[slot]);
        return state;
    }

    juce::int32 boundNode (Hub& hub)
    {
        return juce::NodeEntry::fromVar (hub.getDrakParamsManager().getNonAutomatableValue (levelSlot))
            .nodeId;
    }

    const int levelSlot = ParamId::levelsSlots.left.at (2);
};

TEST_F (SavedBindingAcrossStates, ALoadedBindingIsMadeOnceItsNodeAppears)
{
    const auto state = stateWithNode (0x5e01);

    Hub restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    auto& registry = restored.getNodesManager();
    ASSERT_TRUE (registry.hasPendingRecall (levelSlot));
    EXPECT_EQ (boundNode (restored), 0);

    regtest::NodeProcess node (segmentName().c_str(), 0x5e01, 0, "Back", ShmSeconds::now(), publishWanted);
    const auto slot = node.waitForClaim();
    ASSERT_TRUE (Access::tickRecall (registry, levelSlot));

    EXPECT_EQ (boundNode (restored), 0x5e01);
    EXPECT_EQ (registry.getPipeline (levelSlot)->getBoundSlot(), slot);

    // the restored screen shows levels again, so the node is asked for them and feeds the slot
    restored.prepareToPlay (48000.0, 256);
    node.state().level = -9.0f;
    auto& updater = registry.getLevelPipeline (0, 2).getTypedUpdater();
    EXPECT_TRUE (qvtest::pumpUntil (
        [&]
        {
            node.round (ShmSeconds::now());
            MData_LEVEL response;
            updater.readPublished (response);
            return (node.state().wantedMask.load() & MeterType::levels) != 0
                   && std::abs (response.peakMax[0] - -9.0f) < 0.01f;
        }));
}

TEST_F (SavedBindingAcrossStates, ALoadedBindingWhoseNodeNeverComesEmptiesTheSlot)
{
    const auto state = stateWithNode (0x5e02);

    // the slot shows another node when the state arrives
    regtest::NodeProcess other (segmentName().c_str(), 0x5e03, 0, "Other", ShmSeconds::now());
    const auto otherSlot = other.waitForClaim();
    Hub restored;
    auto& params = restored.getDrakParamsManager();
    params.setNonAutomatableValue (nullptr, levelSlot, entryFor (0x5e03, otherSlot));

    restored.setStateInformation (state.getData(), (int) state.getSize());
    auto& registry = restored.getNodesManager();
    int ticks = 0;
    while (Access::tickRecall (registry, levelSlot))
        ++ticks;
    EXPECT_EQ (ticks, 11);

    ASSERT_TRUE (qvtest::pumpUntil ([&] { return ! registry.hasPendingRecall (levelSlot); }));
    EXPECT_EQ (boundNode (restored), 0);
    EXPECT_EQ (registry.getSlotRequestWord (otherSlot), 0u);
}
} // namespace
