// The meter-slot drop target on a real hub: which drags it takes, what a drop, a binding from
// elsewhere, a rename and the remove button write, its visibility modes and layouts, and renders
// of the target families.

#include "MeterSlotTestSupport.h"
#include "QvGuiTestHarness.h"

#include "hub/gui/meters/DragAndDropTarget_Meter.h"
#include "hub/gui/meters/MeterSlotHolder.h"
#include "shared_names/ScreenType.h"

namespace
{
using namespace slottest;
using Target = DragAndDropTarget_Meter;
using juce::qv::meterSlotHolderOf;
using juce::qv::ScreenType;

// Each test builds its own drop target on the fixture's hub. A later make replaces the unique_ptr
// and destroys the target made before, so the target that was current last is the one still
// listening to its slot parameter when the test ends.
class DropTarget : public HubFixture
{
protected:
    // The holder from meterSlotHolderOf carries the slot's companion parameters (name, stereo,
    // colour) and its label and button modes. The returned reference stays valid only until the
    // next call to make.
    Target& make (int slotParamId, juce::Rectangle<int> bounds = { 0, 0, 400, 230 })
    {
        target = std::make_unique<Target> (hub, meterSlotHolderOf (slotParamId));
        target->setBounds (bounds);
        return *target;
    }

    /** The whole gesture: enter, then drop when the target is interested. */
    void dragAndDrop (Target& t, const juce::var& description)
    {
        // Refused drags stop here and never reach itemDragEnter or itemDropped, so a call with a
        // refused description does nothing to the target or the parameters.
        const auto d = drag (description);
        if (! t.isInterestedInDragSource (d))
            return;
        t.itemDragEnter (d);
        t.itemDropped (d);
    }

