// One row of the node list: its channel tabs and what their drags carry, renaming, recolouring and
// the unbinding gesture.

#include "NodeListTestSupport.h"

#include "QvMessagePump.h"

#include "hub/gui/meters/DragAndDropTarget_Meter.h"

namespace
{
using namespace nodelisttest;
using namespace qvtest::gui;
using Channel = DragAndDropSource_Node::DraggableChannel;
using Details = juce::DragAndDropTarget::SourceDetails;

// Reads a little-endian 32-bit field of a binary description at a byte offset; offset 12, for
// instance, needs at least 16 bytes. With no binary data or too few bytes it returns -12345, which
// no field here is expected to hold, so the check fails instead of reading past the end.
juce::int32 fieldAt (const juce::var& description, int offset)
{
    const auto* block = description.getBinaryData();
    return block != nullptr && block->getSize() >= (size_t) offset + 4
               ? (juce::int32) juce::ByteOrder::littleEndianInt (static_cast<const char*> (block->getData())
                                                                 + offset)
               : -12345;
}

class NodeRow : public NodeListFixture
{
protected:
    std::unique_ptr<DragAndDropSource_Node> makeRow (const juce::NodeEntry& entry)
    {
        auto row = std::make_unique<DragAndDropSource_Node> (services, entry);
        row->setBounds (0, 0, 200, 80);
        return row;
    }

    // A tab counts only while it is a child of the row and visible, so a tab hidden or taken off
    // the row isn't listed.
    static std::vector<int> shownTabs (DragAndDropSource_Node& row)
    {
        std::vector<int> shown;
        for (int i = 0; i < 4; ++i)
            if (row.getChannel (i).getParentComponent() == &row && row.getChannel (i).isVisible())
                shown.push_back (i);
        return shown;
    }
};

TEST_F (NodeRow, ShowsTheTabsOfItsKind)
{
    auto row = makeRow (node (5, "Stereo"));
    EXPECT_EQ (shownTabs (*row), (std::vector<int> { Channel::left, Channel::stereo, Channel::right }));
    // The left tab spans x 16 to 38 and the right one 68 to 90.
    EXPECT_EQ (row->getChannel (Channel::left).getBounds(), juce::Rectangle<int> (16, 50, 22, 22));
    EXPECT_EQ (row->getChannel (Channel::right).getBounds(), juce::Rectangle<int> (68, 50, 22, 22));

    row->setNodeEntry (node (5, "Now mono", false));
    EXPECT_EQ (shownTabs (*row), std::vector<int> { Channel::mono });
    // The mono tab alone covers the span of the stereo tabs, 16 to 90, which is 74 px.
    EXPECT_EQ (row->getChannel (Channel::mono).getBounds(), juce::Rectangle<int> (16, 50, 74, 22));

    // Turning back to stereo brings all three tabs back and shows the new label text.
    row->setNodeEntry (node (5, "Stereo again", true));
    EXPECT_EQ (shownTabs (*row), (std::vector<int> { Channel::left, Channel::stereo, Channel::right }));
    EXPECT_EQ (row->getNameLabel().getText(), "Stereo again");
}

TEST_F (NodeRow, EachTabCarriesTheEntryWithItsChannelRole)
{
    const auto entry = node (7, "Seven", true, 0xff123456, 9);
    auto row = makeRow (entry);

    // The channel role each tab writes at offset 12 of its description: left 2, stereo 1, right 3,
    // mono 0.
    const std::pair<int, int> roles[] = { { Channel::left, 2 },
                                          { Channel::stereo, 1 },
                                          { Channel::right, 3 },
                                          { Channel::mono, 0 } };
    for (const auto& [tab, role] : roles)
    {
        SCOPED_TRACE (tab);
        const auto description = row->createDragDescription (row->getChannel (tab).getChannelType());
        ASSERT_NE (description.getBinaryData(), nullptr);
        // Every tab's description is 48 bytes: slot index at 0, node id at 4, colour at 8 and role
        // at 12. The label is read back through fromVar.
        EXPECT_EQ (description.getBinaryData()->getSize(), 48u);
        EXPECT_EQ (fieldAt (description, 12), role);
        EXPECT_EQ (fieldAt (description, 4), 7);
        EXPECT_EQ (fieldAt (description, 0), 9);
        EXPECT_EQ ((juce::uint32) fieldAt (description, 8), 0xff123456u);
        EXPECT_EQ (juce::NodeEntry::fromVar (description).getLabel(), "Seven");
    }
}

TEST_F (NodeRow, ACorrelationSlotTakesOnlyTheStereoTab)
{
    const auto entry = claimNode (2, 31, "Pair", true);
    auto row = makeRow (entry);
    DragAndDropTarget_Meter slot (hub, ParamId::correlation30Slot.left, -1, -1, -1);
    slot.setBounds (0, 0, 400, 200);

    // Stereo comes last, so each refused drop before it is checked against an empty slot with no
    // value left from an earlier case.
    for (const auto tab : { Channel::mono, Channel::left, Channel::right, Channel::stereo })
    {
        SCOPED_TRACE (tab);
        auto& source = row->getChannel (tab);
        const Details details (row->createDragDescription (source.getChannelType()), &source, { 20, 20 });
        // The slot takes interest in every tab; a refusal shows as the hint on entry and as
        // nothing stored on drop.
        ASSERT_TRUE (slot.isInterestedInDragSource (details));

        slot.itemDragEnter (details);
        const auto refused = tab != Channel::stereo;
        EXPECT_EQ (slot.getHintText(), refused ? DragAndDropTarget_Meter::correlationHint : "");
        slot.itemDropped (details);

        EXPECT_EQ (juce::NodeEntry::fromVar (get (ParamId::correlation30Slot.left)).nodeId, refused ? 0 : 31);
    }
}

TEST_F (NodeRow, ATypedNameIsStoredWholeCharactersWithin31BytesAndSentWhole)
{
    struct Case
    {
        const char* what;
        juce::String typed, stored;
    };
    // The 40 one-byte characters keep their first 31. Twenty two-byte characters keep 15, which is
    // 30 bytes, since a 16th would make 32. The case of "ab" and ten three-byte characters keeps 9
    // of them, 2 + 27 = 29 bytes, since a 10th would make 32.
    const Case cases[] = {
        { "short", "Kick", "Kick" },
        { "31 bytes", juce::String::repeatedString ("x", 31), juce::String::repeatedString ("x", 31) },
        { "40 characters",
          juce::String::repeatedString ("0123456789", 4),
          "0123456789012345678901234567890" },
        { "two-byte characters",
          juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\x84"), 20),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\x84"), 15) },
        { "a three-byte character across the cut",
          "ab" + juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 10),
          "ab" + juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 9) },
    };

    // the hub's own row: the registry hands its label to the hub as it is given
    auto row = makeRow (hubEntry());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editLabel (row->getNameLabel(), c.typed, true);

        EXPECT_EQ (row->getNodeEntry().getLabel(), c.stored);
        // The entry's label field holds the UTF-8 bytes and stays within 31 of them whatever is
        // typed.
        EXPECT_LE (std::strlen (row->getNodeEntry().label), 31u);
        EXPECT_EQ (row->getNameLabel().getText(), c.stored) << "the label shows the name as it is stored";
        // For the hub's own row the registry gets the full typed text, not the cut one.
        EXPECT_EQ (registry.getNodeLabel ((int) registry.getInstanceId()), c.typed)
            << "the whole text goes to the registry";
    }

    // a node keeps at most 31 bytes in its slot, whole characters
    const auto entry = claimNode (8, 41, "Node", false);
    auto nodeRow = makeRow (entry);
    editLabel (nodeRow->getNameLabel(), cases[3].typed, true);
    // A node's name lives in its segment slot, so the registry reads back the cut 15 two-byte
    // characters.
    EXPECT_EQ (registry.getNodeLabel (41), cases[3].stored);
}

