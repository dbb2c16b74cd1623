// The node list as a person sees it: boxes side by side and stacked, rows in each of their states,
// the sort bar. Each render is written for looking at; the probes check what must be there.

#include "NodeListTestSupport.h"

#include "QvMessagePump.h"

namespace
{
using namespace nodelisttest;
using namespace qvtest::gui;
using Channel = DragAndDropSource_Node::DraggableChannel;

class NodeListLook : public NodeListFixture
{
protected:
    /** Renders stacked one under the other, on the window's background. */
    static juce::Image column (const std::vector<juce::Image>& images)
    {
        // Each image takes its height plus a 4 px gap, the last one included. Two images 80 and 60
        // high give a 148 px column, as wide as the widest image.
        int width = 0, height = 0;
        for (const auto& i : images)
        {
            width = juce::jmax (width, i.getWidth());
            height += i.getHeight() + 4;
        }

        return draw (
            width,
            height,
            [&images] (juce::Graphics& g)
            {
                // y advances by the same step used to size the column, so the last image ends 4 px
                // above the bottom.
                int y = 0;
                for (const auto& i : images)
                {
                    g.drawImageAt (i, 0, y);
                    y += i.getHeight() + 4;
                }
            },
            juce::Colour (0xff0b0909));
    }

    // Five nodes, one of them mono, each in its own colour so the probes can tell the rows apart;
    // listOf puts the hub's entry first.
    std::vector<juce::NodeEntry> threeBoxes() const
    {
        return listOf ({ node (1, "Kick", true, 0xffd04040),
                         node (2, "Overheads", true, 0xff40a0d0),
                         node (3, "Bass DI", false, 0xff60c060),
                         node (4, "Vocal", true, 0xffd0b040),
                         node (5, "Click", true, 0xff9060d0) });
    }
};

TEST_F (NodeListLook, ThreeBoxesSideBySideAndStacked)
{
    Drak_NodesListViewPort list (services);
    list.getPanel().updateNodeList (threeBoxes());

    // At 849 px the stereo box takes two columns. At 300 px the column count is 0 and the boxes
    // stack.
    list.setSize (849, 250);
    const auto wide = render (list);
    writeRender (wide, "nodelist_side_by_side");
    EXPECT_EQ (list.getPanel().getStereoBox()->getColumnCount(), 2);
    EXPECT_TRUE (sameColour (pixelAt (wide, 5, 5), juce::Colour (0xff010305))) << "the panel's ground";

    list.setSize (300, 400);
    const auto stacked = render (list);
    writeRender (stacked, "nodelist_stacked");
    EXPECT_EQ (list.getPanel().getStereoBox()->getColumnCount(), 0);
    EXPECT_GT (list.getPanel().getHeight(), list.getViewport().getHeight())
        << "taller than the view: it scrolls";
}

TEST_F (NodeListLook, RowsInEachOfTheirStates)
{
    Drak_NodesListViewPort list (services);
    list.getPanel().updateNodeList (threeBoxes());
    list.setSize (849, 250);
    auto& stereoBox = *list.getPanel().getStereoBox();
    auto& row = stereoBox.getRow (0);
    auto& mono = list.getPanel().getMonoBox()->getRow (0);
    const auto w = row.getWidth(), h = row.getHeight();

    const auto plain = render (row);
    // Row 0 of the stereo box is Kick, so the colour bar at x 1 carries Kick's colour.
    EXPECT_TRUE (sameColour (pixelAt (plain, 1, 40), juce::Colour (0xffd04040))) << "the colour bar";
    EXPECT_TRUE (sameColour (pixelAt (plain, w / 2, 40), juce::Colour (0xff171717)));
    // The binding marker is probed 12 px in from the bottom-right corner, first in the unbound
    // colour and later in the bound one.
    EXPECT_TRUE (
        sameColour (pixelAt (plain, w - 12, h - 12), juce::Colour (DragAndDropSource_Node::unboundColour)));
    // Four stereo rows share their box, so a stereo row draws a grip; the lone mono row draws
    // none.
    EXPECT_GT (countColour (plain, row.getGripArea(), juce::Colour (0xff414145)), 20)
        << "a grip in a box of two";

    const auto grip = row.getGripArea().getCentre().toFloat();
    // The pointer on the grip tints the row body. mouseExit at a point outside the row clears it
    // before the dragged state is rendered.
    row.mouseEnter (mouseEvent (row, grip));
    const auto onGrip = render (row);
    EXPECT_TRUE (sameColour (pixelAt (onGrip, w / 2, 40), juce::Colour (0xff19232e)));
    row.mouseExit (mouseEvent (row, { -4, -4 }));

    // The dragged tint is cleared again so the bound render differs from the plain one only in its
    // marker.
    row.setBeingDragged (true);
    const auto dragged = render (row);
    EXPECT_TRUE (sameColour (pixelAt (dragged, w / 2, 40), juce::Colour (0xff1d2836)));
    row.setBeingDragged (false);

    row.setBoundColour (DragAndDropSource_Node::boundColour);
    const auto bound = render (row);
    EXPECT_TRUE (
        sameColour (pixelAt (bound, w - 12, h - 12), juce::Colour (DragAndDropSource_Node::boundColour)));

    const auto monoRow = render (mono);
    EXPECT_EQ (countColour (monoRow, mono.getGripArea(), juce::Colour (0xff414145)), 0) << "alone in its box";

    // the pointer over a tab, through the window's peer; the window is put where X's own pointer
    // rests, since JUCE asks X where the pointer is before it calls a component hovered
    juce::Component window;
    window.addAndMakeVisible (list);
    auto& tab = row.getChannel (Channel::right);
    const auto over = window.getLocalPoint (&tab, tab.getLocalBounds().getCentre());
    const auto pointer = juce::Desktop::getMousePosition();
    window.setBounds (pointer.x - over.x, pointer.y - over.y, 849, 250);
    window.addToDesktop (0);
    window.setVisible (true);
    // A pointer event without buttons is a move; pumping lets it reach the tab as a hover.
    window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        over.toFloat(),
                                        {},
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
    qvtest::pumpPending();
    ASSERT_TRUE (tab.isMouseOver());
    const auto hovered = render (row);
    // the mark turns from the row's colour to the active one; how many pixels it covers is the face's
    const auto active = juce::Colour (0xffec645e), own = juce::Colour (0xffd04040);
    // tab.getBounds() is in the row's coordinates, the space the row renders in, so all three
    // counts look at the same tab.
    EXPECT_EQ (countColour (plain, tab.getBounds(), active, 8), 0);
    EXPECT_GT (countColour (hovered, tab.getBounds(), active, 8), 0) << "the hovered tab's mark";
    EXPECT_LT (countColour (hovered, tab.getBounds(), own, 8), countColour (plain, tab.getBounds(), own, 8));
    window.removeFromDesktop();

    // The six row renders are stacked into one image for looking at.
    writeRender (column ({ plain, onGrip, dragged, bound, hovered, monoRow }), "noderow_states");
}

TEST_F (NodeListLook, TheSortBar)
{
    Drak_NodesListViewPort list (services);
    list.setSize (600, 250);
    auto& bar = list.getButtonsBar();
    set (ParamId::chooserSortNodesByName, 1);
    // The pointer enters with alt and command held, and the bar is rendered in that state,
    // including the reset label probed below.
    bar.mouseEnter (mouseEvent (
        bar,
        { 10, 10 },
        juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier)));

    const auto image = render (bar);
    writeRender (image, "nodelist_sort_bar");

    auto& ascending = bar.getAscendingButton();
    // The two sort buttons sit edge to edge, right after the sort label.
    EXPECT_EQ (ascending.getX(), bar.getSortLabel().getRight());
    EXPECT_EQ (bar.getDescendingButton().getX(), ascending.getRight());
    EXPECT_EQ (ascending.getHeight(), 20);
    EXPECT_TRUE (
        sameColour (pixelAt (image, ascending.getX() + 2, ascending.getY() + 2), juce::Colour (0xff444444)))
        << "on";
    const auto& off = bar.getDescendingButton();
    EXPECT_TRUE (sameColour (pixelAt (image, off.getX() + 2, off.getY() + 2), juce::Colour (0xff111111)));
    EXPECT_TRUE (sameColour (pixelAt (image, bar.getResetLabel().getX() + 2, 15), juce::Colour (0xffaaaa00)))
        << "Reset HUB";
    // The reset label ends 40 px short of the bar's right edge.
    EXPECT_EQ (bar.getResetLabel().getRight(), bar.getWidth() - 40);
}
} // namespace
