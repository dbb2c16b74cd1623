// End to end through a node: the node plug-in measures a steady sine, the hub reads it from the
// segment for the slot it is bound to, and the unit's polls get data reports that carry the sine
// once the bridge's smoothing has settled: levels, analyser, correlation and the LED bar.

#include "NodeLinkTestSupport.h"

#include "BridgeTestSupport.h"
#include "NodeRegistryTestSupport.h"
#include "UnitScreenReports.h"
#include "hub/hardware/frames/HidNaPrms_Levels.h"
#include "hub/hardware/frames/HidValue.h"
#include "node/processor/DrakNodePluginInstance.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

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

    /** The next block of a 997 Hz sine, at half scale in the left channel and the right
        channel's share of it in the right. */
    juce::AudioBuffer<float>& nextBlock()
    {
        for (int i = 0; i < block.getNumSamples(); ++i, ++sample)
        {
            const auto v =
                0.5 * std::sin (juce::MathConstants<double>::twoPi * 997.0 * (double) sample / 48000.0);
            block.setSample (0, i, (float) v);
            block.setSample (1, i, (float) (rightShare * v));
        }
        return block;
    }

    /** Prepares hub and node and waits for the node's slot; its node id, or 0. */
    juce::int32 startNode()
    {
        hub.prepareToPlay (48000.0, 512);
        node.prepareToPlay (48000.0, 512);
        if (! qvtest::pumpUntil ([this] { return node.getShmWriter().getSlotHandle() != nullptr; }))
            return 0;
        return (juce::int32) node.getShmWriter().getCurrentNodeId();
    }

    /** The slot binding that names the node, as dropping its entry on a meter slot does. */
    juce::var nodeBinding (juce::int32 nodeId)
    {
        return regtest::nodeEntry (nodeId, 1, "", node.getShmWriter().getSlotHandle()->getClaimedSlot())
            .toVar();
    }

    DrakNodePluginInstance node;
    double rightShare = 1.0;
    juce::AudioBuffer<float> block { 2, 512 };
    juce::MidiBuffer midi;
    long long sample = 0;
};

TEST_F (HubNodeToUnitTest, ASineOnANodeReachesTheLevelsReport)
{
    const auto nodeId = startNode();
    ASSERT_NE (nodeId, 0);
    ASSERT_GE (node.getShmWriter().getSlotHandle()->getClaimedSlot(), 0);

    show (qvtest::typeOf (juce::qv::ScreenType::levels), qvtest::typeOf (juce::qv::ScreenType::intro));
    set (Drak_ParamId::levelsSlots.left.first, nodeBinding (nodeId));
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
//==============================================================================
/** A screen fed by the node on the left screen, and what its reports must carry once settled. */
struct ScreenCase
{
    const char* name;
    juce::qv::ScreenType type;
    int slotId;
    double rightShare;
    std::function<std::string (const qvtest::LatestReports&)> mismatches;
};

void PrintTo (const ScreenCase& c, std::ostream* os) { *os << c.name; }

class HubNodeScreenToUnitTest
    : public HubNodeToUnitTest
    , public ::testing::WithParamInterface<ScreenCase>
{
};

TEST_P (HubNodeScreenToUnitTest, ASineOnANodeReachesTheScreensReports)
{
    const auto& c = GetParam();
    const auto nodeId = startNode();
    ASSERT_NE (nodeId, 0);
    ASSERT_GE (node.getShmWriter().getSlotHandle()->getClaimedSlot(), 0);

    set (Drak_ParamId::ledBarType.left, 3); // two bars, one per channel
    show (qvtest::typeOf (c.type), qvtest::typeOf (juce::qv::ScreenType::intro));
    set (c.slotId, nodeBinding (nodeId));
    startStreaming();
    runConfiguration();
    rightShare = c.rightShare;

    qvtest::LatestReports latest;
    const auto step = [&]
    {
        node.processBlock (nextBlock(), midi);
        const auto answer = pollAgreeing();
        if (answer.length > 0)
            latest[answer.id()] = answer.bytes;
    };

    // The node plays on while the unit polls, until the reports show the sine, and on for a while.
    ASSERT_TRUE (qvtest::pumpUntil (
        [&]
        {
            step();
            return c.mismatches (latest).empty();
        },
        20000))
        << c.mismatches (latest);
    for (int i = 0; i < 50; ++i)
        step();
    EXPECT_EQ (c.mismatches (latest), "");
}

INSTANTIATE_TEST_SUITE_P (
    Screens,
    HubNodeScreenToUnitTest,
    ::testing::Values (
        ScreenCase { "Analyser",
                     juce::qv::ScreenType::spectrum,
                     Drak_ParamId::spectrumSlot.left,
                     1.0,
                     [] (const qvtest::LatestReports& r)
                     { return qvtest::analyser::mismatches (r, 0, 997.0, 20.0 * std::log10 (0.5)); } },
        ScreenCase {
            "Correlation30",
            juce::qv::ScreenType::correlation30,
            Drak_ParamId::correlation30Slot.left,
            -1.0,
            [] (const qvtest::LatestReports& r)
            { return qvtest::correlation::mismatches (r, 0, juce::qv::ScreenType::correlation30, -1); } },
        ScreenCase { "Correlation3InPhase",
                     juce::qv::ScreenType::correlation3,
                     Drak_ParamId::correlation3Slot.left,
                     1.0,
                     [] (const qvtest::LatestReports& r) {
                         return qvtest::correlation::mismatches (r, 0, juce::qv::ScreenType::correlation3, 1);
                     } },
        ScreenCase { "LedBar",
                     juce::qv::ScreenType::ledBar,
                     Drak_ParamId::ledBarSlot.left,
                     0.5,
                     [] (const qvtest::LatestReports& r)
                     { return qvtest::ledBar::mismatchesForType3 (r, 0); } }),
    [] (const ::testing::TestParamInfo<ScreenCase>& screenCase)
    { return std::string (screenCase.param.name); });
} // namespace
