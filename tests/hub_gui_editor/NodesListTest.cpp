// The node list: boxes and rows kept in step with the registry's list, the bound marks, the boxes'
// layout, sorting by name, reordering by the grip and the hidden reset of the node link.

#include "NodeListTestSupport.h"

#include "QvMessagePump.h"

namespace
{
using namespace nodelisttest;
using namespace qvtest::gui;
using Names = std::vector<juce::String>;
using Box = Drak_NodesListPanel::Drak_GroupComponent;

// Gives each test a live node-list viewport built on the fixture's services. Tests reach the
// panel, its boxes and the buttons bar through it, and set or read parameters through the
// fixture's set and get.
class NodesList : public NodeListFixture
{
protected:
    Drak_NodesListPanel& panel() { return list.getPanel(); }

    /** Starts a reorder of the box's row by its grip, as a mouse-down there does. */
    void pressGrip (Box& box, int rowIndex)
    {
        auto& row = box.getRow (rowIndex);
        const auto grip = row.getGripArea().getCentre().toFloat();
        // The enter comes first so that the row reports the pointer over its grip, which the next
        // assertion requires. Only then is the box's mouse-down expected to record this row as the
        // one being dragged.
        row.mouseEnter (mouseEvent (row, grip));
        ASSERT_TRUE (row.isOverGrip());
        // The mouse-down goes to the box, not the row, but its event is built on the row at the
        // grip point.
        box.mouseDown (mouseEvent (row, grip));
        ASSERT_EQ (box.getDraggedRow(), &row);
    }

    /** Drags the row being reordered so its centre lands on the cell's centre. */
    void dragToCell (Box& box, int cellIndex)
    {
        auto& row = *box.getDraggedRow();
        const auto grip = row.getGripArea().getCentre().toFloat();
        // The offset is the vector from the row's centre to the target cell's centre. Adding it to
        // the grip point moves the row by exactly that much. For example, a row centred at (73,
        // 80) and a cell centred at (326, 80) give a drag of (253, 0).
        const auto offset =
            (box.getCell (cellIndex).getBounds().getCentre() - row.getBounds().getCentre()).toFloat();
        box.mouseDrag (dragEvent (row, grip, grip + offset));
    }

