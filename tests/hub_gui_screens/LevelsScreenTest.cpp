// The levels screen: its scale, the bars' sources, the clip reset and its fade, the refresh, the
// settings panel (scale, meter type, names, colours), and renders.

#include "MeterScreenTestSupport.h"

#include "ShmTestSupport.h"
#include "hub/gui/screens/QVTL_LevelsScr.h"
#include "hub/gui/screens/QVTL_ScreenLayout.h"

#include <algorithm>
#include <memory>
#include <tuple>

namespace
{
using namespace metertest;
using namespace qvtest::gui;
using Record = QVTL_LevelsComponent::Record;

struct LevelsScreen : MeterScreenFixture
{
    // Takes the fixture's services. Every bounds check below assumes the 800 by 480 size set here.
    std::unique_ptr<QVTL_LevelsScr> make (int side)
    {
        auto s = std::make_unique<QVTL_LevelsScr> (services, side);
        s->setBounds (0, 0, 800, 480);
        return s;
    }

    // Fills both channels alike: the level and the peak hold take level, and the held maximum
    // takes maximum.
    static Record record (float level, float maximum)
    {
        Record r;
        for (int c = 0; c < 2; ++c)
        {
            r.level[c] = level;
            r.peakHold[c] = level;
            r.peakMax[c] = maximum;
        }
        return r;
    }

    // Reads each id's current value as an int, in the order given, so two reads can be compared
    // element by element.
    static std::vector<int> ints (std::initializer_list<int> ids, const juce::QvParamsManager& p)
    {
        std::vector<int> out;
        for (auto id : ids)
            out.push_back ((int) p.getNonAutomatableValue (id));
        return out;
    }
};

TEST_F (LevelsScreen, TheLastScaleLabelOfItsSideSetsTheScale)
{
    auto left = make (0);
    auto right = make (1);
    // Checks the screen type 4 and that the levels fill the layout's display area rather than the
    // meter area.
    EXPECT_EQ (left->mScreenType, 4);
    EXPECT_EQ (left->levels.getBounds(), QVTL_ScreenLayout::displayArea());
    EXPECT_EQ (left->levels.getName(), "METERS");

    struct Case
    {
        int id, value;
        float left, right;
    };
    // Label 7 is the left side's last and label 15 the right side's. The first case sets only the
    // left minimum, and a positive 42 then leaves -42 in place. Label 6 is not the last, so -84
    // there changes nothing; label 7 at -84 then sets the left minimum.
    const Case cases[] = {
        { ParamId::levelConfigScaleLabel (7), -42, -42.0f, -84.0f },
        { ParamId::levelConfigScaleLabel (7), 42, -42.0f, -84.0f },
        { ParamId::levelConfigScaleLabel (15), -21, -42.0f, -21.0f },
        { ParamId::levelConfigScaleLabel (6), -84, -42.0f, -21.0f }, // not the last label
        { ParamId::levelConfigScaleLabel (7), -84, -84.0f, -21.0f },
    };

    // Gives the right side a starting minimum of -84 before the cases run.
    set (ParamId::levelConfigScaleLabel (15), -84);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.value));
        set (c.id, c.value);
        EXPECT_EQ (left->levels.getScaleMinimum(), c.left);
        EXPECT_EQ (right->levels.getScaleMinimum(), c.right);
    }
}

TEST_F (LevelsScreen, TheRefreshShowsEachBarsMaximumAsText)
{
    auto screen = make (0);
    const struct
    {
        float maximum;
        const char* text;
    } cases[] = { { -95.0f, "-inf" }, { 95.0f, "+inf" }, { -3.26f, "-3.3" }, { 0.0f, "0.0" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.maximum);
        // Bar b gets the level -20 - b, so bar 0 reads -20 and bar 7 reads -27. All bars share the
        // case's maximum.
        for (int bar = 0; bar < 8; ++bar)
            screen->levels.getSource (bar).mUpdateCallback =
                [r = record (-20.0f - (float) bar, c.maximum)] (Record& out) { out = r; };

        // One refresh pulls each source's record into its slot.
        screen->refresh();
        for (int bar = 0; bar < 8; ++bar)
        {
            auto& slot = screen->levels.getSlot (bar);
            EXPECT_EQ (slot.getLevel (0), -20.0f - (float) bar);
            // A maximum of -95 shows as "-inf" and 95 as "+inf". -3.26 rounds to one decimal as
            // "-3.3", and 0 shows as "0.0". The text path must not be empty in any case.
            EXPECT_EQ (QVTL_LevelsComponent::MeterSlot::valueText (slot.getMaximum (0)), c.text);
            EXPECT_FALSE (slot.getValueTextPath (0).isEmpty());
        }
    }
}

