#pragma once

// A hub with its own segment for the metering screens' tests, and the steps they share: a node
// dropped on a slot, a press on one position of a settings switch, a colour picked.

#include "QvGuiTestHarness.h"
#include "QvScreenTestSupport.h"

#include "gui_toolkit/DrakColourPicker.h"
#include "gui_toolkit/QVTL_SettingsSwitch.h"
#include "hub/gui/screens/QVTL_ScreenModeButtons.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/node_link/NodeEntry.h"

namespace metertest
{
using namespace screentest;

inline juce::NodeEntry
    nodeEntry (juce::int32 nodeId, const char* label, juce::uint32 colour, juce::int32 role = 1)
{
    juce::NodeEntry e;
    e.nodeId = nodeId;
    e.isStereo = role;
    e.colour = colour;
    e.setLabel (label);
    return e;
}

/** A node dragged from the node list and dropped on the target. */
inline void drop (juce::DragAndDropTarget& target, const juce::NodeEntry& entry)
{
    target.itemDropped ({ entry.toVar(), nullptr, { 10, 10 } });
}

/** A press on the centre of one position of the switch. */
inline void press (QVTL_SettingsSwitch& s, int position)
{
    qvtest::gui::click (s, s.getSegment (position).getCentre());
}

/** The index of the one button on, -1 for none, -2 for several. */
inline int onButton (QVTL_ScreenModeButtons& buttons)
{
    int on = -1, count = 0;
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i].getToggleState())
            on = i, ++count;
    return count > 1 ? -2 : on;
}

/** The picker's nearest palette colour to c, picked and reported to the listener. */
inline juce::Colour pick (juce::ChangeListener& listener, juce::Colour c)
{
    DrakColourPicker picker (nullptr);
    picker.setCurrentColour (c, false);
    listener.changeListenerCallback (&picker);
    return picker.getCurrentColour();
}

class MeterScreenFixture : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        registry.openSharedMemory (false);
        ASSERT_NE (registry.getInstanceId(), 0u);
    }

    juce::var hubEntry() const
    {
        juce::NodeEntry e;
        e.nodeId = (juce::int32) registry.getInstanceId();
        e.isStereo = 1;
        return e.toVar();
    }

    Drak_NodesManager& registry = hub.getNodesManager();
};
} // namespace metertest