    Drak_NodesListViewPort list { services };
};

TEST_F (NodesList, FollowsTheRegistrysListStepByStep)
{
    // One step of the registry's list: the nodes after the hub, and the row names expected in the
    // stereo and mono boxes.
    struct Step
    {
        const char* what;
        std::vector<juce::NodeEntry> nodes;
        Names stereo, mono;
    };
    // The false argument makes Mike a mono node, as its place in the mono box below shows.
    const auto a = node (11, "Alpha"), b = node (12, "Bravo"), m = node (13, "Mike", false);
    auto a2 = a;
    a2.setLabel ("Alpha 2");
    a2.colour = 0xff30c050;
    // The same node id turned stereo. In the fifth step Mike joins the stereo box after Alpha 2
    // and Bravo, even though it comes first in the list, so rows already present keep their
    // places.
    auto mStereo = m;
    mStereo.isStereo = 1;

    const Step steps[] = {
        { "the hub alone", {}, {}, {} },
        { "a first stereo node", { a }, { "Alpha" }, {} },
        { "a mono node and another stereo one", { m, a, b }, { "Alpha", "Bravo" }, { "Mike" } },
        { "a new name and colour", { m, a2, b }, { "Alpha 2", "Bravo" }, { "Mike" } },
        { "mono turning stereo", { mStereo, a2, b }, { "Alpha 2", "Bravo", "Mike" }, {} },
        { "the last stereo nodes gone", {}, {}, {} },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // Each list starts with the hub's own entry, which always feeds the single row of the main
        // box.
        auto entries = std::vector<juce::NodeEntry> { hubEntry() };
        entries.insert (entries.end(), step.nodes.begin(), step.nodes.end());
        panel().updateNodeList (entries);

        EXPECT_EQ (rowNames (&panel().getMainBox()), Names { "Hub" });
        EXPECT_EQ (rowNames (panel().getStereoBox()), step.stereo);
        EXPECT_EQ (rowNames (panel().getMonoBox()), step.mono);
        // A stereo or mono box exists only while it has rows.
        EXPECT_EQ (panel().getStereoBox() != nullptr, ! step.stereo.empty());
        EXPECT_EQ (panel().getMonoBox() != nullptr, ! step.mono.empty());
        // The box count follows from that. The third step, for example, gives 1 main + 1 stereo +
        // 1 mono = 3.
        EXPECT_EQ ((int) panel().getBoxes().size(), 1 + (! step.stereo.empty()) + (! step.mono.empty()));
        EXPECT_FALSE (panel().isLayoutPending());
    }

    // an empty list changes nothing
    panel().updateNodeList (listOf ({ a }));
    // Kept so the next assertion can tell whether the row object survived.
    auto* row = &panel().getStereoBox()->getRow (0);
    panel().updateNodeList ({});
    // The same row object still sits at index 0, so an empty list neither clears nor rebuilds the
    // boxes.
    EXPECT_EQ (&panel().getStereoBox()->getRow (0), row);
    EXPECT_EQ (rowNames (&panel().getMainBox()), Names { "Hub" });
}

TEST_F (NodesList, AChangedNameOrColourUpdatesTheRowInPlace)
{
    const auto a = node (11, "Alpha"), b = node (12, "Bravo");
    panel().updateNodeList (listOf ({ a, b }));
    // The address is kept so the update below can be shown to edit this row rather than replace
    // it.
    auto* row = &panel().getStereoBox()->getRow (0);

    auto renamed = a;
    renamed.setLabel ("Renamed");
    renamed.colour = 0xff30c050;
    panel().updateNodeList (listOf ({ renamed, b }));

    ASSERT_EQ (&panel().getStereoBox()->getRow (0), row) << "no rebuild";
    EXPECT_EQ (row->getLabelText(), "Renamed");
    EXPECT_EQ (row->getSwatch().getColour(), juce::Colour (0xff30c050));
    // The channel's tab carries the same colour as a raw 32-bit value.
    EXPECT_EQ (row->getChannel (DragAndDropSource_Node::DraggableChannel::left).getTabColour(), 0xff30c050u);
    EXPECT_EQ (row->getNodeEntry(), renamed);

    // the hub's own row follows entry 0
    auto hubRenamed = hubEntry();
    hubRenamed.setLabel ("Hub renamed");
    // The list is spelled out by hand so that its entry 0 is the renamed hub entry.
    panel().updateNodeList ({ hubRenamed, renamed, b });
    EXPECT_EQ (panel().getMainBox().getRow (0).getLabelText(), "Hub renamed");
}

TEST_F (NodesList, NewNodesJoinTheEndOfTheirBoxWhateverTheSort)
{
    panel().updateNodeList (listOf ({ node (1, "b"), node (2, "c"), node (3, "a") }));
    auto& ascending = list.getButtonsBar().getAscendingButton();
    ascending.triggerClick();
    // The click's effect is checked only after pending messages are pumped, so the sort may arrive
    // asynchronously.
    qvtest::pumpPending();
    ASSERT_EQ (rowNames (panel().getStereoBox()), (Names { "a", "b", "c" }));

    // rebuilt in the order the nodes arrived, the new one last, not sorted again
    panel().updateNodeList (
        listOf ({ node (1, "b"), node (2, "c"), node (3, "a"), node (4, "0 first by name") }));
    // The node named to sort first lands last. An update rebuilds in arrival order even while
    // ascending stays toggled on.
    EXPECT_EQ (rowNames (panel().getStereoBox()), (Names { "b", "c", "a", "0 first by name" }));
    EXPECT_TRUE (ascending.getToggleState());
}

TEST_F (NodesList, ColoursEachRowsBoundMarkFromTheRegistry)
{
    const auto bound = claimNode (3, 77, "Bound", true);
    const auto unbound = claimNode (4, 78, "Free", false);
    // Putting this node's entry into the left meter slot is what makes it bound.
    set (ParamId::kMeterSlot.left, bound.toVar());

    const auto marks = [this]
    {
        return std::vector<juce::uint32> { panel().getMainBox().getRow (0).getBoundColour(),
                                           panel().getStereoBox()->getRow (0).getBoundColour(),
                                           panel().getMonoBox()->getRow (0).getBoundColour() };
    };
    const auto on = DragAndDropSource_Node::boundColour, off = DragAndDropSource_Node::unboundColour;

    panel().updateNodeList (listOf ({ bound, unbound }));
    // The order is main, stereo, mono. Free has its row in the mono box, and only the node in the
    // left slot is marked bound.
    EXPECT_EQ (marks(), (std::vector<juce::uint32> { off, on, off }));

    // the hub is bound while any meter slot reads its own measurement; an unchanged list recolours
    set (ParamId::kMeterSlot.right, hubEntry().toVar());
    set (ParamId::kMeterSlot.left, juce::NodeEntry().toVar());
    ASSERT_TRUE (
        qvtest::pumpUntil ([this] { return ! registry.hasPendingRemoval (ParamId::kMeterSlot.left); }));
    panel().updateNodeList (listOf ({ bound, unbound }));
    EXPECT_EQ (marks(), (std::vector<juce::uint32> { on, off, off }));
}

TEST_F (NodesList, BoxHeightsFollowTheirRowsAndColumns)
{
    struct Case
    {
        int rows, width, columns, height;
    };
    // Heights step by 90 per line of rows: a title band of 15 + 25, then 80 per line, 10 between
    // lines, and a 15 bottom margin. For 5 rows in 3 columns there are 2 lines: 15 + 25 + 80 + 10
    // + 80 + 15 = 225. Zero rows still take one line, 135.
    const Case cases[] = {
        { 0, 400, 1, 135 }, { 1, 400, 1, 135 }, { 3, 400, 3, 135 }, { 5, 400, 3, 225 },
        { 7, 250, 2, 405 }, { 4, 140, 1, 405 }, { 2, 139, 1, 225 }, { 1, 20, 1, 135 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rows) + " rows in " + juce::String (c.width));
        const auto columns = Box::columnsFor (c.rows, c.width);
        EXPECT_EQ (columns, c.columns);
        EXPECT_EQ (Box::heightFor (c.rows, columns), c.height);
    }

