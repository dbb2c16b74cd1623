/*  One tick of the node registry's one-second timer on the message thread (hub heartbeat, scan of
    the 64 slots, node list, write-backs to the parameters that show nodes, a copy of the list for
    the node list panel) with 64 live nodes and the 38 node pipelines bound to them, each meter slot's
    name, colour and stereo parameters following its node.

    Configurations: nothing changed since the last tick (the usual case), and every node renamed
    and recoloured before each tick (the most a tick can have to push).
*/

#include "hub/node_link/Drak_NodesManager.h"
#include "hub/node_link/MeterTypeMasks.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "shm_format/ShmSlotOps.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
constexpr int nodeCount = 64;
constexpr juce::uint32 firstNodeId = 0x20000;

struct BenchOwner : Drak_NodeRegistryOwner
{
    juce::String label { "Dialrack" };
    juce::uint32 colour = juce::NodeEntry::defaultColour;
    bool fromHost = false;

    juce::String getInstanceLabel() const override { return label; }
    void setInstanceLabel (const juce::String& l) override { label = l; }
    juce::uint32 getInstanceColour() const noexcept override { return colour; }
    void setInstanceColour (juce::uint32 c) noexcept override { colour = c; }
    bool isLabelFromHost() const noexcept override { return fromHost; }
    void setLabelFromHost (bool h) noexcept override { fromHost = h; }
    bool isOutputStereo() const override { return true; }
    void setInternalMeterRequest (juce::uint16, int, int, bool) override {}
    bool isHubEditorOpen() const override { return false; }
    void pushScreenMeterType (int, int) override {}
};

/** The hub's parameter table with its defaults; listeners are what the tick pays for. */
struct BenchParams : juce::QvParamsManager
{
    BenchParams()
    {
        for (int id = 0; id < Drak_ParamsManager::numParameters; ++id)
            addNonAutomatableParameter (Drak_ParamsManager::getDefaultValue (id));
    }
};

Shm_Segment* mapSegment (const std::string& name)
{
    const auto fd = shm_open (name.c_str(), O_RDWR, 0);
    if (fd < 0)
        return nullptr;
    auto* address = mmap (nullptr, sizeof (Shm_Segment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close (fd);
    return address != MAP_FAILED ? static_cast<Shm_Segment*> (address) : nullptr;
}

void runTick (benchmark::State& state, bool renameEveryTick)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string name = "/com.quorvane.bench.registry." + std::to_string (getpid());
    shm_unlink (name.c_str());

    BenchOwner owner;
    BenchParams params;
    Drak_NodesManager::Options options;
    options.segmentName = name;
    auto registry = std::make_unique<Drak_NodesManager> (owner, params, std::move (options));
    registry->stopTimer(); // the benchmark drives the ticks

    auto* segment = mapSegment (name);
    if (segment == nullptr)
    {
        state.SkipWithError ("no segment");
        return;
    }

    // live nodes whose heartbeat stays ahead of the hub's clock for the whole run
    for (int i = 0; i < nodeCount; ++i)
    {
        auto& slot = segment->slots[i];
        shmStore (slot.nodeId, firstNodeId + (juce::uint32) i);
        shmStore (slot.heartbeat, ShmSeconds::now() + 3600);
        shmStore (slot.stereo, (uint8_t) 1);
        ShmSlotOps::writeLabel (slot, "Node " + juce::String (i));
        shmStore (slot.inUse, (uint8_t) 1);
    }

    // every meter slot bound to a node, its parameters following that node
    for (const auto& row : juce::qv::node_link::meterSlots)
    {
        int nodeId = (int) firstNodeId + (row.paramId % nodeCount);
        const auto slot = registry->getReader().claimRequestEntry (nodeId);
        registry->getPipeline (row.paramId)->setBinding (slot, (juce::uint32) nodeId);
        registry->setLabelFollower (row.nameParamId, (juce::uint32) nodeId, true);
        registry->setColourFollower (row.colourParamId, (juce::uint32) nodeId, true);
        registry->setStereoFollower (row.stereoParamId, (juce::uint32) nodeId, true);
    }

    size_t listed = 0;
    registry->setNodeListCallback ([&listed] (std::vector<juce::NodeEntry> list) { listed = list.size(); });
    registry->timerCallback();

    int round = 0;
    for (auto _ : state)
    {
        if (renameEveryTick)
        {
            ++round;
            for (int i = 0; i < nodeCount; ++i)
            {
                ShmSlotOps::writeLabel (segment->slots[i],
                                        "Node " + juce::String (i) + (round % 2 ? " A" : " B"));
                shmStore (segment->slots[i].colour, 0xff000000u | (juce::uint32) (round * 64 + i));
            }
        }

        registry->timerCallback();
    }

    state.counters["listed"] = (double) listed;
    state.counters["bound_pipelines"] = (double) juce::qv::node_link::meterSlots.size() - 2; // A and B share
    registry.reset();
    munmap (segment, sizeof (Shm_Segment));
    shm_unlink (name.c_str());
}
} // namespace

static void BM_RegistryTick_Unchanged (benchmark::State& state) { runTick (state, false); }

static void BM_RegistryTick_EveryNodeRenamed (benchmark::State& state) { runTick (state, true); }

BENCHMARK (BM_RegistryTick_Unchanged)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RegistryTick_EveryNodeRenamed)->Unit (benchmark::kMicrosecond);
