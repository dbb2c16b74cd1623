/*
 * Tests the settings widgets: the segmented switch, the text field and the side tab. SwitchTest
 * creates visible switches 50 px wide per position and counts onChange calls. Its tests check
 * clamping, the notify flag of setSelectedIndex, click toggling, silent showSelection, the
 * disabled look and unlabelled segments. The text field test separates committed edits from
 * abandoned ones. The side tab test shows that a new side takes effect only after resized() and
 * that the toggle state changes the drawing.
 */
#include "QvGuiTestHarness.h"
#include "gui_toolkit/QVTL_SettingsSwitch.h"
#include "gui_toolkit/QVTL_SettingsTextEditor.h"
#include "gui_toolkit/QvLookAndFeel.h"
#include "gui_toolkit/SettingsSideButton.h"

using namespace juce;
using namespace qvtest::gui;

namespace
{
struct SwitchTest : ::testing::Test
{
    std::unique_ptr<QVTL_SettingsSwitch> makeSwitch (int n)
    {
        auto s = std::make_unique<QVTL_SettingsSwitch> (n);
        s->setSize (50 * n, 30);
        s->setVisible (true);
        // Counts every onChange so each test can check exactly which calls notified.
        s->onChange = [this] { ++changes; };
        return s;
    }

    Point<float> centreOf (QVTL_SettingsSwitch& s, int index) { return s.getSegment (index).getCentre(); }

    QvLookAndFeel look { QvLookAndFeel::getHubEditorColourScheme() };
    int changes = 0;
};
} // namespace

TEST_F (SwitchTest, OnePositionIsAnOnOffBox)
{
    auto box = makeSwitch (1);
    EXPECT_EQ (box->getSelectedIndex(), -1) << "nothing selected until the owner says";

    // With one position, any index of 1 or more lights the box as 0, and 0 turns it off (-1).
    // Neither call notifies.
    box->setSelectedIndex (5, false);
    EXPECT_EQ (box->getSelectedIndex(), 0);
    box->setSelectedIndex (0, false);
    EXPECT_EQ (box->getSelectedIndex(), -1);
    EXPECT_EQ (changes, 0);

    box->setSelectedIndex (1, false);
    // Each click on the lit box flips it, and each flip notifies, giving 3 changes.
    for (int expected : { -1, 0, -1 })
    {
        click (*box, { 10.0f, 10.0f });
        EXPECT_EQ (box->getSelectedIndex(), expected);
    }
    EXPECT_EQ (changes, 3);
}

TEST_F (SwitchTest, SeveralPositionsClampAndNotifyOnRequest)
{
    auto three = makeSwitch (3);
    // 7 is clamped to the last index, 2, and notify true gives one change.
    three->setSelectedIndex (7, true);
    EXPECT_EQ (three->getSelectedIndex(), 2);
    EXPECT_EQ (changes, 1);

    three->setSelectedIndex (-4, false);
    EXPECT_EQ (three->getSelectedIndex(), -1);
    EXPECT_EQ (changes, 1);

    click (*three, centreOf (*three, 1));
    click (*three, centreOf (*three, 1));
    EXPECT_EQ (three->getSelectedIndex(), 1);
    EXPECT_EQ (changes, 3) << "clicking the selected segment calls onChange again";

    // The point (1, 1) lies outside every segment, so the click selects nothing and notifies no
    // one.
    click (*three, { 1.0f, 1.0f });
    EXPECT_EQ (changes, 3) << "outside every segment";
}

