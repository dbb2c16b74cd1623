#pragma once

#include "QvMessagePump.h"
#include "ShmTestSupport.h"

#include "hub/node_link/Drak_NodesManager.h"
#include "hub/node_link/MeterTypeMasks.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "shared_names/ScreenType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ParamId = Drak_ParamId;
namespace MeterType = juce::qv::MeterType;
using juce::qv::ScreenType;

/** The registry's insides that tests drive or look at directly. */
struct Drak_NodesManagerTestAccess
{
    using Registry = Drak_NodesManager;

    static int& reconnectPhase (Registry& r) { return r.reconnectPhase; }
    static bool& restorePending (Registry& r) { return r.restorePending; }
    static std::array<int, 2>& currentScreenType (Registry& r) { return r.currentScreenType; }
    static std::array<juce::uint16, 2>& currentScreenMask (Registry& r) { return r.currentScreenMask; }
    static std::array<juce::uint16, 2>& ownBoundMask (Registry& r) { return r.ownBoundMask; }

    static size_t removerCount (const Registry& r) { return r.removers.size() + r.supersededRemovers.size(); }

    /** Fires the pending removal of the parameter now, as its timer would. */
    static bool fireRemoval (Registry& r, int paramId)
    {
        const auto found = r.removers.find (paramId);
        if (found == r.removers.end())
            return false;
        found->second->timerCallback();
        return true;
    }

    static const Registry::DelayedPipelineRemover* remover (const Registry& r, int paramId)
    {
        const auto found = r.removers.find (paramId);
        return found != r.removers.end() ? found->second.get() : nullptr;
    }

    static Registry::SavedNodeConnectionRecaller* recaller (Registry& r, int paramId)
    {
        const auto found = r.recallers.find (paramId);
        return found != r.recallers.end() ? found->second.get() : nullptr;
    }

    /** One tick of the parameter's pending recall, as its timer would give it. */
    static bool tickRecall (Registry& r, int paramId)
    {
        auto* pending = recaller (r, paramId);
        if (pending == nullptr || ! pending->isTimerRunning())
            return false;
        pending->timerCallback();
        return true;
    }

    static std::array<int, 2>& lastNonSingleVuType (Registry& r) { return r.lastNonSingleVuType; }
    static std::array<int, 2>& vuVariantState (Registry& r) { return r.vuVariantState; }
    static const std::map<juce::uint32, juce::String>& savedLabels (Registry& r) { return r.savedLabels; }
    static const std::map<int, juce::uint32>& savedBindings (Registry& r) { return r.savedBindings; }
};

namespace regtest
{
/** The hub as the registry sees it: plain values the test sets and reads. */
struct FakeOwner : Drak_NodeRegistryOwner
{
    juce::String label { "Dialrack" };
    juce::uint32 colour = 0;
    bool fromHost = false;
    bool stereo = true;

    juce::String getInstanceLabel() const override { return label; }
    void setInstanceLabel (const juce::String& newLabel) override { label = newLabel; }
    juce::uint32 getInstanceColour() const noexcept override { return colour; }
    void setInstanceColour (juce::uint32 argb) noexcept override { colour = argb; }
    bool isLabelFromHost() const noexcept override { return fromHost; }
    void setLabelFromHost (bool host) noexcept override { fromHost = host; }
    bool isOutputStereo() const override { return stereo; }

    struct InternalRequest
    {
        juce::uint16 bit;
        int screen, source;
        bool stereo;

        bool operator== (const InternalRequest& o) const
        {
            return bit == o.bit && screen == o.screen && source == o.source && stereo == o.stereo;
        }
    };

    void setInternalMeterRequest (juce::uint16 bit, int screen, int source, bool isStereo) override
    {
        internalRequests.push_back ({ bit, screen, source, isStereo });
    }

    bool isHubEditorOpen() const override { return editorOpen; }

    void pushScreenMeterType (int typesParamId, int type) override
    {
        pushedTypes.emplace_back (typesParamId, type);
    }