TEST_F (NodeRow, AnUpdateWhileTheNameIsEditedLeavesTheTyping)
{
    auto row = makeRow (node (5, "Before"));
    auto& label = row->getNameLabel();
    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    // The editor text changes without notification, so the label's own text is still "Before".
    label.getCurrentTextEditor()->setText ("Typing", false);

    auto update = node (5, "From the registry", false, 0xff00ff00);
    // The update arrives mid-edit. The editor keeps its text and the swatch keeps node()'s default
    // colour, while getNodeEntry already returns the update.
    row->setNodeEntry (update);
    EXPECT_TRUE (label.isBeingEdited());
    EXPECT_EQ (label.getCurrentTextEditor()->getText(), "Typing");
    EXPECT_EQ (row->getSwatch().getColour(), juce::Colour (0xff2060c0)) << "nothing shown changes meanwhile";
    EXPECT_EQ (row->getNodeEntry(), update) << "but the entry is kept";

    label.getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Messages are pumped until editing has ended, rather than reading the label straight after
    // the key press.
    qvtest::pumpUntil ([&label] { return ! label.isBeingEdited(); });
    EXPECT_EQ (label.getText(), "Typing");
    // The committed typing replaces the registry's name in the kept entry.
    EXPECT_EQ (row->getNodeEntry().getLabel(), "Typing");
}