    // five rows in a box 400 wide: three columns of 80 px cells under the title
    panel().updateNodeList (
        listOf ({ node (1, "a"), node (2, "b"), node (3, "c"), node (4, "d"), node (5, "e") }));
    auto& box = *panel().getStereoBox();
    // A column count of zero, which the stacked layout leaves, lets the box choose its own columns
    // from its width. Here that is three, as columnsFor(5, 400) gives.
    box.setColumnCount (0);
    box.setBounds (0, 0, 400, 225);
    EXPECT_EQ (box.getTitle().getBounds(), juce::Rectangle<int> (15, 15, 370, 25));
    EXPECT_EQ (box.getRow (0).getBounds(), juce::Rectangle<int> (15, 40, 117, 80));
    EXPECT_EQ (box.getRow (2).getX(), 268);
    // The fourth row starts the second line at 40 + 80 + 10 = 130.
    EXPECT_EQ (box.getRow (3).getBounds().getPosition(), juce::Point<int> (15, 130));

    // no room for a column: the rows keep no size
    box.setBounds (0, 0, 30, 225);
    // At 30 px wide there is no room for a column, so the rows keep no size.
    EXPECT_TRUE (box.getRow (0).getBounds().isEmpty());
}

TEST_F (NodesList, BoxesStandSideBySideOrStackedByTheirWidth)
{
    panel().updateNodeList (listOf ({ node (1, "a"), node (2, "b"), node (3, "c"), node (4, "m", false) }));
    auto& p = panel();
    auto& main = p.getMainBox();
    auto& stereo = *p.getStereoBox();
    auto& mono = *p.getMonoBox();

    // side by side: the stereo box takes two column units of four
    p.setSize (1000, 300);
    // Side by side, the 1000 px width loses 10 per outer margin and 20 per gap: 1000 − 20 − 40 =
    // 940, four units of 235. The main and mono boxes take one unit each and stereo takes two
    // (470), so x runs 10, 265, 755.
    EXPECT_EQ (main.getBounds(), juce::Rectangle<int> (10, 10, 235, 280));
    EXPECT_EQ (stereo.getBounds(), juce::Rectangle<int> (265, 10, 470, 280));
    EXPECT_EQ (mono.getBounds(), juce::Rectangle<int> (755, 10, 235, 280));
    EXPECT_EQ (stereo.getColumnCount(), 2);
    // Three stereo rows in two columns make two lines, 225. Adding the 10 px margins above and
    // below gives 245.
    EXPECT_EQ (p.heightForWidth (1000), 245);

    // below 130 px per box: stacked, the boxes laying out their own columns
    p.setSize (400, 800);
    // Stacked, each box is 380 wide. They sit 20 px apart: y 10, 165, 320.
    EXPECT_EQ (main.getBounds(), juce::Rectangle<int> (10, 10, 380, 135));
    EXPECT_EQ (stereo.getBounds(), juce::Rectangle<int> (10, 165, 380, 135));
    EXPECT_EQ (mono.getBounds(), juce::Rectangle<int> (10, 320, 380, 135));
    EXPECT_EQ (stereo.getColumnCount(), 0);
    EXPECT_EQ (mono.getColumnCount(), 0);
    // 10 + 135 + 20 + 135 + 20 + 135 + 10 = 465.
    EXPECT_EQ (p.heightForWidth (400), 465);
    // At 250 wide the stereo box's three rows fall into one column and three lines, 45 + 90 × 3 =
    // 315. The 60 is the two margins and two gaps.
    EXPECT_EQ (p.heightForWidth (250), 135 + 315 + 135 + 60) << "one column each";

    // narrower than 51 px: boxes of no height
    EXPECT_EQ (p.heightForWidth (50), 60);
    p.setSize (50, 100);
    EXPECT_EQ (stereo.getHeight(), 0);

    // the outer list sizes the panel to its visible width and the boxes it holds
    list.setSize (1000, 330);
    // The panel takes the viewport's visible width and the height its boxes need at that width.
    // The buttons bar holds the bottom 30 px of the list's 330.
    EXPECT_EQ (p.getWidth(), list.getViewport().getMaximumVisibleWidth());
    EXPECT_EQ (p.getHeight(), p.heightForWidth (p.getWidth()));
    EXPECT_EQ (list.getButtonsBar().getBounds(), juce::Rectangle<int> (6, 300, 988, 30));
}