    std::vector<InternalRequest> internalRequests;
    bool editorOpen = false;
    std::vector<std::pair<int, int>> pushedTypes;
};

/** The hub's parameter table with its defaults, without the rest of the hub. */
class HubParams : public juce::QvParamsManager
{
public:
    HubParams()
    {
        for (int id = 0; id < Drak_ParamsManager::numParameters; ++id)
            addNonAutomatableParameter (Drak_ParamsManager::getDefaultValue (id));
    }

    void set (int id, const juce::var& value) { setNonAutomatableValue (nullptr, id, value); }
    juce::var get (int id) const { return getNonAutomatableValue (id); }
};

/** Records every value a parameter receives. */
struct ParamSpy : juce::QvParamsManager::NonAutomatableParamListener
{
    ParamSpy (juce::QvParamsManager& params, int id)
        : handle (params.addNonAutomatableParamListener (this, id, true))
    {
    }

    void nonAutomatableParamValueChanged (int, const juce::var& value) override { values.push_back (value); }

    std::vector<juce::var> values;
    juce::QvParamsManager::NonAutomatableListenerHandle handle;
};

inline juce::var bytesVar (std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;
    for (auto b : bytes)
        block.append (&b, 1);
    return block;
}

/** A node entry as the node list gives it (`slot`: where the list saw the node). */
inline juce::NodeEntry
    nodeEntry (juce::int32 nodeId, juce::int32 isStereo = 1, const char* label = "", int slot = -1)
{
    juce::NodeEntry entry;
    entry.slotIndex = slot;
    entry.nodeId = nodeId;
    entry.isStereo = isStereo;
    entry.setLabel (label);
    return entry;
}

//==============================================================================
/** What a node process and its test share. */
struct NodeProcessControl
{
    shmtest::SharedSemaphore roundWanted, roundDone; // the first roundDone follows the claim
    std::atomic<int> slot { -2 };
    std::atomic<bool> stop { false };
    std::atomic<uint32_t> heartbeat { 0 };
    std::atomic<uint32_t> wantedMask { 0 }; // what the hub's live entries ask for, as last read
    std::atomic<uint32_t> colour { 0 }; // the slot's colour, as last read
    char label[ShmFormat::labelSize] {}; // the slot's label, as last read (between rounds)
    std::atomic<float> level { -12.0f };
};

/** One node in a process of its own: it attaches to the segment by name, claims the first free slot,
    and from then on works in rounds the test asks for, one at a time: beat, read back its slot and
    the hub's requests, publish. `publish` runs in the child with the node and the round's values;
    it must touch nothing but the mapping. */
class NodeProcess
{
public:
    using Publisher = void (*) (const shmtest::FakeNode&, uint32_t wantedMask, float level, double time);

    NodeProcess (const char* segmentName,
                 uint32_t nodeId,
                 uint32_t alternateId,
                 const char* label,
                 uint32_t now,
                 Publisher publish = nullptr)
    {
        control->heartbeat = now;
        auto* c = &*control;
        const std::string name (segmentName), text (label);
        child = std::make_unique<shmtest::ChildProcess> (
            [c, name, text, nodeId, alternateId, publish]
            { return run (*c, name, text, nodeId, alternateId, publish); });
    }

    ~NodeProcess()
    {
        control->stop = true;
        control->roundWanted.post();
        child->join();
    }

    /** The slot the node claimed, once it has; -1 when it could not. */
    int waitForClaim()
    {
        if (! claimed)
            claimed = control->roundDone.wait();
        return claimed ? control->slot.load() : -1;
    }

    /** One round at the given seconds; false when the node did not answer. */
    bool round (uint32_t now)
    {
        control->heartbeat = now;
        control->roundWanted.post();
        return control->roundDone.wait();
    }

