// The K-meter screen: the -20 dBFS mark and the mode buttons, the settings panel's six switches,
// the slot drop, and renders.

#include "MeterScreenTestSupport.h"

#include "hub/gui/screens/QVTL_KmtrScr.h"
#include "hub/gui/screens/QVTL_ScreenLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace metertest;
using namespace qvtest::gui;

/** The screen, counting the K-mode notifications that reach it. */
struct CountingKmtrScr : QVTL_KmtrScr
{
    using QVTL_KmtrScr::QVTL_KmtrScr;

    // Counts only the calls whose index is the screen's mode id. It then passes every call on to
    // the base hook, so the screen still reacts as it would if nothing were counted.
    void parameterHook (int index, const juce::var& value) override
    {
        if (index == ids.mode)
            ++modeCalls;
        QVTL_KmtrScr::parameterHook (index, value);
    }

    // Starts at zero for each screen. The button test compares it before and after a click, so a
    // button that notified its own screen would show up here as a rise.
    int modeCalls = 0;
};

struct KMeterScreen : MeterScreenFixture
{
    // Builds the screen for side 0 or 1 on the fixture's hub. It gets the 800 by 480 bounds that
    // every expected position in these tests assumes.
    std::unique_ptr<CountingKmtrScr> make (int side)
    {
        auto s = std::make_unique<CountingKmtrScr> (hub, side);
        s->setBounds (0, 0, 800, 480);
        return s;
    }

    /** The mark's centre for a mode on a 660 px scale whose translator is in the same mode. */
    static int centreFor (int mode)
    {
        // Worked values: mode 0 gives 660 × 16/36 = 293.3, which rounds to 293, plus 68 for a
        // centre of 361. Mode 1 gives 312.6, which rounds to 313, for a centre of 381. Mode 2
        // gives exactly 360, for a centre of 428.
        const double share = mode == 0 ? 16.0 / 36.0 : (mode == 1 ? 18.0 / 38.0 : 24.0 / 44.0);
        return 68 + (int) std::lround (660.0 * share);
    }
};

TEST_F (KMeterScreen, TheMarkSitsAtMinus20DbfsOnTheRulerOfEachMode)
{
    set (ParamId::kMeterMode.left, 0);
    auto screen = make (0);
    // Before any mode change, checks the screen type, that the meter fills the shared layout's
    // meter area, and where mode button 1 sits.
    EXPECT_EQ (screen->mScreenType, 3);
    EXPECT_EQ (screen->meter.getBounds(), QVTL_ScreenLayout::meterArea());
    EXPECT_EQ (screen->meter.getName(), "METERS");
    EXPECT_EQ (screen->modeButtons[1].getBounds(), juce::Rectangle<int> (157, 402, 60, 60));

    struct Case
    {
        int mode, centreX;
        const char* text;
        int button;
    };
    // a mode outside 0..2 places the mark as K-20 and leaves its text
    const Case cases[] = { { 0, centreFor (0), "77", 0 },
                           { 2, centreFor (2), "85", 2 },
                           { 1, centreFor (1), "79", 1 },
                           { 7, centreFor (2), "79", 2 },
                           { 0, centreFor (0), "77", 0 } };

    // The cases run in order against one screen. Mode 7 comes right after mode 1, so its expected
    // text "79" is what mode 1 left behind, while its mark moves to mode 2's place and button 2
    // lights. The last case, mode 0, checks the way back.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        set (ParamId::kMeterMode.left, c.mode);
        // The y centre of 264 and the width of 30 hold for every mode; only the x centre moves.
        EXPECT_EQ (screen->mark.getBounds().getCentre(), juce::Point<int> (c.centreX, 264));
        EXPECT_EQ (screen->mark.getBounds().getWidth(), 30);
        EXPECT_EQ (screen->mark.getText(), c.text);
        EXPECT_EQ (onButton (screen->modeButtons), c.button);

        // a new layout puts it in the same place
        screen->setBounds (0, 0, 800, 479);
        // Going to 479 and back to 480 forces two real size changes, because setting the same
        // bounds again would not lay the screen out anew.
        screen->setBounds (0, 0, 800, 480);
        EXPECT_EQ (screen->mark.getBounds().getCentre().x, c.centreX);
    }
}

TEST_F (KMeterScreen, AModeButtonWritesTheModeWithoutCallingTheScreenBack)
{
    set (ParamId::kMeterMode.left, 0);
    auto screen = make (0);
    auto other = make (1);
    // Recorded before the click so the other side's mode can be checked as unchanged afterwards.
    const auto otherMode = get (ParamId::kMeterMode.right);
    const auto callsBefore = screen->modeCalls;
    EveryWrite writes (params);

    screen->modeButtons[1].triggerClick();
    qvtest::pumpPending();

    EXPECT_EQ ((int) get (ParamId::kMeterMode.left), 1);
    EXPECT_EQ (get (ParamId::kMeterMode.right), otherMode) << "the other screen's mode stays";
    // Exactly one write of the left mode. The click writes it once, and nothing writes it again
    // when the change comes back to the screens.
    EXPECT_EQ (std::count (writes.ids.begin(), writes.ids.end(), ParamId::kMeterMode.left), 1);
    // An unchanged count means the change never came back through this screen's parameter hook.
    // The checks below show that the meter, the mark and the buttons still updated.
    EXPECT_EQ (screen->modeCalls, callsBefore);
    EXPECT_EQ (screen->meter.getTranslator().mode, 1) << "the meter hears it";
    EXPECT_EQ (screen->mark.getText(), "79");
    EXPECT_EQ (screen->mark.getBounds().getCentre(), juce::Point<int> (centreFor (1), 264));
    EXPECT_EQ (onButton (screen->modeButtons), 1);
}

