// The shipped hub and node processors meeting through the segment: a node fed a sine, bound to a
// meter of each type in turn, shows the hub what it measured.

#include "NodeLinkTestSupport.h"

#include "NodeRegistryTestSupport.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "node/processor/DrakNodePluginInstance.h"

using namespace juce::qv::dsp_meter;
using juce::qv::ScreenType;
namespace HubId = Drak_ParamId;

namespace
{
// Points the hub's node manager and the node's segment at one scoped name, before either is built,
// so they meet on a segment of the test's own; the destructor clears both.
struct HubAndNode : ::testing::Test
{
    shmtest::ScopedSegmentName name;

    HubAndNode()
    {
        Drak_NodesManager::setSegmentNameOverride (name.str());
        juce::QvSharedMemorySegment::setSegmentNameOverride (name.str());
    }

    ~HubAndNode() override
    {
        Drak_NodesManager::setSegmentNameOverride ({});
        juce::QvSharedMemorySegment::setSegmentNameOverride ({});
    }
};

/** One meter type: the screen that shows it, the left screen's slot, and one value read on either
    side (the hub's node-fed updater, the node's engine). */
struct MeterRow
{
    // Shown in the trace of the row being checked.
    const char* what;
    ScreenType screen;
    // The hub parameter that binds the left screen's meter to a node.
    int slotParam;
    std::function<float (Drak_NodesManager&)> hubValue;
    std::function<float (DrakNodePluginInstance&)> nodeValue;
    float low, high; // where the node's reading of the sine lies
};

template <typename Pipeline, typename Read>
float hubRead (Pipeline& pipeline, Read read)
{
    // The record type is taken from what getTypedUpdater() returns, with std::decay_t stripping
    // its reference.
    typename std::decay_t<decltype (pipeline.getTypedUpdater())>::RecordType record;
    pipeline.getTypedUpdater().readPublished (record);
    return read (record);
}

template <typename Pipeline, typename Read>
float nodeRead (Pipeline& pipeline, Read read)
{
    // Unlike the hub side, the node's pipeline names its engine type directly.
    typename Pipeline::EngineType::RecordType record;
    pipeline.getEngine().readLatest (record);
    return read (record);
}

float loudestBand (const MData_FFT& r)
{
    // Starting at -1000 lets any band win; an empty record returns -1000, which lies outside every
    // row's range.
    float m = -1000.0f;
    for (size_t b = 0; b < r.size(); ++b)
        m = std::max (m, r[b]);
    return m;
}

std::vector<MeterRow> meterRows()
{
    // Generic lambdas, so the rows whose records share a field name can share one.
    auto peak = [] (const auto& r) { return r.peak[0]; };
    auto phase = [] (const auto& r) { return r.mainPhase; };

    // The sine's left peak of 0.5 is about -6.02 dB, which sets the -6.5 to -5.5 range of the
    // levels, VU and LED-bar rows.
    std::vector<MeterRow> rows {
        { "K-meter",
          ScreenType::kMeter,
          HubId::kMeterSlot.left,
          [=] (Drak_NodesManager& h) { return hubRead (h.getKMeterPipeline (0), peak); },
          [=] (DrakNodePluginInstance& n) { return nodeRead (n.getKmtrPipeline(), peak); },
          5.0f,
          7.0f },
        { "levels",
          ScreenType::levels,
          HubId::levelsSlots.left.at (0),
          [] (Drak_NodesManager& h)
          { return hubRead (h.getLevelPipeline (0, 0), [] (const auto& r) { return r.peakMax[0]; }); },
          [] (DrakNodePluginInstance& n)
          { return nodeRead (n.getLevelPipeline(), [] (const auto& r) { return r.peakMax[0]; }); },
          -6.5f,
          -5.5f },
        { "loudness",
          ScreenType::loudnessVariant0,
          HubId::lufsSlotA.left,
          [] (Drak_NodesManager& h)
          { return hubRead (h.getLoudnessPipeline (0), [] (const auto& r) { return r.momentary; }); },
          [] (DrakNodePluginInstance& n)
          { return nodeRead (n.getLufsPipeline(), [] (const auto& r) { return r.momentary; }); },
          -40.0f,
          0.0f },
        { "spectrum",
          ScreenType::spectrum,
          HubId::spectrumSlot.left,
          [] (Drak_NodesManager& h) { return hubRead (h.getSpectrumPipeline (0), loudestBand); },
          [] (DrakNodePluginInstance& n) { return nodeRead (n.getFftPipeline(), loudestBand); },
          -12.0f,
          0.0f },
        { "VU",
          ScreenType::quadVu,
          HubId::quadVuSlots.left.at (0),
          [=] (Drak_NodesManager& h) { return hubRead (h.getVuPipeline (0, 0), peak); },
          [=] (DrakNodePluginInstance& n) { return nodeRead (n.getVuPipeline(), peak); },
          -6.5f,
          -5.5f },
        { "LED bar",
          ScreenType::ledBar,
          HubId::ledBarSlot.left,
          [=] (Drak_NodesManager& h) { return hubRead (h.getLedBarPipeline (0), peak); },
          [=] (DrakNodePluginInstance& n) { return nodeRead (n.getDorrPipeline(), peak); },
          -6.5f,
          -5.5f },
    };

    const ScreenType correlationScreens[] = { ScreenType::correlation30,
                                              ScreenType::correlation10,
                                              ScreenType::correlation3 };
    const int correlationSlots[] = { HubId::correlation30Slot.left,
                                     HubId::correlation10Slot.left,
                                     HubId::correlation3Slot.left };
    const char* names[] = { "correlation, 30 bands", "correlation, 10 bands", "correlation, 3 bands" };
    // One row for each correlation screen; r picks its screen, its hub slot, hub pipeline (0, r)
    // and node pipeline r, and is captured by copy so each row keeps its own.
    for (int r = 0; r < 3; ++r)
        rows.push_back (
            { names[r],
              correlationScreens[r],
              correlationSlots[r],
              [=] (Drak_NodesManager& h) { return hubRead (h.getCorrelationPipeline (0, r), phase); },
              [=] (DrakNodePluginInstance& n) { return nodeRead (n.getCorrelPipeline (r), phase); },
              0.9f,
              1.0f });

    return rows;
}

/** A 1 kHz sine at half scale, the right channel at half its level, block after block. */
struct Sine
{
    // A block of 512 samples matches the block size both processors are prepared with.
    juce::AudioBuffer<float> buffer { 2, 512 };
    // The phase carries over between calls, so the blocks join without a jump.
    double phase = 0.0;