    NodeProcessControl& state() { return *control; }

private:
    static int run (NodeProcessControl& c,
                    const std::string& name,
                    const std::string& label,
                    uint32_t nodeId,
                    uint32_t alternateId,
                    Publisher publish)
    {
        shmtest::RawMapping mapping (name.c_str());
        if (! mapping || ! ShmSlotOps::isValidLayout (mapping->header))
            return 10;

        shmFetchAdd (mapping->header.attachCount, 1u);
        shmtest::FakeNode node { &*mapping };
        c.slot = node.claim (nodeId, alternateId, c.heartbeat.load(), label.c_str());
        c.roundDone.post();
        if (c.slot < 0)
            return 11;

        for (double time = 1.0;; time += 0.02)
        {
            c.roundWanted.wait (60000);
            if (c.stop.load())
                break;

            node.beat (c.heartbeat.load());
            c.wantedMask = node.wantedMask (c.heartbeat.load());
            c.colour = shmLoad (node.mySlot().colour);
            ShmSlotOps::readLabelBytes (node.mySlot(), c.label);

            if (publish != nullptr)
                publish (node, c.wantedMask.load(), c.level.load(), time);

            c.roundDone.post();
        }

        shmDecrementToZero (mapping->header.attachCount);
        return 0;
    }

    shmtest::SharedBlock<NodeProcessControl> control;
    std::unique_ptr<shmtest::ChildProcess> child;
    bool claimed = false;
};

//==============================================================================
/** A registry on a segment of its own, with seconds that move only when the test says so and the
    engine's manual clock. Nodes are put into slots through a raw mapping, as another process
    would. */
class RegistryFixture : public ::testing::Test
{
protected:
    using Access = Drak_NodesManagerTestAccess;

    void TearDown() override { registry.reset(); }

    Drak_NodesManager& build (std::function<void (int)> delivered = {})
    {
        Drak_NodesManager::Options options;
        options.segmentName = segment.str();
        options.seconds = seconds.clock();
        options.meterClock = &meterClock;
        options.onParameterDelivered = std::move (delivered);
        registry = std::make_unique<Drak_NodesManager> (owner, params, std::move (options));

        // the first open gives the hub the (empty) saved identity; the processor names it after
        owner.label = "Dialrack";
        return *registry;
    }

    /** A mapping of the registry's segment, as a node process holds it. */
    shmtest::RawMapping& raw()
    {
        if (mapping == nullptr)
            mapping = std::make_unique<shmtest::RawMapping> (segment.c_str());
        return *mapping;
    }

    /** The segment the name carries now (after a reset, the new one). */
    shmtest::RawMapping& remap()
    {
        mapping.reset();
        return raw();
    }

    /** Drops a node on a meter slot, as the node list gives it (`slot`: where the list saw it). */
    void bindSlot (int paramId, juce::int32 nodeId, juce::int32 isStereo = 1, int slot = -1)
    {
        params.set (paramId, nodeEntry (nodeId, isStereo, "", slot).toVar());
    }

    juce::int32 nodeIdOf (int paramId) const
    {
        return juce::NodeEntry::fromVar (params.get (paramId)).nodeId;
    }

    bool listed (int paramId) const
    {
        const auto list = registry->getWorker().getPipelines();
        return std::count (list.begin(), list.end(), registry->getPipeline (paramId)) == 1;
    }

    /** Whether this hub still owns a request entry in the slot. */
    bool ownsEntry (int slot)
    {
        for (const auto& entry : raw()->slots[slot].requests)
            if (shmLoad (entry.requester) == registry->getInstanceId())
                return true;
        return false;
    }

    /** The request word the reader would write into the slot's entry now. */
    juce::uint32 pendingRequestWord (int slot)
    {
        Shm_RequestData request {};
        return registry->getReader().tryGetRequest (slot, request) ? request.requestWord : 0u;
    }

    /** A node in the given slot, beating at the current seconds. */
    shmtest::FakeNode nodeAt (int slot, uint32_t nodeId, uint32_t alternateId = 0, const char* label = "")
    {
        shmtest::FakeNode node { &*raw() };
        EXPECT_TRUE (node.claimAt (slot, nodeId, alternateId, seconds.now.load(), label));
        return node;
    }

    shmtest::ScopedSegmentName segment;
    shmtest::FakeSeconds seconds;
    juce::qv::dsp_meter::MManualClock meterClock;
    FakeOwner owner;
    HubParams params;
    std::unique_ptr<Drak_NodesManager> registry;
    std::unique_ptr<shmtest::RawMapping> mapping;
};
} // namespace regtest