    std::unique_ptr<Target> target;
};

//==============================================================================
TEST_F (DropTarget, TakesOnlyNodesForTheNineMeterKindsAndStereoPairsOnCorrelation)
{
    // refused means isInterestedInDragSource returns false. hinted means the drag is accepted
    // while hovering and shows the correlation hint, but the drop writes nothing. bound means the
    // drop writes the node into the slot.
    enum Outcome
    {
        refused,
        hinted,
        bound
    };

    struct Case
    {
        const char* what;
        int slot;
        juce::var description;
        Outcome outcome;
    };

    // entry stores its second argument in isStereo, so the argument is a channel type. Going by
    // the case names, 0 is mono, 1 a stereo pair, 2 left and 3 right, and 7 is an unknown type.
    const auto node = [] (juce::int32 type) { return entry (0x4e01, type).toVar(); };
    // Slots outside the correlation family bind any nonzero node identifier, even a mono one.
    // Descriptions that are not node entries are refused: identifier 0, byte blocks of the two
    // sizes shown, a tile description and a plain string. Correlation slots accept every node
    // entry while hovering, but they bind only channel type 1; any other type ends with the hint.
    const Case cases[] = {
        { "no slot", -1, node (1), refused },
        { "K-meter", ParamId::kMeterSlot.left, node (1), bound },
        { "level bar, mono node", ParamId::levelsSlots.left.at (0), node (0), bound },
        { "loudness A", ParamId::lufsSlotA.right, node (1), bound },
        { "loudness B", ParamId::lufsSlotB.left, node (1), bound },
        { "spectrum", ParamId::spectrumSlot.left, node (1), bound },
        { "VU cell", ParamId::quadVuSlots.left.at (2), node (1), bound },
        { "LED bars", ParamId::ledBarSlot.right, node (1), bound },
        { "identifier 0", ParamId::kMeterSlot.left, entry (0).toVar(), refused },
        { "47 bytes", ParamId::kMeterSlot.left, bytes (47), refused },
        { "49 bytes", ParamId::kMeterSlot.left, bytes (49), refused },
        { "a tile", ParamId::kMeterSlot.left, tileDescription(), refused },
        { "a string", ParamId::kMeterSlot.left, juce::var ("node"), refused },
        { "correlation, stereo pair", ParamId::correlation30Slot.left, node (1), bound },
        { "correlation, mono", ParamId::correlation30Slot.left, node (0), hinted },
        { "correlation, left", ParamId::correlation10Slot.right, node (2), hinted },
        { "correlation, right", ParamId::correlation3Slot.left, node (3), hinted },
        { "correlation, unknown type", ParamId::correlation3Slot.right, node (7), hinted },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case resets its slot to the default, unbound entry so an earlier case cannot leave
        // it bound. Slot -1 has no parameter to reset.
        if (c.slot >= 0)
            set (c.slot, juce::NodeEntry::defaultVar());

        auto& t = make (c.slot);
        const auto d = drag (c.description);
        // Hinted drags still count as interesting, so a hover highlight and the hint can be shown
        // over the slot.
        EXPECT_EQ (t.isInterestedInDragSource (d), c.outcome != refused);
        if (c.outcome == refused)
            continue;

        t.itemDragEnter (d);
        // A bindable drag shows an empty hint, so only the hinted outcome puts text on the target.
        EXPECT_EQ (t.getHintText(), juce::String (c.outcome == hinted ? Target::correlationHint : ""));
        EXPECT_TRUE (t.isDragOver());

        // After a drop, bound or hinted, the highlight and the hint are both cleared. Only a bound
        // drop writes the slot: a hinted one leaves its node id at 0.
        t.itemDropped (d);
        EXPECT_FALSE (t.isDragOver()); // no highlight stays, bound or not
        EXPECT_TRUE (t.getHintText().isEmpty());
        EXPECT_EQ (slotEntry (c.slot).nodeId, c.outcome == bound ? 0x4e01 : 0);
        EXPECT_EQ (t.isBound(), c.outcome == bound);
    }
}

TEST_F (DropTarget, ADropWritesTheSlotOnceThenNameStereoAndColour)
{
    const auto slot = ParamId::levelsSlots.left.at (1);
    const auto holder = meterSlotHolderOf (slot);
    // The colour parameter is preset to a different value so the colour write from the drop shows
    // up in the log and in the value read back.
    set (holder.colourParamId, (int) 0xff123456);
    // Puts the node into segment slot 6 with no second identifier. It is stereo there and has its
    // own colour, which the drop is expected to copy into the companion parameters.
    nodeAt (6, 0x4e02, 0, "Vocals", true, 0xffe0c020);
    auto& t = make (slot, { 0, 0, 100, 480 });

    WriteLog log (params, { slot, holder.nameParamId, holder.stereoParamId, holder.colourParamId });
    dragAndDrop (t, entry (0x4e02, 1, "Vocals", 0xffe0c020).toVar());

    // The log hears the slot write last (the registry and the target listen before it), so the
    // target's three writes made inside that one write come just before it.
    EXPECT_EQ (log.count (slot), 1);
    ASSERT_GE (log.writes.size(), 4u);
    EXPECT_EQ (std::vector<int> (log.writes.end() - 4, log.writes.end()),
               (std::vector<int> { holder.nameParamId, holder.stereoParamId, holder.colourParamId, slot }));
    EXPECT_EQ (get (holder.nameParamId).toString(), "Vocals");
    EXPECT_TRUE ((bool) get (holder.stereoParamId));
    // The colour is kept in the var as a signed int. Going through int64 to uint32 compares the
    // ARGB bit pattern, so a value such as 0xffe0c020 is not lost to its negative sign.
    EXPECT_EQ ((juce::uint32) (juce::int64) get (holder.colourParamId), 0xffe0c020u);
    EXPECT_EQ (t.getDescLabel().getText(), "Vocals");
    EXPECT_TRUE (t.isConnected());
    EXPECT_EQ (t.getRemoveButton().getParentComponent(), &t);

    // the same node (identifier and channel type) again changes nothing
    log.clear();
    // Same identifier and channel type as the bound entry: the target writes nothing at all, not
    // even the slot.
    dragAndDrop (t, entry (0x4e02, 1, "Vocals", 0xffe0c020).toVar());
    EXPECT_TRUE (log.writes.empty());

    // the remove button: the empty entry labelled "---", "---", stereo, the colour kept
    log.clear();
    // Button::triggerClick posts its click as a message, so the dispatch loop has to run before
    // the slot reads as cleared.
    t.getRemoveButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const auto removed = slotEntry (slot);
    // Removing writes the empty entry: node id 0, segment slot -1, the default colour and isStereo
    // 0. The name parameter becomes "---" and the stereo parameter true, but the colour parameter
    // is not written, so it keeps the colour the drop set.
    EXPECT_EQ (removed.nodeId, 0);
    EXPECT_EQ (removed.slotIndex, -1);
    EXPECT_EQ (removed.colour, juce::NodeEntry::defaultColour);
    EXPECT_EQ (removed.isStereo, 0);
    EXPECT_EQ (removed.getLabel(), "---");
    EXPECT_EQ (get (holder.nameParamId).toString(), "---");
    EXPECT_TRUE ((bool) get (holder.stereoParamId));
    EXPECT_EQ (log.count (holder.colourParamId), 0);
    EXPECT_EQ ((juce::uint32) (juce::int64) get (holder.colourParamId), 0xffe0c020u);
    EXPECT_FALSE (t.isBound());
    // Once the slot is unbound, the remove button is taken off the target rather than only hidden.
    EXPECT_EQ (t.getRemoveButton().getParentComponent(), nullptr);
    EXPECT_EQ (t.getDescLabel().getText(), "---");
}

// With the right side set to a single VU (variant 1), hovering a VU cell over it switches the
// side's VU variant to the quad variant. The drop that follows binds nothing, because the side
// still reads as a single VU.
TEST_F (DropTarget, AVuCellOverASingleVuSideTurnsItQuadAndBindsNothing)
{
    const auto slot = ParamId::quadVuSlots.right.at (0);
    set (ParamId::screenMeterType.right, juce::qv::toInt (ScreenType::singleVu));
    set (ParamId::vuVariant.right, 1);
    set (slot, juce::NodeEntry::defaultVar());
    auto& t = make (slot);

    const auto d = drag (entry (0x4e03).toVar());
    ASSERT_TRUE (t.isInterestedInDragSource (d));
    t.itemDragEnter (d);
    EXPECT_EQ ((int) get (ParamId::vuVariant.right), ParamId::quadVuVariant);

    // no screen view rebuilds the side here, so it still shows the single VU at the drop
    set (ParamId::screenMeterType.right, juce::qv::toInt (ScreenType::singleVu));
    t.itemDropped (d);
    // The drop leaves the slot at node id 0 and clears the highlight.
    EXPECT_EQ (slotEntry (slot).nodeId, 0);
    EXPECT_FALSE (t.isDragOver());
}

// Here the slot is written directly instead of by a drop. The target then looks the identifier up
// in the hub's segment, by either identifier of a claimed slot, and fills in the segment slot, the
// stereo flag and the companion parameters. An identifier not found in the segment gets slot -1,
// an empty name and the default colour. The hub's own identifier takes the hub's input stereo
// setting and the registry's label and colour.
TEST_F (DropTarget, ABindingFromElsewhereLooksTheNodeUpInTheSegment)
{
    const auto slot = ParamId::levelsSlots.right.at (3);
    const auto holder = meterSlotHolderOf (slot);
    // The node claims segment slot 9 under two identifiers and is not stereo.
    nodeAt (9, 0x5101, 0x5102, "Drums", false, 0xff30a050);
    auto& t = make (slot, { 0, 0, 100, 480 });

    struct Case
    {
        const char* what;
        juce::int32 id;
        int segmentSlot;
        bool stereo;
        juce::String label;
        juce::uint32 colour;
    };
    const Case cases[] = {
        { "by identifier", 0x5101, 9, false, "Drums", 0xff30a050 },
        { "by second identifier", 0x5102, 9, false, "Drums", 0xff30a050 },
        { "not running", 0x7777, -1, false, "", juce::NodeEntry::defaultColour },
        { "the hub itself",
          hubId(),
          -1,
          hub.isInputStereo(),
          registry.getNodeLabel (hubId()),
          registry.getNodeColour (hubId()) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Going back to unbound first makes each case's write a fresh binding rather than a change
        // from the case before.
        set (slot, juce::NodeEntry::defaultVar());
        // The entry's own label, colour and channel type are not trusted: the checks below expect
        // the values found in the segment instead.
        set (slot, entry (c.id, 1, "stale label", 0xff000001).toVar()); // a state load, say

        EXPECT_TRUE (t.isBound());
        EXPECT_EQ (t.getBoundEntry().slotIndex, c.segmentSlot);
        EXPECT_EQ (t.getBoundEntry().isStereo != 0, c.stereo);
        EXPECT_EQ ((bool) get (holder.stereoParamId), c.stereo);
        // The name parameter is compared with at most the first nine characters of the expected
        // label.
        EXPECT_EQ (get (holder.nameParamId).toString(), c.label.substring (0, 9));
        EXPECT_EQ ((juce::uint32) (juce::int64) get (holder.colourParamId), c.colour);
    }
}

// Editing the bound target's description label renames the node in the registry, writes the new
// name into the slot's name parameter and leaves the label showing it.
TEST_F (DropTarget, RenamingRenamesTheNodeAndWritesTheName)
{
    const auto slot = ParamId::kMeterSlot.right;
    const auto holder = meterSlotHolderOf (slot);
    nodeAt (4, 0x5201, 0, "Keys", true, 0xff808080);
    auto& t = make (slot);
    dragAndDrop (t, entry (0x5201, 1, "Keys").toVar());
    ASSERT_TRUE (t.isBound());

    qvtest::gui::editLabel (t.getDescLabel(), "Piano left", true);

    EXPECT_EQ (registry.getNodeLabel (0x5201), "Piano left");
    EXPECT_EQ (get (holder.nameParamId).toString(), "Piano left");
    EXPECT_EQ (t.getDescLabel().getText(), "Piano left");
}

// The entry's label is a 32-byte buffer ending in a zero byte. Sixteen two-byte characters need 32
// bytes plus the terminator, and cutting at byte 31 would split the sixteenth character. So the
// label keeps 15 characters (30 bytes), followed by zeros, and the registry gets the same cut
// text.
TEST_F (DropTarget, LabelsAreCutOnACharacterBoundary)
{
    const auto slot = ParamId::spectrumSlot.left;
    const auto holder = meterSlotHolderOf (slot);
    nodeAt (8, 0x4e0a, 0, "Room", true, 0xff808080);
    set (slot, entry (0x4e0a).toVar());
    auto& t = make (slot);
    ASSERT_TRUE (t.isBound());

    // 15 two-byte characters and one more: the 32nd byte would split a character
    const auto text = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 16);
    set (holder.nameParamId, text);

    const auto& label = t.getBoundEntry().label;
    EXPECT_EQ (std::strlen (label), 30u);
    EXPECT_EQ (label[31], 0);
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (label, 32));
    EXPECT_EQ (registry.getNodeLabel (0x4e0a), juce::String::fromUTF8 (label));
}