TEST_F (LevelsScreen, TheHubBoundToABarMakesItReadTheOwnMeasurement)
{
    auto left = make (0);
    auto right = make (1);
    const auto bar3 = ParamId::levelsSlots.right.at (3);

    struct Case
    {
        const char* what;
        juce::var value;
        bool internal;
    };
    // Only a hub entry makes the source read the hub's own measurement. Another node, an empty
    // entry and a 12-byte block all leave it false, and a hub entry set again turns it back on.
    const Case cases[] = { { "the hub", hubEntry(), true },
                           { "another node", nodeEntry (0x4e01, "Bass", 0xff2040c0).toVar(), false },
                           { "the hub again", hubEntry(), true },
                           { "no node", juce::NodeEntry().toVar(), false },
                           { "a short block", juce::MemoryBlock (12, true), false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (bar3, c.value);
        // Bar 2 on the same side and bar 3 on the other side must be unaffected by each value.
        EXPECT_EQ (right->levels.getSource (3).isInternalMeasurement(), c.internal);
        EXPECT_FALSE (right->levels.getSource (2).isInternalMeasurement());
        EXPECT_FALSE (left->levels.getSource (3).isInternalMeasurement()) << "the other side's bar";
    }

    // a screen built over a binding starts with its source
    set (bar3, hubEntry());
    // A screen built after the binding exists must pick up its source at construction, not only on
    // a later change.
    auto later = make (1);
    EXPECT_TRUE (later->levels.getSource (3).isInternalMeasurement());
}

TEST_F (LevelsScreen, ResetAllClipsFlipsEveryTriggerOfItsSide)
{
    auto screen = make (1);
    const auto& right = ParamId::levelReset.right;
    const auto& left = ParamId::levelReset.left;
    // Setting trigger 2 first gives a mix of values, so the flip check below sees both directions.
    set (right.at (2), true);
    const auto before = ints ({ right.at (0), right.at (1), right.at (2), right.at (7) }, params);
    const auto leftBefore = ints ({ left.at (0), left.at (7) }, params);
    EXPECT_EQ (screen->resetButton.getName(), "RESET ALL CLIPS");
    EXPECT_EQ (screen->resetButton.getComponentID(), "ResetClip");
    EXPECT_EQ (screen->resetButton.getBounds(), juce::Rectangle<int> (305, 340, 190, 40));

    EveryWrite writes (params);
    screen->resetButton.triggerClick();
    qvtest::pumpPending();
    for (int bar = 0; bar < 8; ++bar)
    {
        // Every one of the right side's eight triggers is written exactly once, and none of the
        // left side's.
        EXPECT_EQ (std::count (writes.ids.begin(), writes.ids.end(), right.at (bar)), 1) << bar;
        EXPECT_EQ (std::count (writes.ids.begin(), writes.ids.end(), left.at (bar)), 0) << bar;
    }
    const auto flipped = ints ({ right.at (0), right.at (1), right.at (2), right.at (7) }, params);
    // Each checked trigger's truth value must differ from what it was before the click.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NE (flipped[i] != 0, before[i] != 0) << i;

    // A second click flips them all back, and the left side's triggers stay as they were.
    screen->resetButton.triggerClick();
    qvtest::pumpPending();
    EXPECT_EQ (ints ({ right.at (0), right.at (1), right.at (2), right.at (7) }, params), before);
    EXPECT_EQ (ints ({ left.at (0), left.at (7) }, params), leftBefore);
}

TEST_F (LevelsScreen, TheResetButtonFadesInWithin70PxAndOutWhenThePointerGoes)
{
    auto screen = make (0);
    auto& button = screen->resetButton;
    // The button starts both transparent and invisible.
    EXPECT_EQ (button.getAlpha(), 0.0f);
    EXPECT_FALSE (button.isVisible()) << "no click reaches it unseen";

    struct Case
    {
        const char* what;
        juce::Point<float> at;
        bool shown;
    };
    // the button is (305, 340, 190, 40): 70 px around it reach from x 235 to 564, y 270 to 449
    const Case cases[] = {
        { "far above", { 400.0f, 100.0f }, false },  { "69 px left", { 236.0f, 360.0f }, true },
        { "on it", { 400.0f, 360.0f }, true },       { "71 px left", { 234.0f, 360.0f }, false },
        { "69 px above", { 400.0f, 271.0f }, true }, { "past the bottom edge", { 400.0f, 451.0f }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The cases run in order and the shown state carries over between them; only a change of
        // that state starts a fade.
        const auto wasShown = screen->isResetShown();
        screen->mouseMove (mouseEvent (*screen, c.at));
        EXPECT_EQ (screen->isResetShown(), c.shown);

        if (c.shown == wasShown)
        {
            // When the state does not change, no fade task exists for the button.
            EXPECT_EQ (screen->animator.findTask (&button), nullptr) << "no new fade";
            continue;
        }

        auto* fade = screen->animator.findTask (&button);
        ASSERT_NE (fade, nullptr);
        // Each fade lasts 250 ms and keeps the button's bounds as its destination, so only the
        // alpha changes.
        EXPECT_EQ (fade->totalMs, 250);
        EXPECT_EQ (fade->destination, button.getBounds());
        finishAll (screen->animator);
        EXPECT_EQ (button.getAlpha(), c.shown ? 1.0f : 0.0f);
        // After a fade-out the button is invisible, not just fully transparent.
        EXPECT_EQ (button.isVisible(), c.shown) << "hidden at the end of a fade-out";
    }

    // in again, then out of the screen half way: the fade reverses over the time spent
    screen->mouseMove (mouseEvent (*screen, { 400.0f, 360.0f }));
    // The pointer leaves the screen 90 ms into the 250 ms fade-in. The fade-out that replaces it
    // takes 90 ms, the time already spent fading in.
    stepTo (screen->animator, button, 90);
    screen->mouseExit (mouseEvent (*screen, { 400.0f, 500.0f }));
    EXPECT_FALSE (screen->isResetShown());
    ASSERT_NE (screen->animator.findTask (&button), nullptr);
    EXPECT_EQ (screen->animator.findTask (&button)->totalMs, 90);
}

TEST_F (LevelsScreen, RefreshesOnlyWhileVisible)
{
    auto screen = make (0);
    // A new screen is not shown yet, so its refresh is not attached. The refresh attaches on each
    // show and detaches on each hide.
    EXPECT_FALSE (screen->isRefreshAttached());

    for (const bool visible : { true, false, true })
    {
        screen->setVisible (visible);
        EXPECT_EQ (screen->isRefreshAttached(), visible);
    }
}

//==============================================================================
using LevelsPanel = LevelsScreen;

TEST_F (LevelsPanel, TheScaleSwitchWritesAllEightLabelsOfItsSide)
{
    auto screen = make (0);
    auto right = make (1);
    // Reads one side's eight scale labels through TrackIds, for side 0 or 1 and tracks 0 to 7.
    const auto labels = [this] (int side)
    {
        std::vector<int> out;
        for (int t = 0; t < 8; ++t)
            out.push_back ((int) get (QVTL_LevelsScr::TrackIds::of (side, t).scaleLabel));
        return out;
    };
    const auto rightBefore = labels (1);

    // Position 1 writes the left labels from 0 to -42 in steps of 6, and the minimum becomes the
    // last of them. The right side's eight labels stay as they were.
    press (screen->panel.scaleSwitch, 1);
    EXPECT_EQ (labels (0), (std::vector<int> { 0, -6, -12, -18, -24, -30, -36, -42 }));
    EXPECT_EQ ((int) get (81), 0);
    EXPECT_EQ ((int) get (104), -42);
    EXPECT_EQ (screen->levels.getScaleMinimum(), -42.0f);
    EXPECT_EQ (labels (1), rightBefore);

    // the right side's last label from outside: "21" is chosen and all eight are written again
    set (ParamId::levelConfigScaleLabel (15), -21);
    // Position 0 is selected, and all eight right labels are rewritten in steps of 3, although
    // only the last was set.
    EXPECT_EQ (right->panel.scaleSwitch.getSelectedIndex(), 0);
    EXPECT_EQ (labels (1), (std::vector<int> { 0, -3, -6, -9, -12, -15, -18, -21 }));
    EXPECT_EQ (right->levels.getScaleMinimum(), -21.0f);

    // a range it does not know is "84"
    set (ParamId::levelConfigScaleLabel (15), -60);
    // -60 matches no known range and falls to position 2, which writes 0 to -84 in steps of 12.
    // The last label ends at -84, not -60.
    EXPECT_EQ (right->panel.scaleSwitch.getSelectedIndex(), 2);
    EXPECT_EQ (labels (1), (std::vector<int> { 0, -12, -24, -36, -48, -60, -72, -84 }));
}

TEST_F (LevelsPanel, TwoPanelsOfOneSideSettleOnOneScale)
{
    // the shown screen and a preview of it: each panel rewrites the labels when it hears the last
    auto shown = make (1);
    auto preview = make (1);

    // Two screens of the right side both hear the last label. -21 selects position 0 and -60
    // selects position 2, with all eight labels rewritten to match.
    for (const auto& [bottom, choice, labels] :
         { std::tuple { -21, 0, std::vector<int> { 0, -3, -6, -9, -12, -15, -18, -21 } },
           std::tuple { -60, 2, std::vector<int> { 0, -12, -24, -36, -48, -60, -72, -84 } } })
    {
        SCOPED_TRACE (bottom);
        EveryWrite writes (params);
        set (ParamId::levelConfigScaleLabel (15), bottom);

        std::vector<int> written;
        for (int t = 0; t < 8; ++t)
            written.push_back ((int) get (QVTL_LevelsScr::TrackIds::of (1, t).scaleLabel));
        EXPECT_EQ (written, labels);
        EXPECT_EQ (shown->panel.scaleSwitch.getSelectedIndex(), choice);
        EXPECT_EQ (preview->panel.scaleSwitch.getSelectedIndex(), choice);
        EXPECT_EQ (shown->levels.getScaleMinimum(), (float) labels.back());
        // At most nine writes: the test's own, plus each of the eight labels once. This shows the
        // two panels do not keep rewriting each other.
        EXPECT_LE (writes.ids.size(), 9u) << "each label written once at most";
    }

    // A press on the preview writes -42 as the last label, and the shown screen's switch follows
    // to position 1.
    press (preview->panel.scaleSwitch, 1);
    EXPECT_EQ (shown->panel.scaleSwitch.getSelectedIndex(), 1);
    EXPECT_EQ ((int) get (ParamId::levelConfigScaleLabel (15)), -42);
}

TEST_F (LevelsPanel, TheMeterTypeSwitchWritesEveryRmsFlagOfItsSide)
{
    auto screen = make (1);
    // Position 1 sets every rms flag of the right side to true and position 0 sets them to false.
    // The left side's track 0 stays false in both cases.
    for (const auto& [position, rms] : { std::pair { 1, true }, std::pair { 0, false } })
    {
        press (screen->panel.typeSwitch, position);
        for (int t = 0; t < 8; ++t)
            EXPECT_EQ ((bool) get (QVTL_LevelsScr::TrackIds::of (1, t).rms), rms) << t;
        EXPECT_EQ ((bool) get (QVTL_LevelsScr::TrackIds::of (0, 0).rms), false) << "the other side";
    }

    // a flag set from outside shows without being written back
    EveryWrite writes (params);
    // The right screen hears rms index 8 and selects position 1, writing nothing back.
    set (ParamId::levelConfigRms (8), true);
    EXPECT_EQ (screen->panel.typeSwitch.getSelectedIndex(), 1);
    EXPECT_EQ (writes.ids, std::vector<int> { ParamId::levelConfigRms (8) });
}

TEST_F (LevelsPanel, NamesAreCutToEightAndRowsEditOnlyWhileABarIsBound)
{
    auto screen = make (0);
    auto& panel = screen->panel;
    auto& row = *panel.nameRows[5];
    // An unbound row shows "---" and is disabled.
    EXPECT_EQ (row.label.getText(), "---");
    EXPECT_FALSE (row.isEnabled());

    set (ParamId::levelConfigName (5), "Overheads");
    // "Overheads" has nine characters and is cut to its first eight, both in the panel row and on
    // the bar.
    EXPECT_EQ (row.label.getText(), "Overhead");
    EXPECT_EQ (screen->levels.getSlot (5).getTrackName(), "Overhead");

    // Binding a node to bar 5 enables row 5 only. An empty entry, or a value that is not an entry,
    // disables it again.
    set (ParamId::levelsSlots.left.at (5), nodeEntry (0x4e05, "Drums", 0xff2040c0).toVar());
    EXPECT_TRUE (row.isEnabled());
    EXPECT_FALSE (panel.nameRows[4]->isEnabled());
    set (ParamId::levelsSlots.left.at (5), juce::NodeEntry().toVar());
    EXPECT_FALSE (row.isEnabled());
    set (ParamId::levelsSlots.left.at (5), juce::var ("not an entry"));
    EXPECT_FALSE (row.isEnabled());

    // an edit of an enabled row writes the name
    set (ParamId::levelsSlots.left.at (5), nodeEntry (0x4e05, "Drums", 0xff2040c0).toVar());
    // With the row enabled again, editing its label writes the new name to the name parameter.
    editLabel (row.label, "Toms", true);
    EXPECT_EQ (get (ParamId::levelConfigName (5)).toString(), "Toms");
}

TEST_F (LevelsPanel, AColourWithoutAlphaShowsOpaqueOnSwatchAndBar)
{
    auto screen = make (1);
    // Index 10 reaches the right screen's bar 2. The value is stored with no alpha bits.
    set (ParamId::levelConfigRgb (10), 0x00336699);

    auto& swatch = *screen->panel.swatches[2];
    // The swatch, its kept colour, the bar and the panel's entry all show 0x336699 with full
    // alpha.
    EXPECT_EQ (swatch.swatch.getColour(), juce::Colour (0xff336699));
    EXPECT_EQ (swatch.getKeptColour(), juce::Colour (0xff336699));
    EXPECT_EQ (screen->levels.getSlot (2).getTrackColour(), juce::Colour (0xff336699));
    EXPECT_EQ (screen->panel.entries[2].colour, 0xff336699u);
}

TEST_F (LevelsPanel, APickedColourReachesTheBoundNodeThroughTheRegistry)
{
    // a node in segment slot 9, bound to bar 6 of the left screen
    shmtest::RawMapping mapping (Drak_NodesManager::getDefaultSegmentName().toRawUTF8());
    shmtest::FakeNode node { &*mapping };
    ASSERT_TRUE (node.claimAt (9, 0x4e06, 0x4e06, shmLoad (mapping->header.hubHeartbeat), "Keys"));
    shmStore (node.mySlot().colour, 0xff2040c0u);

    auto screen = make (0);
    // Binds that node to bar 6 of the left screen, so swatch 6 edits the node's colour.
    set (ParamId::levelsSlots.left.at (6), nodeEntry (0x4e06, "Keys", 0xff2040c0).toVar());
    auto& swatch = *screen->panel.swatches[6];

    // a press opens the editor's picker on this swatch, at its colour
    swatch.swatch.mouseDown (mouseEvent (swatch.swatch, { 5.0f, 5.0f }));
    EXPECT_EQ (services.pickersOpened, 1);
    EXPECT_EQ (services.pickerListener, &swatch);
    EXPECT_EQ (services.pickerStartColour, swatch.getKeptColour());

    // The pick reaches the node's slot in shared memory, the registry, the swatch and bar 6. Every
    // comparison forces the alpha bits on, so only the RGB bits are checked.
    const auto picked = pick (swatch, juce::Colour (0xffd63232));
    const auto expected = picked.getARGB() | 0xff000000u;
    EXPECT_EQ (shmLoad (node.mySlot().colour) | 0xff000000u, expected) << "the node's own colour";
    EXPECT_EQ (registry.getNodeColour (0x4e06), expected);
    EXPECT_EQ (swatch.swatch.getColour().getARGB(), expected);
    EXPECT_EQ (screen->levels.getSlot (6).getTrackColour().getARGB(), expected) << "the bar follows its node";
}

TEST_F (LevelsScreen, Render)
{
    auto screen = make (0);
    const char* names[] = { "Kick", "Snare", "Overheads", "Bass", "Guitar", "Keys", "Vox", "FX" };
    const juce::uint32 colours[] = { 0xd63232, 0xe8b101, 0x82c500, 0x0092ff,
                                     0x98cfc9, 0xb36bd6, 0xffffff, 0x404040 };
    for (int t = 0; t < 8; ++t)
    {
        set (ParamId::levelConfigName (t), names[t]);
        set (ParamId::levelConfigRgb (t), (int) colours[t]);
        set (ParamId::levelConfigStereo (t), t % 2 == 0);
        // Track t reads the level -6t - 3 with a maximum of -2.5t: track 0 reads -3 with a maximum
        // of 0, and track 7 reads -45 with a maximum of -17.5. Even tracks are stereo.
        screen->levels.getSource (t).mUpdateCallback = [t] (Record& out)
        { out = record (-6.0f * (float) t - 3.0f, -2.5f * (float) t); };
    }
    // Bar 0 reads the hub and bar 3 a node; the other bars stay unbound.
    set (ParamId::levelsSlots.left.at (0), hubEntry());
    set (ParamId::levelsSlots.left.at (3), nodeEntry (0x4e03, "Bass", colours[3]).toVar());

    for (const int range : { 21, 42, 84 })
    {
        // Each range sets the left side's last label to its negative, then refreshes before the
        // render.
        set (ParamId::levelConfigScaleLabel (7), -range);
        screen->refresh();
        const auto image = render (*screen);
        writeRender (image, "levels_" + juce::String (range));
        EXPECT_GT (countColour (image, { 15, 15, 770, 450 }, juce::Colours::white, 40), 200) << "scale texts";
    }

    const ScreenPointer pointer { *screen, screen->tab };
    pointer.enter (mouseEvent (*screen, { 400.0f, 200.0f }));
    // y 330 is 10 px above the reset button's top edge at 340, inside its 70 px reach. After the
    // animator finishes, the button's alpha is 1.
    pointer.move (mouseEvent (*screen, { 400.0f, 330.0f }));
    finishAll (screen->animator);
    const auto near = render (*screen);
    writeRender (near, "levels_tab_reset");
    EXPECT_EQ (screen->resetButton.getAlpha(), 1.0f);

    screen->tab.button.triggerClick();
    qvtest::pumpPending();
    finishAll (screen->animator);
    const auto open = render (*screen);
    writeRender (open, "levels_panel");
    EXPECT_GT (countColour (open, { 90, 100, 300, 200 }, juce::Colour (0xffe6dac6), 30), 200) << "row labels";
    const auto swatch = screen->panel.swatches[1]->getBounds().getCentre();
    // The pixel at swatch 1's centre must match track 1's colour 0xe8b101, within a tolerance of
    // 60.
    EXPECT_TRUE (sameColour (pixelAt (open, swatch.x, swatch.y), juce::Colour (0xffe8b101), 60));
}
} // namespace