TEST_F (NodesList, SortsByNameBothWaysAndBackToNone)
{
    panel().updateNodeList (
        listOf ({ node (1, "b"), node (2, "C"), node (3, "a"), node (4, "z", false), node (5, "Y", false) }));
    auto& bar = list.getButtonsBar();
    auto& ascending = bar.getAscendingButton();
    auto& descending = bar.getDescendingButton();

    ascending.triggerClick();
    qvtest::pumpPending();
    // Capital C sorts before the lowercase letters because the comparison is by code point, not
    // ignoring case.
    EXPECT_EQ (rowNames (panel().getStereoBox()), (Names { "C", "a", "b" }))
        << "by code point: capitals first";
    EXPECT_EQ (rowNames (panel().getMonoBox()), (Names { "Y", "z" }));
    // The parameter reads 1 for ascending, 2 for descending and 0 for no sort. Each box keeps the
    // same mode.
    EXPECT_EQ ((int) get (ParamId::chooserSortNodesByName), 1);
    EXPECT_EQ (panel().getStereoBox()->getSortMode(), 1);

    descending.triggerClick();
    qvtest::pumpPending();
    EXPECT_EQ (rowNames (panel().getStereoBox()), (Names { "b", "a", "C" }));
    EXPECT_EQ (rowNames (panel().getMonoBox()), (Names { "z", "Y" }));
    EXPECT_EQ ((int) get (ParamId::chooserSortNodesByName), 2);
    EXPECT_FALSE (ascending.getToggleState());

    // off again: the order stays
    descending.triggerClick();
    qvtest::pumpPending();
    EXPECT_EQ (rowNames (panel().getStereoBox()), (Names { "b", "a", "C" }));
    // Clicking the active button again turns sorting off, but the rows stay as last sorted.
    EXPECT_EQ ((int) get (ParamId::chooserSortNodesByName), 0);
    EXPECT_EQ (panel().getStereoBox()->getSortMode(), 0);

    // a value from elsewhere only sets the buttons
    set (ParamId::chooserSortNodesByName, 2);
    EXPECT_TRUE (descending.getToggleState());
    EXPECT_FALSE (ascending.getToggleState());
    EXPECT_EQ (rowNames (panel().getStereoBox()), (Names { "b", "a", "C" }));
    set (ParamId::chooserSortNodesByName, 1);
    EXPECT_TRUE (ascending.getToggleState());
    EXPECT_FALSE (descending.getToggleState());
    EXPECT_EQ (rowNames (&panel().getMainBox()), Names { "Hub" });
}