// Building a target over an unbound slot leaves the name, stereo and colour parameters as they
// were. Only its own label shows the "---" placeholder, and that label is disabled so it cannot be
// edited.
TEST_F (DropTarget, AViewOverUnboundSlotsKeepsTheirCompanionsAndShowsThePlaceholder)
{
    const auto slot = ParamId::levelsSlots.left.at (6);
    const auto holder = meterSlotHolderOf (slot);
    set (slot, juce::NodeEntry::defaultVar());
    set (holder.nameParamId, "Choir");
    set (holder.stereoParamId, false);
    set (holder.colourParamId, (int) 0xff4060a0);

    auto& t = make (slot, { 0, 0, 100, 480 });
    EXPECT_EQ (get (holder.nameParamId).toString(), "Choir");
    EXPECT_FALSE ((bool) get (holder.stereoParamId));
    EXPECT_EQ ((juce::uint32) (juce::int64) get (holder.colourParamId), 0xff4060a0u);
    EXPECT_EQ (t.getDescLabel().getText(), "---");
    EXPECT_FALSE (t.getDescLabel().isEnabled());

    // a binding that goes away (a state load, another view) resets them
    set (slot, entry (0x4e0b, 0, "Bass").toVar());
    set (slot, juce::NodeEntry::defaultVar());
    EXPECT_EQ (get (holder.nameParamId).toString(), "---");
    EXPECT_TRUE ((bool) get (holder.stereoParamId));
    EXPECT_EQ (get (holder.colourParamId), Drak_ParamsManager::getDefaultValue (holder.colourParamId));
}