TEST_F (KMeterScreen, TheMarkSwitchHidesAndShowsTheMarkOfItsSideOnly)
{
    // Each side gets a fresh screen with both dBFS flags back at 1. The other side's flag going to
    // 0 must therefore leave this side's mark shown.
    for (const int side : { 0, 1 })
    {
        SCOPED_TRACE (side);
        set (ParamId::kMeterShowDbfs.left, 1);
        set (ParamId::kMeterShowDbfs.right, 1);
        auto screen = make (side);
        ASSERT_TRUE (screen->mark.isVisible());

        set (ParamId::kMeterShowDbfs.of (1 - side), 0);
        EXPECT_TRUE (screen->mark.isVisible());
        set (ParamId::kMeterShowDbfs.of (side), 0);
        EXPECT_FALSE (screen->mark.isVisible());
        set (ParamId::kMeterShowDbfs.of (side), 1);
        EXPECT_TRUE (screen->mark.isVisible());
    }
}

TEST_F (KMeterScreen, PanelSwitchesFollowTheirParametersWithoutWritingBack)
{
    auto screen = make (0);
    auto& panel = screen->panel;
    EveryWrite writes (params);

    struct Case
    {
        int id;
        juce::var value;
        int switchIndex, selected;
    };
    // Peak hold 7 clamps to position 2, and -5 gives no selection (-1). For show peaks, overs and
    // dBFS, a value of 0 leaves no selection, while show peaks 1 selects position 0. The right
    // ITU-R flag leaves the left screen's switch at the 0 set by the case before it.
    const Case cases[] = {
        { ParamId::kMeterPeakHoldTime, 2, 1, 2 },
        { ParamId::kMeterPeakHoldTime, 7, 1, 2 },
        { ParamId::kMeterPeakHoldTime, -5, 1, -1 },
        { ParamId::kMeterPeakHoldTime, 0, 1, 0 },
        { ParamId::kMeterItur.left, 1, 2, 1 },
        { ParamId::kMeterItur.left, 0, 2, 0 },
        { ParamId::kMeterShowPeaks.left, 0, 0, -1 },
        { ParamId::kMeterShowPeaks.left, 1, 0, 0 },
        { ParamId::kMeterShowOvers.left, 0, 3, -1 },
        { ParamId::kMeterShowDbfs.left, 0, 4, -1 },
        { ParamId::kMeterScaleColour.left, 1, 5, 0 },
        { ParamId::kMeterItur.right, 1, 2, 0 }, // the other screen's
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + c.value.toString());
        writes.ids.clear();
        set (c.id, c.value);
        EXPECT_EQ (panel.getSwitch (c.switchIndex).getSelectedIndex(), c.selected);
        // The only write seen is the test's own, so a switch that follows a value never writes it
        // back.
        EXPECT_EQ (writes.ids, std::vector<int> { c.id }) << "nothing written back";
    }
}

TEST_F (KMeterScreen, EachSwitchWritesItsParameter)
{
    auto screen = make (1);
    auto& panel = screen->panel;

    struct Case
    {
        int switchIndex, id;
        juce::var before;
        int position, written;
    };
    // The show-peaks switch pressed at position 0 writes the opposite of the value before it: 1
    // gives 0 and 0 gives 1. The scale-colour switch does the same from 0. The hold-time and ITU-R
    // switches write the position pressed.
    const Case cases[] = {
        { 0, ParamId::kMeterShowPeaks.right, 1, 0, 0 },   { 0, ParamId::kMeterShowPeaks.right, 0, 0, 1 },
        { 1, ParamId::kMeterPeakHoldTime, 0, 2, 2 },      { 2, ParamId::kMeterItur.right, 0, 1, 1 },
        { 3, ParamId::kMeterShowOvers.right, 1, 0, 0 },   { 4, ParamId::kMeterShowDbfs.right, 1, 0, 0 },
        { 5, ParamId::kMeterScaleColour.right, 0, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.switchIndex);
        set (c.id, c.before);
        EveryWrite writes (params);
        press (panel.getSwitch (c.switchIndex), c.position);
        EXPECT_EQ (writes.ids, std::vector<int> { c.id });
        // The written value must be an int, not a bool, even for the on/off switches.
        EXPECT_TRUE (get (c.id).isInt());
        EXPECT_EQ ((int) get (c.id), c.written);
    }

    // the mark's switch reaches the screen, and the over counter the meter
    EXPECT_FALSE (screen->mark.isVisible());
    // The cases left the right side's dBFS and show-overs flags at 0, so the mark and the first
    // over label must both be hidden.
    EXPECT_FALSE (screen->meter.getOverLabel (0).isVisible());
}

