#pragma once

// A hub with the editor's view of it, node entries as the registry lists them, and nodes put into
// the hub's segment the way a node process claims a slot.

#include "QvGuiTestHarness.h"
#include "QvScreenTestSupport.h"

#include "ShmTestSupport.h"
#include "hub/gui/editor/Drak_NodesListViewPort.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/node_link/NodeEntry.h"

#include <memory>
#include <vector>

namespace nodelisttest
{
using namespace screentest;

/** A node as the registry lists it (the stereo field a flag). */
inline juce::NodeEntry node (juce::int32 id,
                             const char* label,
                             bool stereo = true,
                             juce::uint32 colour = 0xff2060c0,
                             juce::int32 slot = -1)
{
    juce::NodeEntry e;
    e.slotIndex = slot < 0 ? id % juce::NodeEntry::numSegmentSlots : slot;
    e.nodeId = id;
    e.colour = colour;
    e.isStereo = stereo ? 1 : 0;
    e.setLabel (label);
    return e;
}

/** The names the rows of a box show, in display order (by cell, not by vector). */
inline std::vector<juce::String> rowNames (const Drak_NodesListPanel::Drak_GroupComponent* box)
{
    std::vector<juce::String> names;
    if (box != nullptr)
        for (int i = 0; i < box->getNumRows(); ++i)
            names.push_back (box->getRow (i).getLabelText());
    return names;
}

class NodeListFixture : public HubFixture
{
protected:
    juce::NodeEntry hubEntry() const
    {
        juce::NodeEntry e;
        e.nodeId = (juce::int32) registry.getInstanceId();
        e.colour = 0xffc08040;
        e.setLabel ("Hub");
        return e;
    }

    /** The registry's list: the hub first, then the nodes. */
    std::vector<juce::NodeEntry> listOf (std::initializer_list<juce::NodeEntry> nodes) const
    {
        std::vector<juce::NodeEntry> list { hubEntry() };
        list.insert (list.end(), nodes.begin(), nodes.end());
        return list;
    }

    /** A node in a segment slot of the hub, beating, as a node process would claim it. */
    juce::NodeEntry claimNode (int slot, juce::uint32 id, const char* label, bool stereo)
    {
        if (mapping == nullptr)
            mapping = std::make_unique<shmtest::RawMapping> (
                Drak_NodesManager::getDefaultSegmentName().toRawUTF8());

        shmtest::FakeNode fake { &**mapping };
        const auto now = shmLoad ((*mapping)->header.hubHeartbeat);
        EXPECT_TRUE (fake.claimAt (slot, id, 0, now, label));
        shmStore (fake.mySlot().stereo, (uint8_t) (stereo ? 1 : 0));
        return node ((juce::int32) id, label, stereo, ShmFormat::defaultColour, slot);
    }

    Drak_NodesManager& registry = hub.getNodesManager();
    std::unique_ptr<shmtest::RawMapping> mapping;
};
} // namespace nodelisttest
