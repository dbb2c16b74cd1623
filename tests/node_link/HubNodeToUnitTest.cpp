// End to end through a node: the node plug-in measures a steady sine, the hub reads it from the
// segment for the levels slot it is bound to, and the unit's polls get levels reports that carry
// the sine once the bridge's smoothing has settled.

#include "NodeLinkTestSupport.h"

#include "hub/hardware/frames/HidNaPrms_Levels.h"
#include "hub/hardware/frames/HidValue.h"
#include "node/DrakNodePluginInstance.h"
#include "tests/hub_hardware_link/BridgeTestSupport.h"
#include "tests/hub_node_link/NodeRegistryTestSupport.h"

#include <cmath>

namespace
{
/** Hub and node meet on a segment of the test's own, set before either is built. */
struct OwnSegment
{
    shmtest::ScopedSegmentName name;

    OwnSegment()
    {
        Drak_NodesManager::setSegmentNameOverride (name.str());
        juce::QvSharedMemorySegment::setSegmentNameOverride (name.str());
    }

    ~OwnSegment()
    {
        Drak_NodesManager::setSegmentNameOverride ({});
        juce::QvSharedMemorySegment::setSegmentNameOverride ({});
    }
};

class HubNodeToUnitTest
    : public OwnSegment
    , public qvtest::WrapperFixture
{
protected:
    void TearDown() override
    {
        node.releaseResources();
        hub.releaseResources();
    }

    /** The next block of a 997 Hz sine at half scale in both channels. */
    juce::AudioBuffer<float>& nextBlock()
    {
        for (int i = 0; i < block.getNumSamples(); ++i, ++sample)
        {
            const auto v =
                (float) (0.5
                         * std::sin (juce::MathConstants<double>::twoPi * 997.0 * (double) sample / 48000.0));
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }
        return block;
    }

    DrakNodePluginInstance node;
    juce::AudioBuffer<float> block { 2, 512 };
    juce::MidiBuffer midi;
    long long sample = 0;
};

TEST_F (HubNodeToUnitTest, ASineOnANodeReachesTheLevelsReport)
{
    hub.prepareToPlay (48000.0, 512);
    node.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (qvtest::pumpUntil ([this] { return node.getShmWriter().getSlotHandle() != nullptr; }));
    auto* handle = node.getShmWriter().getSlotHandle();
    ASSERT_GE (handle->getClaimedSlot(), 0);
    const auto nodeId = (juce::int32) node.getShmWriter().getCurrentNodeId();

    show (qvtest::typeOf (juce::qv::ScreenType::levels), qvtest::typeOf (juce::qv::ScreenType::intro));
    set (Drak_ParamId::levelsSlots.left.first,
         regtest::nodeEntry (nodeId, 1, "", handle->getClaimedSlot()).toVar());
    startStreaming();
    runConfiguration();

    const double sinePeakDb = 20.0 * std::log10 (0.5);
    const int levelBar = Drak_ParamId::levelData.left.first;
    const auto value = [this] (int id) { return (double) params.getNonAutomatableValue (id); };

    qvtest::Bytes latest {};
    bool sent = false;
    const auto poll = [&]
    {
        const auto answer = pollAgreeing();
        if (answer.id() == 201)
        {
            latest = answer.bytes;
            sent = true;
        }
    };

    // The node plays on while the unit polls; the bars reach the sine's peak.
    EXPECT_TRUE (qvtest::pumpUntil (
        [&]
        {
            node.processBlock (nextBlock(), midi);
            poll();
            return std::abs (value (levelBar) - sinePeakDb) < 0.1
                   && std::abs (value (levelBar + 1) - sinePeakDb) < 0.1;
        },
        10000))
        << "levels " << value (levelBar) << " / " << value (levelBar + 1);

    for (int i = 0; i < 4; ++i)
        poll();
    ASSERT_TRUE (sent);

    // The codes on the floor set by the label of the screen's eighth meter.
    const auto floorDb =
        (float) (int) params.getNonAutomatableValue (Drak_ParamId::levelConfigScaleLabel (7));
    const int expectedCode = HidValue::toLevelCode (sinePeakDb, floorDb);
    ASSERT_GT (expectedCode, 0);
    ASSERT_LT (expectedCode, 399);
    for (int bar = 0; bar < 2; ++bar)
    {
        const auto* word = latest.data() + 1 + 3 * bar;
        const int packed = word[0] | (word[1] << 8) | (word[2] << 16);
        EXPECT_EQ (packed & 0x1ff, expectedCode) << "level, bar " << bar;
        EXPECT_EQ ((packed >> 18) & 1, 0) << "clip, bar " << bar;
    }
}
} // namespace