TEST_F (KMeterScreen, PeakHoldTimeIsShownAlikeOnBothScreens)
{
    auto left = make (0);
    auto right = make (1);

    // Each press on the left panel writes the single shared hold-time parameter, which has no left
    // or right variant. The right panel must show the same position.
    for (const int position : { 1, 2, 0 })
    {
        press (left->panel.getSwitch (1), position);
        EXPECT_EQ ((int) get (ParamId::kMeterPeakHoldTime), position);
        EXPECT_EQ (right->panel.getSwitch (1).getSelectedIndex(), position);
    }
}

TEST_F (KMeterScreen, ADropBindsTheSlotAndLeavesTheNodeColoursAlone)
{
    auto screen = make (1);
    EXPECT_EQ (screen->getSlotParamId(), ParamId::kMeterSlot.right);
    // -1 means no stereo or colour parameter is tied to this screen, which is why the drop below
    // leaves the colour as it was.
    EXPECT_EQ (screen->getStereoParamId(), -1);
    EXPECT_EQ (screen->getColourParamId(), -1);
    EXPECT_TRUE (screen->getDescLabel().isVisible()) << "the node's name is always shown";

    const auto colourBefore = get (ParamId::kMeterNodeColour.right);
    EveryWrite writes (params);
    // The node entry carries its own colour, but only the slot and the name are written.
    drop (*screen, nodeEntry (0x4e01, "Kick", 0xff2040c0));

    EXPECT_EQ (juce::NodeEntry::fromVar (get (ParamId::kMeterSlot.right)).nodeId, 0x4e01);
    EXPECT_EQ (get (ParamId::kMeterNodeName.right).toString(), "Kick");
    EXPECT_EQ (screen->getDescLabel().getText(), "Kick");
    // A drop on the right screen writes neither the left colour nor the left slot.
    for (const int id : { ParamId::kMeterNodeColour.left, ParamId::kMeterSlot.left })
        EXPECT_EQ (std::count (writes.ids.begin(), writes.ids.end(), id), 0) << id;

    // no stereo flag lands there: the colour stays as the registry, its one writer, keeps it
    EXPECT_EQ (get (ParamId::kMeterNodeColour.right), colourBefore);
}

TEST_F (KMeterScreen, Render)
{
    set (ParamId::kMeterShowDbfs.left, 1);
    auto screen = make (0);
    // The mark's fill colour, which the pixel counts below look for.
    const auto yellow = juce::Colour (0xffffff00);

    for (const int mode : { 0, 1, 2 })
    {
        set (ParamId::kMeterMode.left, mode);
        const auto image = render (*screen);
        writeRender (image, "kmeter_mode_" + juce::String (mode));
        const auto mark = screen->mark.getBounds();
        // Each mode needs more than 300 near-yellow pixels inside the mark's bounds, and more than
        // 10 dark pixels in its inner area for the text.
        EXPECT_GT (countColour (image, mark, yellow, 10), 300) << "mode " << mode;
        EXPECT_GT (countColour (image, mark.reduced (8, 4), juce::Colour (0xff0b0909), 60), 10) << "its text";
    }

    set (ParamId::kMeterShowDbfs.left, 0);
    const auto hidden = render (*screen);
    // With the dBFS flag off, no yellow pixel remains in the mark's area.
    EXPECT_EQ (countColour (hidden, screen->mark.getBounds(), yellow, 10), 0);
    set (ParamId::kMeterShowDbfs.left, 1);

    set (ParamId::kMeterSlot.left, hubEntry());
    writeRender (render (*screen), "kmeter_bound");

    // The pointer entering the screen brings the tab out. Finishing the animator makes the render
    // show the end state, not a frame partway through.
    ScreenPointer { *screen, screen->tab }.enter (mouseEvent (*screen, { 400.0f, 240.0f }));
    finishAll (screen->animator);
    const auto tabShown = render (*screen);
    writeRender (tabShown, "kmeter_tab");
    // Compares a 28 px strip at the left edge with the render taken before the pointer entered.
    // More than 200 differing pixels show that the tab is drawn there.
    EXPECT_GT (countDifferences (tabShown.getClippedImage ({ 0, 170, 28, 140 }),
                                 hidden.getClippedImage ({ 0, 170, 28, 140 }),
                                 8),
               200)
        << "the tab at the left edge";

    // A click on the tab opens the panel. The check then looks for the light row-label colour
    // inside the panel's area.
    screen->tab.button.triggerClick();
    qvtest::pumpPending();
    finishAll (screen->animator);
    const auto open = render (*screen);
    writeRender (open, "kmeter_panel");
    EXPECT_GT (countColour (open, { 190, 110, 200, 290 }, juce::Colour (0xffe6dac6), 30), 200)
        << "row labels";
}
} // namespace