    juce::AudioBuffer<float>& next()
    {
        // Each sample advances 2 pi * 1000 / 48000, one cycle every 48 samples.
        for (int i = 0; i < buffer.getNumSamples();
             ++i, phase += juce::MathConstants<double>::twoPi * 1000.0 / 48000.0)
        {
            const auto s = (float) (0.5 * std::sin (phase));
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, 0.5f * s);
        }
        return buffer;
    }
};
} // namespace

TEST_F (HubAndNode, TheHubReadsWhatTheNodeMeasuresForEveryMeterType)
{
    Drak_PluginInstance hub;
    hub.prepareToPlay (48000.0, 512);

    DrakNodePluginInstance node;
    node.prepareToPlay (48000.0, 512);
    // The node takes its slot asynchronously, so the test pumps until the handle appears.
    ASSERT_TRUE (qvtest::pumpUntil ([&] { return node.getShmWriter().getSlotHandle() != nullptr; }));
    auto* handle = node.getShmWriter().getSlotHandle();
    ASSERT_GE (handle->getClaimedSlot(), 0);
    const auto nodeId = (juce::int32) node.getShmWriter().getCurrentNodeId();

    auto& params = hub.getDrakParamsManager();
    auto& registry = hub.getNodesManager();
    Sine sine;
    juce::MidiBuffer midi;

    for (const auto& row : meterRows())
    {
        SCOPED_TRACE (row.what);
        // The left screen is switched to the row's meter type, then its slot is bound to an entry
        // naming this node and its claimed slot.
        params.setNonAutomatableValue (nullptr, HubId::screenMeterType.left, toInt (row.screen));
        params.setNonAutomatableValue (nullptr,
                                       row.slotParam,
                                       regtest::nodeEntry (nodeId, 1, "", handle->getClaimedSlot()).toVar());

        float hubValue = 0.0f, nodeValue = 0.0f;
        const auto agreed = qvtest::pumpUntil (
            [&]
            {
                // Each pump step feeds one more block, so the node keeps measuring while the hub
                // reads.
                node.processBlock (sine.next(), midi);
                hubValue = row.hubValue (registry);
                nodeValue = row.nodeValue (node);
                // The node must be measuring the type this screen requests, the node's reading
                // must fall in the row's range, and the hub's reading must lie within 0.5 of it.
                const auto measuring = (node.getRequestedTypes() & juce::qv::meterTypeOf (row.screen)) != 0;
                return measuring && nodeValue >= row.low && nodeValue <= row.high
                       && std::abs (hubValue - nodeValue) < 0.5f;
            },
            10000);
        EXPECT_TRUE (agreed) << "hub " << hubValue << ", node " << nodeValue;
    }
}
