#pragma once

#include "ShmTestSupport.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/node_link/NodeEntry.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include "gui_toolkit/QvTypefaceResolver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A hub for the meter-slot tests, with a mapping of its own segment so a test can put a node into
// a slot the way a node process does.
namespace slottest
{
namespace ParamId = Drak_ParamId;

inline juce::NodeEntry entry (juce::int32 nodeId,
                              juce::int32 channelType = 1,
                              const char* label = "Node",
                              juce::uint32 colour = 0xff2040c0)
{
    juce::NodeEntry e;
    e.nodeId = nodeId;
    e.isStereo = channelType;
    e.colour = colour;
    e.setLabel (label);
    return e;
}

inline juce::var bytes (size_t size)
{
    juce::MemoryBlock block (size, true);
    if (size >= 8)
        block[4] = 1; // a non-zero node id where an entry keeps it
    return block;
}

/** The 12-byte description a meter-type tile carries ("!RTM", screen type, mask). */
inline juce::var tileDescription()
{
    juce::MemoryBlock block (12, true);
    const char magic[] = { '!', 'R', 'T', 'M' };
    block.copyFrom (magic, 0, 4);
    block[4] = 3;
    block[8] = 2;
    return block;
}

inline juce::DragAndDropTarget::SourceDetails drag (const juce::var& description)
{
    return { description, nullptr, { 10, 10 } };
}

/** Records which parameters were written, in order, and their values. */
struct WriteLog : juce::QvParamsManager::NonAutomatableParamListener
{
    WriteLog (juce::QvParamsManager& params, std::initializer_list<int> ids)
    {
        for (auto id : ids)
            handles.push_back (params.addNonAutomatableParamListener (this, id, true));
    }

    void nonAutomatableParamValueChanged (int id, const juce::var& value) override
    {
        writes.push_back (id);
        values.push_back (value);
    }

    int count (int id) const { return (int) std::count (writes.begin(), writes.end(), id); }

    void clear()
    {
        writes.clear();
        values.clear();
    }

    std::vector<int> writes;
    std::vector<juce::var> values;
    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> handles;
};

class HubFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::QvTypefaceResolver::install();
        registry.openSharedMemory (false);
        ASSERT_NE (registry.getInstanceId(), 0u);
    }

    void set (int id, const juce::var& value) { params.setNonAutomatableValue (nullptr, id, value); }
    juce::var get (int id) const { return params.getNonAutomatableValue (id); }
    juce::NodeEntry slotEntry (int id) const { return juce::NodeEntry::fromVar (get (id)); }
    juce::int32 hubId() const { return (juce::int32) registry.getInstanceId(); }

    /** A node in a segment slot of the hub, as a node process would claim it. */
    shmtest::FakeNode nodeAt (int slot,
                              uint32_t nodeId,
                              uint32_t alternateId,
                              const char* label,
                              bool stereo,
                              uint32_t colour)
    {
        if (mapping == nullptr)
            mapping = std::make_unique<shmtest::RawMapping> (
                Drak_NodesManager::getDefaultSegmentName().toRawUTF8());
        shmtest::FakeNode node { &**mapping };
        const auto now = shmLoad ((*mapping)->header.hubHeartbeat);
        EXPECT_TRUE (node.claimAt (slot, nodeId, alternateId, now, label));
        shmStore (node.mySlot().stereo, (uint8_t) (stereo ? 1 : 0));
        shmStore (node.mySlot().colour, colour);
        return node;
    }

    Drak_PluginInstance hub;
    Drak_ParamsManager& params = hub.getDrakParamsManager();
    Drak_NodesManager& registry = hub.getNodesManager();
    std::unique_ptr<shmtest::RawMapping> mapping;
};
} // namespace slottest
