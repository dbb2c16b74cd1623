// A node dragged for real: mouse events through the window's peer carry a row's tab across the
// desktop onto a meter slot, with the node in the hub's own segment.

#include "NodeListTestSupport.h"

#include "QvMessagePump.h"

#include "hub/gui/meters/DragAndDropTarget_Meter.h"

namespace
{
using namespace nodelisttest;
using Channel = DragAndDropSource_Node::DraggableChannel;

using NodeDrag = NodeListFixture;

TEST_F (NodeDrag, ATabDroppedOnAMeterSlotBindsItsNode)
{
    const auto node = claimNode (5, 0x5151, "Drums", true);

    // the node list beside a K-meter slot in one window on the desktop
    juce::Component window;
    Drak_NodesListViewPort list (services);
    DragAndDropTarget_Meter slot (hub, ParamId::kMeterSlot.left, -1, -1, -1);
    window.addAndMakeVisible (list);
    window.addAndMakeVisible (slot);
    list.setBounds (0, 0, 600, 330);
    slot.setBounds (620, 0, 300, 200);
    window.setBounds (40, 40, 940, 340);
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    // the registry's own tick lists the node
    registry.timerCallback();
    auto* box = list.getPanel().getStereoBox();
    ASSERT_NE (box, nullptr);
    auto& row = box->getRow (0);
    ASSERT_EQ (row.getNodeEntry().nodeId, 0x5151);
    auto& tab = row.getChannel (Channel::right);

    const auto inWindow = [&window] (juce::Component& c, juce::Point<int> p)
    { return window.getLocalPoint (&c, p).toFloat(); };
    const auto start = inWindow (tab, tab.getLocalBounds().getCentre());
    const auto end = inWindow (slot, slot.getLocalBounds().getCentre());

    auto time = juce::Time::currentTimeMillis();
    const auto send = [&] (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        qvtest::gui::sendPointer (*peer, at, buttons, time += 20);
        qvtest::pumpPending();
    };
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    send (start, {});
    send (start, left);
    ASSERT_TRUE (list.getPanel().isDragAndDropActive()) << "the tab's press starts a drag";
    EXPECT_EQ (juce::NodeEntry::fromVar (list.getPanel().getCurrentDragDescription()).isStereo, 3);

    for (int step = 1; step <= 10; ++step)
        send (start + (end - start) * ((float) step / 10.0f), left);
    EXPECT_TRUE (slot.isDragOver());

    send (end, {});
    EXPECT_TRUE (
        qvtest::pumpUntil ([&] { return juce::NodeEntry::holdsNode (get (ParamId::kMeterSlot.left)); }));

    const auto bound = juce::NodeEntry::fromVar (get (ParamId::kMeterSlot.left));
    EXPECT_EQ (bound.nodeId, 0x5151);
    EXPECT_EQ (bound.isStereo, 3) << "the right channel";
    EXPECT_EQ (bound.getLabel(), "Drums");
    EXPECT_TRUE (registry.isNodeBound (node.slotIndex, (juce::uint32) node.nodeId));
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return ! list.getPanel().isDragAndDropActive(); }));
    // the drag image fades out through a proxy window the desktop owns: a proxy still fading when
    // the process ends would close its window after the display connection has gone
    EXPECT_TRUE (
        qvtest::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));

    window.removeFromDesktop();
}
} // namespace