TEST_F (NodesList, ARowDraggedByItsGripReordersItsBoxAndClearsTheSort)
{
    panel().updateNodeList (listOf ({ node (1, "a"), node (2, "b"), node (3, "c") }));
    list.setSize (800, 330);
    auto& box = *panel().getStereoBox();
    // Sorting is turned on first, so that the reorder can be seen clearing it.
    set (ParamId::chooserSortNodesByName, 1);

    pressGrip (box, 0);
    EXPECT_TRUE (box.getRow (0).isBeingDragged());
    // Row a goes from cell 0 to cell 2, so b and c each shift back by one.
    dragToCell (box, 2);
    EXPECT_EQ (rowNames (&box), (Names { "b", "c", "a" }));
    EXPECT_EQ ((int) get (ParamId::chooserSortNodesByName), 0);
    EXPECT_FALSE (list.getButtonsBar().getAscendingButton().getToggleState());

    // the others slide to their new cells; the dragged row stays under the pointer
    auto& dragged = box.getRow (2);
    // The rows that moved slide by animation. The dragged row follows the pointer and is not
    // animated.
    EXPECT_TRUE (box.getAnimator().isAnimating (&box.getRow (0)));
    EXPECT_FALSE (box.getAnimator().isAnimating (&dragged));

    box.mouseUp (mouseEvent (dragged, {}));
    EXPECT_FALSE (dragged.isBeingDragged());
    EXPECT_EQ (box.getDraggedRow(), nullptr);
    // Once the animation has finished, every row sits exactly on its cell.
    ASSERT_TRUE (qvtest::pumpUntil ([&box] { return ! box.getAnimator().isAnimating(); }));
    for (int i = 0; i < box.getNumRows(); ++i)
        EXPECT_EQ (box.getRow (i).getBounds(), box.getCell (i).getBounds()) << i;

    // a row alone in its box has no grip
    panel().updateNodeList (listOf ({ node (1, "a"), node (4, "m", false) }));
    auto& alone = panel().getMonoBox()->getRow (0);
    // A box's only row is not reorderable. Hovering its grip area does not count as over the grip.
    EXPECT_FALSE (alone.isReorderable());
    alone.mouseEnter (mouseEvent (alone, alone.getGripArea().getCentre().toFloat()));
    EXPECT_FALSE (alone.isOverGrip());
}

TEST_F (NodesList, ANodeArrivingMidReorderLeavesNoRowBehindTheDrag)
{
    panel().updateNodeList (listOf ({ node (1, "a"), node (2, "b"), node (3, "c") }));
    list.setSize (800, 330);
    auto* box = panel().getStereoBox();
    pressGrip (*box, 1);

    // the list arrives every second: a new node rebuilds the box under the drag
    panel().updateNodeList (listOf ({ node (1, "a"), node (2, "b"), node (3, "c"), node (4, "d") }));
    // The box object survives the rebuild, but it no longer names a dragged row.
    ASSERT_EQ (panel().getStereoBox(), box);
    EXPECT_EQ (box->getDraggedRow(), nullptr);

    // Sorting is switched on again. A real reorder would reset it to 0, as the first drag test
    // shows.
    set (ParamId::chooserSortNodesByName, 1);
    auto& anyRow = box->getRow (0);
    // A drag and release on a box with no dragged row leave both the order and the sort as they
    // were.
    box->mouseDrag (dragEvent (anyRow, { 10, 10 }, { 300, 10 }));
    box->mouseUp (mouseEvent (anyRow, { 300, 10 }));
    EXPECT_EQ (rowNames (box), (Names { "a", "b", "c", "d" }));
    EXPECT_EQ ((int) get (ParamId::chooserSortNodesByName), 1)
        << "the drag that lost its row reorders nothing";
}