TEST_F (SwitchTest, AShownSelectionIsTakenAsAnIndexWithinThePositionsAndCallsNobody)
{
    struct Case
    {
        int positions, shown, selected;
    };
    // Unlike setSelectedIndex, showSelection on one position maps 0 to lit (0). Only a negative
    // value clears it.
    const Case cases[] = { { 1, 0, 0 }, { 1, 1, 0 },   { 1, -3, -1 }, { 3, 2, 2 },
                           { 3, 7, 2 }, { 3, -5, -1 }, { 3, 0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (String (c.positions) + " positions, " + String (c.shown));
        auto s = makeSwitch (c.positions);
        s->showSelection (c.shown);
        EXPECT_EQ (s->getSelectedIndex(), c.selected);
    }
    EXPECT_EQ (changes, 0);
}

TEST_F (SwitchTest, DisabledSwitchIgnoresClicksAndIsTranslucent)
{
    Component parent;
    auto three = makeSwitch (3);
    parent.addAndMakeVisible (*three);
    // Disabling the parent is enough to block clicks on the switch and to drop its alpha to 0.3.
    // Re-enabling restores 1.
    parent.setEnabled (false);

    click (*three, centreOf (*three, 2));
    EXPECT_EQ (three->getSelectedIndex(), -1);
    EXPECT_EQ (changes, 0);
    EXPECT_NEAR (three->getAlpha(), 0.3f, 0.005f);

    parent.setEnabled (true);
    EXPECT_FLOAT_EQ (three->getAlpha(), 1.0f);
}

TEST_F (SwitchTest, PositionsWithoutALabelDrawNothing)
{
    auto three = makeSwitch (3);
    // Only position 0 gets a label. Inside its 2 px inset, segment 2 must show nothing but the
    // 0xff090909 fill.
    three->setLabels ({ "LEFT" });
    three->setSelectedIndex (0, false);
    const auto image = render (*three);

    const auto empty = three->getSegment (2).reduced (2.0f).toNearestInt();
    EXPECT_EQ (countPixels (image, empty, [] (Colour c) { return c != Colour (0xff090909); }), 0);
    EXPECT_GT (countPixels (image,
                            three->getSegment (0).toNearestInt(),
                            [] (Colour c) { return c.getRed() > 0xb0; }),
               10)
        << "the selected label in the light colour";
}

TEST (SettingsTextField, CommittedEditIsStoredAndReportedLostFocusIsNot)
{
    QvLookAndFeel look (QvLookAndFeel::getHubEditorColourScheme());
    QVTL_SettingsTextEditor field (1);
    field.setSize (200, 30);
    int reports = 0;
    field.onTextChange = [&reports] { ++reports; };

    auto edit = [&field] (const String& text, bool commit) { editLabel (field.label, text, commit); };

    // A committed edit is stored and reported once.
    edit ("Kick", true);
    EXPECT_EQ (field.getCurrentText(), "Kick");
    EXPECT_EQ (reports, 1);

    // An edit that is not committed is not stored, the label goes back to "Kick", and no report is
    // made.
    edit ("Snare", false);
    EXPECT_EQ (field.getCurrentText(), "Kick");
    EXPECT_EQ (field.label.getText(), "Kick");
    EXPECT_EQ (reports, 1);
}

TEST (SettingsSideButton, NewSideShowsAfterTheNextLayoutAndChevronsFlipWithTheToggle)
{
    QvLookAndFeel look (QvLookAndFeel::getHubEditorColourScheme());
    SettingsSideButton tab;
    tab.setSize (40, 160);
    const auto side0 = render (tab);

    // the tab is open towards x = 0 and rounded on the right
    EXPECT_NE (pixelAt (side0, 1, 80).getAlpha(), 0);
    EXPECT_EQ (pixelAt (side0, 39, 1).getAlpha(), 0);

    // Changing side alone changes nothing drawn; the new side appears only after resized() lays
    // the tab out again.
    tab.side = 2;
    EXPECT_EQ (countDifferences (render (tab), side0), 0) << "not laid out yet";
    tab.resized();
    const auto side2 = render (tab);
    EXPECT_GT (countDifferences (side2, side0), 100);
    EXPECT_EQ (pixelAt (side2, 0, 1).getAlpha(), 0) << "now rounded on the left";

    // Toggling on changes more than 20 pixels, enough to show the chevrons have flipped.
    tab.setToggleState (true, dontSendNotification);
    EXPECT_GT (countDifferences (render (tab), side2), 20);
}
