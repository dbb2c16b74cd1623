// The loudness screen: its transport, the resets and settings it follows, its layouts, its
// settings panel and its meter slot.

#include "QvGuiTestHarness.h"
#include "QvScreenTestSupport.h"

#include "hub/gui/screens/QVTL_LufsScr.h"

namespace
{
using namespace screentest;
using namespace qvtest::gui;
using Text = QVTL_LufsBasicComponent::Text;

// Fixture that owns one loudness screen on the fixture's hub and shares helpers for the tests
// below. `fillReadouts`, `readoutsCleared` and `feedMomentary` all go through `screen`, so `make`
// must run before any of them.
struct LufsScreen : HubFixture
{
    // Replaces any earlier screen. `side` picks which side's parameters the screen follows: the
    // tests built with side 1 read and write the `.right` ids. The 800x480 bounds are the frame
    // that every layout rectangle below is checked against.
    QVTL_LufsScr& make (int side = 0)
    {
        screen = std::make_unique<QVTL_LufsScr> (hub, side);
        screen->setBounds (0, 0, 800, 480);
        return *screen;
    }

    /** Texts in every readout, as a measurement would have left them. */
    void fillReadouts()
    {
        // "-20.0" is anything other than "---". After it, a reset can be told apart from a readout
        // that was never filled.
        for (auto* group : { &screen->integratedGroup, &screen->shortTermGroup, &screen->rangeGroup })
            group->setText (Text::main, "-20.0");
    }

    bool readoutsCleared() const
    {
        // True only when all three main texts read "---". One readout left filled gives false.
        return screen->integratedGroup.getText (Text::main) == "---"
               && screen->shortTermGroup.getText (Text::main) == "---"
               && screen->rangeGroup.getText (Text::main) == "---";
    }

    /** The display's next frame reads this momentary loudness. */
    void feedMomentary (float lufs)
    {
        // Each frame first resets the record to its defaults, so only the momentary value differs
        // from an empty measurement. No field from an earlier feed carries over.
        screen->display.getDataSource().mUpdateCallback = [lufs] (QVTL_LufsComponent::Record& r)
        {
            r = QVTL_LufsComponent::Record();
            r.momentary = lufs;
        };
        // Refreshed here so that the bar length read right after this call reflects `lufs`.
        screen->display.refresh();
    }