TEST_F (NodesList, TheHiddenResetStartsOneLinkRefresh)
{
    auto& bar = list.getButtonsBar();
    list.setSize (800, 330);
    // The reset needs both alt and command held.
    const auto resetKeys =
        juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);
    const auto onLabel = bar.getResetLabel().getBounds().getCentre().toFloat();

    // without both keys on entering: nothing
    bar.mouseEnter (mouseEvent (bar, { 10, 10 }, juce::ModifierKeys (juce::ModifierKeys::altModifier)));
    // Entering with alt alone does not arm the reset, and a click on the label starts no refresh.
    EXPECT_FALSE (bar.isResetArmed());
    EXPECT_FALSE (bar.getResetLabel().isVisible());
    bar.mouseDown (mouseEvent (bar, onLabel));
    EXPECT_FALSE (registry.isLinkRefreshRunning());

    // the keys pressed later show the label but arm nothing
    bar.modifierKeysChanged (resetKeys);
    // Pressing both keys after entering shows the label, but the bar stays unarmed, so the click
    // below does nothing.
    EXPECT_TRUE (bar.getResetLabel().isVisible());
    bar.mouseDown (mouseEvent (bar, onLabel, resetKeys));
    EXPECT_FALSE (registry.isLinkRefreshRunning());
    bar.modifierKeysChanged ({});
    EXPECT_FALSE (bar.getResetLabel().isVisible());
    // The pointer leaves so that the next enter starts a fresh hover.
    bar.mouseExit (mouseEvent (bar, { -5, 10 }));

    bar.mouseEnter (mouseEvent (bar, { 10, 10 }, resetKeys));
    EXPECT_TRUE (bar.isResetArmed());
    EXPECT_TRUE (bar.getResetLabel().isVisible());
    bar.mouseDown (mouseEvent (bar, { 10, 10 }, resetKeys));
    // Even when armed, only a click on the label starts the refresh.
    EXPECT_FALSE (registry.isLinkRefreshRunning()) << "a click beside the label";
    bar.mouseDown (mouseEvent (bar, onLabel, resetKeys));
    EXPECT_TRUE (registry.isLinkRefreshRunning());

    // while it runs, another click starts nothing
    registry.timerCallback();
    // After one registry tick the refresh is still running, and another click on the label does
    // not start a second one.
    bar.mouseDown (mouseEvent (bar, onLabel, resetKeys));
    EXPECT_TRUE (registry.isLinkRefreshRunning());

    bar.mouseExit (mouseEvent (bar, { -5, 10 }));
    // Leaving the bar disarms the reset and hides the label.
    EXPECT_FALSE (bar.isResetArmed());
    EXPECT_FALSE (bar.getResetLabel().isVisible());
}

TEST_F (NodesList, TheListReceiverIsTheRegistrysWhileThePanelLives)
{
    // the registry's own tick hands the panel its list
    claimNode (6, 91, "From the segment", true);
    // One registry tick is enough for the claimed node to appear in the panel, with no direct call
    // to updateNodeList.
    registry.timerCallback();
    EXPECT_EQ (rowNames (panel().getStereoBox()), Names { "From the segment" });

    auto other = std::make_unique<Drak_NodesListViewPort> (services);
    // A second viewport is made and destroyed at once, so the next tick runs after that panel is
    // gone. SUCCEED records that reaching the following line is the check.
    other.reset();
    registry.timerCallback(); // nothing calls into the panel that went
    SUCCEED();
}
} // namespace