// The node identifier was never claimed in the segment, so the registry has nothing for it.
// Renaming and recolouring must still update the label without the target and the registry writing
// to each other in a loop.
TEST_F (DropTarget, ANodeThatIsNotRunningTakesANewNameAndColourOnce)
{
    const auto slot = ParamId::ledBarSlot.left;
    const auto holder = meterSlotHolderOf (slot);
    auto& t = make (slot);
    dragAndDrop (t, entry (0x7001, 1, "Gone").toVar());
    ASSERT_TRUE (t.isBound());

    // the registry keeps nothing for it and tells the followers; the exchange ends
    WriteLog log (params, { holder.nameParamId, holder.colourParamId });
    set (holder.nameParamId, "Renamed");
    set (holder.colourParamId, (int) 0xff00ff00);
    EXPECT_EQ (t.getDescLabel().getText(), "Renamed");
    // Four writes at most, which is one from the test and one in reply for each of the two
    // parameters. Any more would mean the exchange keeps going.
    EXPECT_LE (log.writes.size(), 4u);
}

//==============================================================================
TEST (MeterSlotHolders, EachParameterHasOneKindAndTheModesOfItsScreen)
{
    struct Case
    {
        int slot, name, stereo, colour, labelMode, buttonMode;
    };
    // Parameter ids 405 to 444 are slot parameters; -1 and 445 give a holder with every id set to
    // -1 and both modes 0. Some slots share a name parameter (430 and 434 both use 483). Only 407
    // to 422 have a stereo companion. Several have no colour parameter, and the modes differ from
    // family to family.
    const Case cases[] = {
        { 405, 476, -1, -1, 3, 0 },   { 406, 477, -1, -1, 3, 0 },  { 423, 478, -1, -1, 3, 4 },
        { 426, 479, -1, -1, 3, 4 },   { 427, 480, -1, -1, 0, 0 },  { 430, 483, -1, -1, 0, 0 },
        { 434, 483, -1, -1, 0, 0 },   { 443, 360, -1, 362, 3, 0 }, { 444, 361, -1, 363, 3, 0 },
        { 407, 73, 89, 77, 3, 0 },    { 414, 96, 112, 100, 3, 0 }, { 415, 113, 129, 117, 3, 0 },
        { 422, 136, 152, 140, 3, 0 }, { 435, 335, -1, 336, 0, 0 }, { 442, 349, -1, 350, 0, 0 },
        { -1, -1, -1, -1, 0, 0 },     { 445, -1, -1, -1, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        const auto h = meterSlotHolderOf (c.slot);
        // Only ids in 405..444 are reported back as the slot parameter.
        EXPECT_EQ (h.slotParamId, c.slot >= 405 && c.slot <= 444 ? c.slot : -1);
        EXPECT_EQ (h.nameParamId, c.name);
        EXPECT_EQ (h.stereoParamId, c.stereo);
        EXPECT_EQ (h.colourParamId, c.colour);
        EXPECT_EQ (h.labelMode, c.labelMode);
        EXPECT_EQ (h.removeButtonMode, c.buttonMode);
    }
}

// The cases show the brightness measure weighs the channels unequally: full green gives black text
// while full red and full blue give white. Grey flips from white to black between 0x7f and 0x80.
TEST (MeterSlotText, BlackTextFromBrightness0Point5)
{
    const struct
    {
        juce::uint32 background, text;
    } cases[] = {
        { 0xff808080, 0xff000000 }, { 0xff7f7f7f, 0xffffffff }, { 0xffffffff, 0xff000000 },
        { 0xff000000, 0xffffffff }, { 0xff00ff00, 0xff000000 }, { 0xff0000ff, 0xffffffff },
        { 0xffff0000, 0xffffffff },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Target::textColourFor (juce::Colour (c.background)).getARGB(), c.text)
            << juce::String::toHexString ((int) c.background);
}

// Reading the table: mode 0 shows the label or button only while the slot is bound and the pointer
// is over the target. Mode 1 shows it while bound, hover or not. Mode 2 shows it only while
// unbound. Mode 3 always shows it.
TEST_F (DropTarget, VisibilityModesFollowBindingAndHover)
{
    const auto slot = ParamId::lufsSlotA.left;
    auto& t = make (slot);

    struct Case
    {
        int labelMode, buttonMode;
        bool bound, hover;
        bool labelShown, buttonShown;
    };
    const Case cases[] = {
        { 0, 0, false, false, false, false }, { 0, 0, false, true, false, false },
        { 0, 0, true, false, false, false },  { 0, 0, true, true, true, true },
        { 1, 1, false, true, false, false },  { 1, 1, true, false, true, true },
        { 2, 2, false, true, true, true },    { 2, 2, true, false, false, false },
        { 3, 3, false, false, true, true },   { 3, 3, true, false, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.labelMode) + " bound " + juce::String ((int) c.bound) + " hover "
                      + juce::String ((int) c.hover));
        set (slot, c.bound ? entry (0x4e05).toVar() : juce::NodeEntry::defaultVar());
        t.setLabelMode (c.labelMode);
        t.setRemoveButtonMode (c.buttonMode);

        // (300, 200) lies inside the 400 by 230 target and (-5, -5) lies outside it. The mouse
        // event tells the target which one the pointer is at.
        const auto point = c.hover ? juce::Point<float> (300.0f, 200.0f) : juce::Point<float> (-5.0f, -5.0f);
        if (c.hover)
            t.mouseEnter (qvtest::gui::mouseEvent (t, point));
        else
            t.mouseExit (qvtest::gui::mouseEvent (t, point));

        EXPECT_EQ (t.getDescLabel().isVisible(), c.labelShown);
        EXPECT_EQ (t.getRemoveButton().isVisible(), c.buttonShown);
    }

    // label mode 4 leaves the label alone; button mode 4 shows it over the label's area while bound
    set (slot, entry (0x4e05).toVar());
    t.setLabelMode (juce::qv::SlotLabelMode::leftAsItIs);
    t.setRemoveButtonMode (juce::qv::SlotRemoveButtonMode::whileBoundAndOverLabel);
    t.getDescLabel().setVisible (false);
    // The button stays shown only while the pointer is inside the label area and hides once it
    // moves away. The label stays hidden throughout, as it was left.
    t.mouseEnter (qvtest::gui::mouseEvent (t, t.getLabelArea().getCentre().toFloat()));
    EXPECT_FALSE (t.getDescLabel().isVisible());
    EXPECT_TRUE (t.getRemoveButton().isVisible());
    t.mouseMove (qvtest::gui::mouseEvent (t, { 300.0f, 200.0f }));
    EXPECT_FALSE (t.getRemoveButton().isVisible());
}