    // Held by the fixture, so the screen outlives each `make` call until the next one replaces it.
    std::unique_ptr<QVTL_LufsScr> screen;
};

TEST_F (LufsScreen, TheTransportShowsEachStateAndOnlyANewMeasurementClearsTheReadouts)
{
    auto& s = make();

    struct Case
    {
        int state;
        const char* playText;
        int playWidth;
        bool playOn, pauseShown, pauseEnabled, pauseOn, blinking;
    };
    // The order matters, since each row is a change from the row before. States 0 and 1 show the
    // wide PLAY button with pause hidden. States 2 and 3 narrow it to END and show pause, and only
    // 3 lights and blinks it. State 7 looks like 2 and is still reported as 7.
    const Case cases[] = { { 1, "PLAY", 132, false, false, false, false, false },
                           { 0, "PLAY", 132, false, false, false, false, false },
                           { 2, "END", 60, true, true, true, false, false },
                           { 3, "END", 60, true, true, true, true, true },
                           { 2, "END", 60, true, true, true, false, false },
                           { 7, "END", 60, true, true, true, false, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        set (ParamId::lufsPlay.left, c.state);
        EXPECT_EQ (s.playButton.getName(), c.playText);
        EXPECT_EQ (s.playButton.getBounds(), juce::Rectangle<int> (516, 17, c.playWidth, 60));
        EXPECT_EQ (s.playButton.getToggleState(), c.playOn);
        EXPECT_EQ (s.pauseButton.isVisible(), c.pauseShown);
        EXPECT_EQ (s.pauseButton.isEnabled(), c.pauseEnabled);
        EXPECT_EQ (s.pauseButton.getToggleState(), c.pauseOn);
        EXPECT_EQ (s.pauseButton.isBlinking(), c.blinking);
        EXPECT_EQ (s.getTransportState(), c.state);
    }

    // a start from ready keeps what is shown; a start from stopped begins empty
    for (const auto& [from, clears] : { std::pair (0, false), std::pair (1, true), std::pair (3, false) })
    {
        SCOPED_TRACE (from);
        // Each pass starts from `from` with filled readouts and then writes 2. Besides the case
        // the comment above names, the pass from 3 (paused) is a resume and also keeps the
        // readouts.
        set (ParamId::lufsPlay.left, from);
        fillReadouts();
        set (ParamId::lufsPlay.left, 2);
        EXPECT_EQ (readoutsCleared(), clears);
    }
}

TEST_F (LufsScreen, ThePlayAndPauseButtonsWriteTheTransport)
{
    auto& s = make();

    // One click on `button` and the transport value that click must leave in the parameter.
    struct Step
    {
        juce::Button* button;
        int written;
    };
    // PLAY, PAUSE, resume, PAUSE, then END from paused
    const Step steps[] = { { &s.playButton, 2 },
                           { &s.pauseButton, 3 },
                           { &s.pauseButton, 2 },
                           { &s.pauseButton, 3 },
                           { &s.playButton, 1 } };
    for (const auto& step : steps)
    {
        step.button->triggerClick();
        // The written value is read only after pending messages are pumped.
        qvtest::pumpPending();
        EXPECT_EQ ((int) get (ParamId::lufsPlay.left), step.written);
        EXPECT_EQ (s.getTransportState(), step.written) << "the screen follows what it wrote";
    }

    // The last step wrote 1, so the screen is back at the PLAY look from the first test's table:
    // width 132, pause hidden.
    EXPECT_EQ (s.playButton.getName(), "PLAY");
    EXPECT_EQ (s.playButton.getWidth(), 132);
    EXPECT_FALSE (s.pauseButton.isVisible());

    // AUTO writes its state and follows the parameter
    s.autoButton.triggerClick();
    qvtest::pumpPending();
    EXPECT_TRUE ((bool) get (ParamId::lufsAutoPlay.left));
    // A write from outside turns the toggle off, so the button follows the parameter as well as
    // writing it.
    set (ParamId::lufsAutoPlay.left, false);
    EXPECT_FALSE (s.autoButton.getToggleState());
}

TEST_F (LufsScreen, EachResetPressFlipsTheTriggerAndClearsTheReadouts)
{
    auto& s = make (1);
    // The reset is a toggle, so each press is checked by parity against the starting value. With
    // `before` false, presses 1, 2 and 3 leave true, false, true.
    const auto before = (bool) get (ParamId::resetLufs.right);

    for (int press = 1; press <= 3; ++press)
    {
        fillReadouts();
        s.resetButton.triggerClick();
        qvtest::pumpPending();
        EXPECT_EQ ((bool) get (ParamId::resetLufs.right), (press % 2 == 1) != before);
        EXPECT_TRUE (readoutsCleared()) << press;
    }
    // Side 1 writes only the right trigger, so the left one keeps its default.
    EXPECT_EQ ((bool) get (ParamId::resetLufs.left), false) << "the other side's trigger";
}

TEST_F (LufsScreen, TheEbuScaleSetsTheBarRangeAroundTheTarget)
{
    auto& s = make();
    // With the target at -23, a momentary of -14 sits 9 LU above the target.
    set (ParamId::lufsTarget.left, -23.0);

    // 9 LU above the target fills the +9 scale and 45/54 of the +18 scale
    struct Case
    {
        int scale;
        float length;
    };
    // Scale 0 gives the full 680 length. Scales 1 and 2 both give 680 * 45 / 54 ≈ 566.67. -1 gives
    // the same 680 as scale 0.
    const Case cases[] = { { 0, 680.0f },
                           { 1, 680.0f * 45.0f / 54.0f },
                           { 2, 680.0f * 45.0f / 54.0f },
                           { 0, 680.0f },
                           { -1, 680.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        set (ParamId::lufsEbuScale.left, c.scale);
        // Fed again after each scale write, so the length is recomputed under that scale.
        feedMomentary (-14.0f);
        EXPECT_NEAR (s.display.getBar1Length(), c.length, 0.01f);
    }
}

TEST_F (LufsScreen, OnlyANewIntegrationTimeClearsTheReadouts)
{
    auto& s = make();
    // Before any write, the integration time is 5000 ms.
    EXPECT_EQ (s.getIntegrationTimeMs(), 5000);

    struct Case
    {
        int choice, ms;
        bool clears;
    };
    // Choices 0, 1 and 2 give 5000, 20000 and 45000 ms. Rewriting the same choice, and the
    // out-of-range 7 and -1, keep 45000 and clear nothing. Only a change of the time clears.
    const Case cases[] = { { 0, 5000, false },  { 1, 20000, true },   { 1, 20000, false }, { 2, 45000, true },
                           { 7, 45000, false }, { -1, 45000, false }, { 0, 5000, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.choice);
        fillReadouts();
        // 3723400 ms = 3600000 + 120000 + 3000 + 400, which gives nonzero time parts that a clear
        // would zero.
        s.propertySlider.valueToText (3723400.0f); // 01:02:03:4 elapsed
        set (ParamId::lufsIntegrationTime.left, c.choice);
        EXPECT_EQ (s.getIntegrationTimeMs(), c.ms);
        EXPECT_EQ (readoutsCleared(), c.clears);
        // The elapsed time parts are all zero exactly when the readouts were cleared.
        EXPECT_EQ (s.propertySlider.getTimeParts() == (std::array<int, 4> {}), c.clears);
    }

    // Holding all warnings turns off `clearsWarnings`; releasing it turns it back on.
    set (ParamId::lufsHoldAllWarnings.left, true);
    EXPECT_FALSE (s.clearsWarnings());
    set (ParamId::lufsHoldAllWarnings.left, false);
    EXPECT_TRUE (s.clearsWarnings());
}

TEST_F (LufsScreen, TheVariantPairsShareALayout)
{
    auto& s = make();
    // Three readout boxes in a row under the bar, used by types 5 and 7. The large set, one big
    // box beside two squares, is for 6 and 8.
    const juce::Rectangle<int> small[] = { { 17, 250, 350, 215 },
                                           { 380, 250, 195, 215 },
                                           { 588, 250, 195, 215 } };
    const juce::Rectangle<int> large[] = { { 17, 90, 572, 375 },
                                           { 602, 90, 181, 181 },
                                           { 602, 284, 181, 181 } };

    // The sequence switches between the two layouts in both directions and also from 8 to 7, so no
    // layout depends on the one before.
    for (const auto type : { 5, 7, 6, 8, 5, 8, 7 })
    {
        SCOPED_TRACE (type);
        s.setLufsScreenType (type);
        const auto bars = type == 5 || type == 7;
        const auto& expected = bars ? small : large;
        EXPECT_EQ (s.integratedGroup.getBounds(), expected[0]);
        EXPECT_EQ (s.shortTermGroup.getBounds(), expected[1]);
        EXPECT_EQ (s.rangeGroup.getBounds(), expected[2]);
        EXPECT_EQ (s.display.isVisible(), bars);
        // Each of the four types leaves `mScreenType` at 7.
        EXPECT_EQ (s.mScreenType, 7) << "one screen type for the four";
    }
    // The display keeps the whole screen's bounds whichever layout was last set.
    EXPECT_EQ (s.display.getBounds(), juce::Rectangle<int> (0, 0, 800, 480));
}

TEST_F (LufsScreen, TheUnitNamesTheIntegratedAndShortTermReadouts)
{
    auto& s = make();
    for (const auto& [unit, text] :
         { std::pair (1, "LKFS"), std::pair (2, "LKFS"), std::pair (0, "LUFS"), std::pair (-1, "LUFS") })
    {
        SCOPED_TRACE (unit);
        // Units 1 and 2 give LKFS; 0 and the out-of-range -1 give LUFS.
        set (ParamId::lufsUnit.left, unit);
        EXPECT_EQ (s.integratedGroup.getText (Text::bottomRight), text);
        EXPECT_EQ (s.shortTermGroup.getText (Text::bottomRight), text);
    }
    EXPECT_EQ (s.rangeGroup.getText (Text::bottomRight), "LU");
    EXPECT_EQ (s.integratedGroup.getText (Text::topRight), "INTEGRATED");
}

TEST_F (LufsScreen, PressingAReadoutResetsItAndAWarningIsClearedFirst)
{
    auto& s = make();
    // Red is written first, so the reset colour written by the press can be seen.
    set (ParamId::lufsWarningColour.left, 0xff0000);
    // A mouse-down at (10, 10) inside the readout group.
    const auto press = [] (QVTL_LufsBasicComponent& g) { g.onMouseDown (mouseEvent (g, { 10.0f, 10.0f })); };

    fillReadouts();
    s.integratedGroup.showWarning (true);
    press (s.integratedGroup);
    EXPECT_FALSE (s.integratedGroup.isWarning());
    // Clearing the warning writes 0x98cfc9 to the side's warning colour. The group's `mainColour`
    // takes the same value with full alpha.
    EXPECT_EQ ((int) get (ParamId::lufsWarningColour.left), 0x98cfc9);
    EXPECT_EQ (s.integratedGroup.mainColour, juce::Colour (0xff98cfc9));
    EXPECT_EQ (s.integratedGroup.getText (Text::main), "-20.0") << "the first press only clears the warning";

    press (s.integratedGroup);
    EXPECT_EQ (s.integratedGroup.getText (Text::main), "---");

    press (s.shortTermGroup);
    EXPECT_EQ (s.shortTermGroup.getText (Text::main), "---");
    // A short-term reset also sets its top-left text to "0".
    EXPECT_EQ (s.shortTermGroup.getText (Text::topLeft), "0");

    press (s.rangeGroup);
    EXPECT_EQ (s.rangeGroup.getText (Text::main), "---");
}

TEST_F (LufsScreen, ThePanelShowsAndWritesTheSidesSettings)
{
    auto& s = make (1);
    auto& panel = s.panel;
    // The five rows are unit, EBU scale, show relative, integration time and hold warnings.
    ASSERT_EQ (panel.getNumRows(), 5);

    struct Case
    {
        int row, param;
        juce::var value;
        int shown;
    };
    // Rows show clamped or missing positions. Unit 5 shows position 1 like unit 1. Time 7 shows 2,
    // while -1 and -4 show -1, which means none. The one-position relative row shows 0 for true
    // and -1 for false.
    const Case cases[] = { { 0, ParamId::lufsUnit.right, 1, 1 },
                           { 0, ParamId::lufsUnit.right, 5, 1 },
                           { 1, ParamId::lufsEbuScale.right, 0, 0 },
                           { 2, ParamId::lufsShowRelative.right, true, 0 },
                           { 2, ParamId::lufsShowRelative.right, false, -1 },
                           { 3, ParamId::lufsIntegrationTime.right, 7, 2 },
                           { 3, ParamId::lufsIntegrationTime.right, 1, 1 },
                           { 3, ParamId::lufsIntegrationTime.right, -1, -1 },
                           { 3, ParamId::lufsIntegrationTime.right, -4, -1 },
                           { 4, ParamId::lufsHoldAllWarnings.right, true, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.param) + " = " + c.value.toString());
        set (c.param, c.value);
        EXPECT_EQ (panel.getSwitch (c.row).getSelectedIndex(), c.shown);
    }

    // a one-position row written twice: 1, then 0; a press of "20s" writes 1
    EveryWrite writes (params);
    // The last case left relative false, so the first press on its only segment writes 1 and the
    // second writes 0.
    auto& relative = panel.getSwitch (2);
    for (const auto expected : { 1, 0 })
    {
        click (relative, relative.getSegment (0).getCentre());
        EXPECT_EQ ((int) get (ParamId::lufsShowRelative.right), expected);
    }
    auto& time = panel.getSwitch (3);
    click (time, time.getSegment (1).getCentre());
    EXPECT_EQ ((int) get (ParamId::lufsIntegrationTime.right), 1);
    EXPECT_EQ (s.getIntegrationTimeMs(), 20000) << "the screen hears the panel at once";
    // A panel on side 1 writes right-side ids only; none of the recorded writes target the left
    // relative id.
    EXPECT_EQ (std::count (writes.ids.begin(), writes.ids.end(), ParamId::lufsShowRelative.left), 0);

    // layout
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (-801, 0, 800, 480));
    // The rows end at x 610 and are 40 high, placed 50 apart from y 110. Row 3, for example, is
    // (460, 260, 150, 40).
    const int widths[] = { 100, 100, 50, 150, 50 };
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ (panel.getSwitch (row).getBounds(),
                   juce::Rectangle<int> (610 - widths[row], 110 + 50 * row, widths[row], 40));
    EXPECT_EQ (panel.card, juce::Rectangle<float> (170.0f, 10.0f, 460.0f, 350.0f));
    EXPECT_EQ (panel.titleBar, juce::Rectangle<float> (180.0f, 60.0f, 440.0f, 40.0f));
    EXPECT_EQ (panel.title, "Loudness Settings");
}

TEST_F (LufsScreen, ADropBindsTheSidesLoudnessSlot)
{
    // Both sides are checked, so each binds its own slot and name parameters.
    for (const auto side : { 0, 1 })
    {
        SCOPED_TRACE (side);
        auto& s = make (side);
        EXPECT_EQ (s.getSlotParamId(), ParamId::lufsSlotA.of (side));
        EXPECT_EQ (s.getNameParamId(), ParamId::lufsNodeName.of (side));
        EXPECT_EQ (s.getLabelMode(), 3);
        EXPECT_EQ (s.getRemoveButtonMode(), 4);

        juce::NodeEntry node;
        // Distinct ids per side show that each drop lands in that side's slot.
        node.nodeId = 4242 + side;
        node.isStereo = 1;
        node.setLabel ("Vox");
        const juce::DragAndDropTarget::SourceDetails drag (node.toVar(), nullptr, {});
        ASSERT_TRUE (s.isInterestedInDragSource (drag));
        // The drag enters before it drops, as it would in a window.
        s.itemDragEnter (drag);
        s.itemDropped (drag);

        EXPECT_EQ (juce::NodeEntry::fromVar (get (ParamId::lufsSlotA.of (side))).nodeId, 4242 + side);
        EXPECT_EQ (get (ParamId::lufsNodeName.of (side)).toString(), "Vox");
    }
}

TEST_F (LufsScreen, TheRelativeScaleFollowsTheTargetTheFieldSets)
{
    auto& s = make();
    set (ParamId::lufsEbuScale.left, 1);
    // With the property button at 1, the slider carries the target, which starts at -23.
    set (ParamId::lufsPropertyButton.left, 1);
    ASSERT_NEAR (s.propertySlider.getValue(), -23.0, 1e-6);

    // A synchronous notification, so the target parameter and the display's target have both
    // changed before they are checked.
    s.propertySlider.setValue (-18.0, juce::sendNotificationSync);
    EXPECT_NEAR ((double) get (ParamId::lufsTarget.left), -18.0, 1e-6);
    EXPECT_FLOAT_EQ (s.display.getTarget(), -18.0f);

    // the bar shows loudness relative to the target whichever labels are shown
    for (const auto relative : { false, true })
    {
        SCOPED_TRACE (relative);
        // Each press on the one-position relative row flips it, so the pass expects the value it
        // is named for.
        click (s.panel.getSwitch (2), s.panel.getSwitch (2).getSegment (0).getCentre());
        ASSERT_EQ ((bool) get (ParamId::lufsShowRelative.left), relative);
        feedMomentary (-18.0f);
        // -18 at a target of -18 under the +18 scale gives 680 * 36 / 54 ≈ 453.33, whether the
        // labels are relative or absolute.
        EXPECT_NEAR (s.display.getBar1Length(), 680.0f * 36.0f / 54.0f, 0.01f);

        const auto image = render (s);
        writeRender (image, relative ? "lufs_screen_relative_target_18" : "lufs_screen_absolute_target_18");
        // The relative label is the absolute one minus the target: -52 - (-18) = -34.
        EXPECT_EQ (QVTL_LufsComponent::momentaryLabel (1, 1, relative, -18.0f), relative ? "-34" : "-52");
    }

    // the labels are drawn again for each setting
    const auto relativeImage = render (s);
    set (ParamId::lufsShowRelative.left, false);
    const auto absolute = render (s);
    // The strip at (40, 135, 720, 25) holds the labels. More than 50 pixels must differ by more
    // than 8 between the two renders.
    EXPECT_GT (countDifferences (absolute.getClippedImage ({ 40, 135, 720, 25 }),
                                 relativeImage.getClippedImage ({ 40, 135, 720, 25 }),
                                 8),
               50);
}

TEST_F (LufsScreen, Renders)
{
    auto& s = make();
    set (ParamId::lufsTarget.left, -23.0);

    struct Case
    {
        const char* name;
        int type, transport;
        bool relative;
    };
    // Each layout type is paired with a different transport state and label mode, so one render
    // covers each.
    const Case cases[] = { { "lufs_screen_5_relative", 5, 0, true },
                           { "lufs_screen_7_absolute", 7, 1, false },
                           { "lufs_screen_6_playing", 6, 2, true },
                           { "lufs_screen_8_paused", 8, 3, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        s.setLufsScreenType (c.type);
        set (ParamId::lufsShowRelative.left, c.relative);
        set (ParamId::lufsPlay.left, c.transport);
        feedMomentary (-20.0f);

        const auto image = render (s);
        writeRender (image, c.name);
        // the bar shows in 5 and 7 only
        const auto barPixel = pixelAt (image, 100, 122);
        // Pixel (100, 122) lies in the bar's area and is bright green only where the bar is shown.
        EXPECT_EQ (barPixel.getGreen() > 150, c.type == 5 || c.type == 7) << barPixel.toDisplayString (true);
    }

    // the panel over the screen
    s.tab.button.triggerClick();
    // The tab's click is pumped, and the slide is run to its end before the panel's position is
    // checked.
    qvtest::pumpPending();
    finishAll (s.animator);
    ASSERT_EQ (s.panel.getX(), 0);
    writeRender (render (s), "lufs_screen_panel");
    // The panel is also rendered alone, apart from the screen under it.
    writeRender (render (s.panel), "lufs_panel");
}
} // namespace