TEST_F (NodeRow, APickedColourGoesToTheRowAndTheRegistry)
{
    const auto entry = claimNode (9, 51, "Colour", true);
    auto row = makeRow (entry);

    // A press on the swatch asks services to open a picker for this row, starting from the node's
    // colour.
    row->getSwatch().mouseDown (mouseEvent (row->getSwatch(), { 5, 5 }));
    EXPECT_EQ (services.pickersOpened, 1);
    EXPECT_EQ (services.pickerListener, row.get());
    EXPECT_EQ (services.pickerStartColour, juce::Colour (ShmFormat::defaultColour));

    DrakColourPicker picker (nullptr);
    picker.addChangeListener (row.get());
    // The picker's colour is set with notification, and pumping lets the change message reach the
    // row.
    picker.setCurrentColour (juce::Colour (0x00ff0000), true);
    qvtest::pumpPending();

    // The alpha is forced to 0xff, so a fully transparent pick such as 0x00ff0000 becomes opaque
    // 0xffff0000 if the picker keeps it as set.
    const auto picked = picker.getCurrentColour().getARGB() | 0xff000000u;
    EXPECT_EQ (row->getRowColour(), picked);
    EXPECT_EQ (row->getSwatch().getColour(), juce::Colour (picked));
    EXPECT_EQ (registry.getNodeColour (51), picked);
    // The tabs keep the entry's colour until the list is updated.
    EXPECT_EQ (row->getChannel (Channel::left).getTabColour(), ShmFormat::defaultColour)
        << "the tabs wait for the list";

    const auto image = render (*row);
    EXPECT_TRUE (sameColour (pixelAt (image, 1, 40), juce::Colour (picked))) << "the colour bar at once";

    // anything else that broadcasts is ignored
    juce::ChangeBroadcaster other;
    // The row reacts only to its picker; a call from another broadcaster leaves the colour as it
    // was.
    row->changeListenerCallback (&other);
    EXPECT_EQ (row->getRowColour(), picked);
}

TEST_F (NodeRow, APickerLeftOpenOverARebuiltRowReachesNoFreedRow)
{
    Drak_NodesListViewPort list (services);
    auto& panel = list.getPanel();
    const auto a = claimNode (10, 61, "A", true);
    panel.updateNodeList (listOf ({ a }));
    auto& row = panel.getStereoBox()->getRow (0);

    DrakColourPicker picker (nullptr);
    picker.addChangeListener (&row);
    picker.attachSwatch (&row.getSwatch());

    // a node arriving rebuilds the box: the row the picker serves is gone
    panel.updateNodeList (listOf ({ a, node (62, "B") }));
    // Rebuilding detached the swatch from the picker. A colour set afterwards leaves node 61 at
    // the default colour, so nothing reached the old row.
    EXPECT_EQ (picker.getNumAttachedSwatches(), 0);
    picker.setCurrentColour (juce::Colour (0xff0000ff), true);
    qvtest::pumpPending();
    EXPECT_EQ (registry.getNodeColour (61), ShmFormat::defaultColour);
    // The listener added for the rebuilt-away row is dropped before the picker goes out of scope.
    picker.removeAllListeners();
}

TEST_F (NodeRow, CommandAndAltOnATabReleaseEverySlotItFeedsAndDragNothing)
{
    const auto entry = claimNode (12, 71, "Feeds three", true);
    const auto other = claimNode (13, 72, "Another", true);
    Drak_NodesListViewPort list (services);
    auto& panel = list.getPanel();
    panel.updateNodeList (listOf ({ entry, other }));

    // a screen's single meters share its node: three slots of two screens and two kinds
    const int slots[] = { ParamId::kMeterSlot.left,
                          ParamId::levelsSlots.left.at (0),
                          ParamId::kMeterSlot.right };
    // Three slots on both screens and of two meter kinds hold node 71. One more slot holds node
    // 72, to show that the release stays with one node.
    for (auto id : slots)
        set (id, entry.toVar());
    set (ParamId::levelsSlots.left.at (1), other.toVar());
    for (auto id : slots)
        ASSERT_EQ (juce::NodeEntry::fromVar (get (id)).nodeId, 71);

    auto& row = panel.getStereoBox()->getRow (0);
    ASSERT_EQ (row.getNodeEntry().nodeId, 71);
    auto& tab = row.getChannel (Channel::right);
    // Ctrl and command are both held, because JUCE maps command to ctrl outside macOS, so the
    // press carries the gesture whichever key command stands for.
    const auto keys =
        juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier
                            | juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier);
    // The press alone clears the slots, and no drag starts.
    tab.mouseDown (mouseEvent (tab, { 5, 5 }, keys));

    for (auto id : slots)
        EXPECT_FALSE (juce::NodeEntry::holdsNode (get (id))) << id;
    EXPECT_EQ (juce::NodeEntry::fromVar (get (ParamId::levelsSlots.left.at (1))).nodeId, 72)
        << "another node's slot stays";
    EXPECT_FALSE (panel.isDragAndDropActive());

    // a row of no node releases nothing
    auto noNode = makeRow (juce::NodeEntry());
    noNode->getChannel (Channel::mono)
        .mouseDown (mouseEvent (noNode->getChannel (Channel::mono), { 5, 5 }, keys));
    EXPECT_EQ (juce::NodeEntry::fromVar (get (ParamId::levelsSlots.left.at (1))).nodeId, 72);
}
} // namespace