// The label and button are laid out for each slot family and the given bounds, all bound to the
// same node. In the K-meter and spectrum families the 28 px button sits 33 px left of the label,
// leaving a 5 px gap. In the VU cell the 33 px button sits 38 px left of it, also leaving 5 px.
TEST_F (DropTarget, LayoutPerSlotFamily)
{
    struct Case
    {
        const char* what;
        int slot;
        juce::Rectangle<int> bounds;
        std::function<void (const juce::Rectangle<int>& label, const juce::Rectangle<int>& button)> check;
    };

    const Case cases[] = {
        { "K-meter",
          405,
          { 0, 0, 400, 230 },
          [] (auto label, auto button)
          {
              EXPECT_EQ (label.getY(), 183);
              EXPECT_EQ (label.getRight(), 382);
              EXPECT_EQ (label.getHeight(), 33);
              EXPECT_EQ (button, juce::Rectangle<int> (label.getX() - 33, 183, 28, 28));
          } },
        { "level bar",
          407,
          { 0, 0, 100, 480 },
          [] (auto label, auto button)
          {
              EXPECT_EQ (label, juce::Rectangle<int> (6, 458, 88, 22));
              EXPECT_EQ (button, juce::Rectangle<int> (37, 417, 27, 27));
          } },
        { "loudness A",
          423,
          { 0, 0, 800, 480 },
          [] (auto label, auto button)
          {
              EXPECT_EQ (label, juce::Rectangle<int> (46, 17, 146, 60));
              EXPECT_EQ (button, juce::Rectangle<int> (180, 5, 24, 24));
          } },
        { "loudness B",
          424,
          { 0, 0, 800, 480 },
          [] (auto label, auto button)
          {
              EXPECT_EQ (button, juce::Rectangle<int> (5, 60, 28, 28));
              EXPECT_EQ (label.getPosition(), juce::Point<int> (43, 60));
          } },
        { "spectrum",
          427,
          { 0, 0, 400, 230 },
          [] (auto label, auto button)
          {
              EXPECT_EQ (label.getY(), 14);
              EXPECT_EQ (label.getRight(), 382);
              EXPECT_EQ (button, juce::Rectangle<int> (label.getX() - 33, 17, 28, 28));
          } },
        { "VU cell",
          435,
          { 0, 0, 400, 230 },
          [] (auto label, auto button)
          {
              EXPECT_EQ (label.getY(), 193);
              EXPECT_EQ (label.getRight(), 392);
              EXPECT_EQ (button, juce::Rectangle<int> (label.getX() - 38, 193, 33, 33));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (c.slot, entry (0x4e06, 1, "Guitars").toVar());
        auto& t = make (c.slot, c.bounds);
        t.resized();
        c.check (t.getDescLabel().getBounds(), t.getRemoveButton().getBounds());
    }

    // The target last made is the VU cell's, and its label area is empty.
    EXPECT_EQ (target->getLabelArea(), juce::Rectangle<int>()); // only loudness A has one
}

// The loudness A label area is 158 by 72 at (46, 11). Its label stays at a 26 px font while the
// text measures under 137 px. At 137 px or more it drops to 20.8 px (0.8 of 26), turns italic and
// sits at 146 by 60 at (46, 17).
TEST_F (DropTarget, LoudnessALabelShrinksFrom137Pixels)
{
    const auto slot = ParamId::lufsSlotA.left;
    const auto holder = meterSlotHolderOf (slot);
    set (slot, entry (0x4e07).toVar());
    auto& t = make (slot, { 0, 0, 800, 480 });
    EXPECT_EQ (t.getLabelArea(), juce::Rectangle<int> (46, 11, 158, 72));

    // the longest and the shortest run of "W" on either side of 137 px
    const juce::Font plain (26.0f);
    juce::String narrow, wide;
    // Grows a run of "W" one letter at a time until its width, rounded up, reaches 137 px. narrow
    // is the last run below that width and wide is the first run at or above it.
    for (juce::String s = "W";; s << "W")
    {
        if ((int) std::ceil (plain.getStringWidthFloat (s)) >= 137)
        {
            wide = s;
            break;
        }
        narrow = s;
    }

    set (holder.nameParamId, narrow);
    EXPECT_FLOAT_EQ (t.getDescLabel().getFont().getHeight(), 26.0f);
    set (holder.nameParamId, wide);
    EXPECT_FLOAT_EQ (t.getDescLabel().getFont().getHeight(), 20.8f);
    EXPECT_TRUE (t.getDescLabel().getFont().isItalic());
    EXPECT_EQ (t.getDescLabel().getBounds(), juce::Rectangle<int> (46, 17, 146, 60));
}

//==============================================================================
TEST_F (DropTarget, Renders)
{
    struct Case
    {
        const char* name;
        int slot;
        juce::Rectangle<int> bounds;
        bool bind;
    };
    // Every family is drawn unbound and then bound, with the label and button forced visible so
    // both appear in each render.
    const Case cases[] = {
        { "kmeter", 405, { 0, 0, 400, 230 }, true },     { "levelbar", 407, { 0, 0, 100, 480 }, true },
        { "loudness_a", 423, { 0, 0, 400, 230 }, true }, { "loudness_b", 424, { 0, 0, 400, 230 }, true },
        { "spectrum", 427, { 0, 0, 400, 230 }, true },   { "vu", 435, { 0, 0, 400, 230 }, true },
        { "ledbar", 443, { 0, 0, 400, 230 }, true },
    };
    // Claims segment slot 7 for the node so the bound renders show the label and colour the
    // segment gives it.
    nodeAt (7, 0x4e08, 0, "Overheads", true, 0xffe08020);

    for (const auto& c : cases)
    {
        for (const auto bind : { false, true })
        {
            set (c.slot,
                 bind ? entry (0x4e08, 1, "Overheads", 0xffe08020).toVar() : juce::NodeEntry::defaultVar());
            auto& t = make (c.slot, c.bounds);
            t.setLabelMode (juce::qv::SlotLabelMode::always);
            t.setRemoveButtonMode (juce::qv::SlotRemoveButtonMode::always);
            // Drawn over a dark background. inkBounds then checks that the target painted
            // something different from that background.
            const auto image = qvtest::gui::draw (
                c.bounds.getWidth(),
                c.bounds.getHeight(),
                [&t] (juce::Graphics& g) { t.paintEntireComponent (g, false); },
                juce::Colour (0xff0b0909));
            qvtest::gui::writeRender (image,
                                      juce::String ("target_") + c.name + (bind ? "_bound" : "_unbound"));
            EXPECT_FALSE (qvtest::gui::inkBounds (image, juce::Colour (0xff0b0909)).isEmpty());
            EXPECT_EQ (t.getDescLabel().getText(), bind ? "Overheads" : "---");
        }
    }

    // a refused drag: the highlight and the hint
    set (ParamId::correlation30Slot.left, juce::NodeEntry::defaultVar());
    auto& t = make (ParamId::correlation30Slot.left);
    // A mono node over a correlation slot is the hinted case. The render must have the highlight
    // colour at the corner pixel, within 2, and more than 100 pixels within 60 of white from the
    // hint text.
    t.itemDragEnter (drag (entry (0x4e09, 0).toVar()));
    const auto image = qvtest::gui::render (t);
    qvtest::gui::writeRender (image, "target_correlation_refused");
    EXPECT_TRUE (qvtest::gui::sameColour (qvtest::gui::pixelAt (image, 2, 2),
                                          juce::Colour (Target::highlightColour),
                                          2));
    EXPECT_GT (qvtest::gui::countColour (image, image.getBounds(), juce::Colours::white, 60), 100);
}
} // namespace
