// The clock screen: the stopwatch buttons, the eye over the editor's meter controls, and the
// settings panel with its time pickers, format switch and colour swatches.

#include "QvGuiTestHarness.h"
#include "QvScreenTestSupport.h"

#include "hub/gui/screens/QVTL_ClockScr.h"
#include "hub/gui/screens/QVTL_MetroScr.h"

#include <algorithm>

namespace
{
using namespace screentest;
using namespace qvtest::gui;

// Builds clock screens over the fixture's services and records every parameter write, with its
// value, from the moment the fixture exists.
struct ClockScreen : HubFixture
{
    // Side 0 uses the left parameters and side 1 the right ones, as the tests below show.
    std::unique_ptr<QVTL_ClockScr> make (int side = 0)
    {
        auto s = std::make_unique<QVTL_ClockScr> (services, side);
        s->setBounds (0, 0, 800, 480);
        return s;
    }

    // Checks the rules between the controls: start and reset are shown together, the eye is always
    // shown, and the eye's off look appears exactly when start is hidden; returns whether the
    // controls are shown.
    static bool controlsShown (const QVTL_ClockScr& s)
    {
        EXPECT_EQ (s.resetButton.isVisible(), s.startButton.isVisible());
        EXPECT_TRUE (s.eyeButton.isVisible()) << "the eye stays to bring them back";
        EXPECT_EQ (s.eyeButton.showsOffLook(), ! s.startButton.isVisible());
        return s.startButton.isVisible();
    }

    // Collects, in order, the values of every recorded write to one parameter; ids and values are
    // appended in pairs, so index i matches in both lists.
    std::vector<juce::var> writesOf (int id) const
    {
        std::vector<juce::var> values;
        for (size_t i = 0; i < writes.ids.size(); ++i)
            if (writes.ids[i] == id)
                values.push_back (writes.values[i]);
        return values;
    }

    /** Every write with its value. */
    struct ValueRecord : EveryWrite
    {
        using EveryWrite::EveryWrite;
        // The base records the id first, then the value is added, which keeps ids and values
        // aligned for writesOf.
        void nonAutomatableParamValueChanged (int id, const juce::var& v) override
        {
            EveryWrite::nonAutomatableParamValueChanged (id, v);
            values.push_back (v);
        }
        std::vector<juce::var> values;
    } writes { params };
};

TEST_F (ClockScreen, StartWritesItsStateAndResetWritesTrueOnEveryPress)
{
    auto s = make (1);
    EXPECT_EQ (s->startButton.getName(), "START TIMER");
    EXPECT_TRUE (s->startButton.getTooltip().startsWith ("Because relationship"));
    EXPECT_EQ (s->resetButton.getName(), "RESET TIMER");
    EXPECT_EQ (s->resetButton.getTitle(), "Internal button");

    // The first press starts the stopwatch and names the button STOP TIMER; the second stops it
    // and names it START TIMER again.
    for (const auto running : { true, false })
    {
        s->startButton.triggerClick();
        qvtest::pumpPending();
        EXPECT_EQ ((bool) get (ParamId::clockStopperStart.right), running);
        EXPECT_EQ (s->startButton.getName(), running ? "STOP TIMER" : "START TIMER");
    }

    // each press is a reset request the side's clock processor carries out (and lowers again)
    for (int press = 0; press < 3; ++press)
    {
        // The counter is set to a non-zero value before each press, so reading 0 afterwards shows
        // that the reset took effect.
        set (ParamId::clockCounter.right, 100 + press);
        s->resetButton.triggerClick();
        qvtest::pumpPending();
        EXPECT_EQ ((int) get (ParamId::clockCounter.right), 0) << press;
    }
    // Three presses at two writes each, a raise and a lowering, give 6.
    EXPECT_EQ (writesOf (ParamId::clockStopperReset.right).size(), 6u)
        << "a request and its lowering per press";
    // A right-side screen never writes the left stopwatch.
    EXPECT_TRUE (writesOf (ParamId::clockStopperStart.left).empty()) << "the other side's stopwatch";
}

// A screen built while the stopwatch already runs shows the stop state, and it keeps following the
// parameter afterwards.
TEST_F (ClockScreen, ARebuiltScreenShowsARunningStopwatch)
{
    set (ParamId::clockStopperStart.left, true);
    auto s = make();
    EXPECT_TRUE (s->startButton.getToggleState());
    EXPECT_EQ (s->startButton.getName(), "STOP TIMER");

    set (ParamId::clockStopperStart.left, false);
    EXPECT_FALSE (s->startButton.getToggleState());
    EXPECT_EQ (s->startButton.getName(), "START TIMER");
}

// The eye writes one shared flag, so a click on either clock changes the controls on both clocks
// and the metronome's internal button.
TEST_F (ClockScreen, TheEyeFlipsTheMeterControlsOfBothClocksAndTheMetronome)
{
    auto left = make (0);
    auto right = make (1);
    QVTL_MetroScr metronome (hub, 0);
    metronome.setBounds (0, 0, 800, 480);

    EXPECT_EQ (left->eyeButton.getBounds(), juce::Rectangle<int> (17, 17, 64, 64));
    EXPECT_FALSE (left->eyeButton.getBounds().intersects (left->startButton.getBounds()));
    EXPECT_TRUE (controlsShown (*left));

    // The controls start shown, so the left eye hides them, the right eye shows them again and the
    // left eye hides them once more.
    for (const auto shown : { false, true, false })
    {
        SCOPED_TRACE (shown);
        (shown ? right : left)->eyeButton.triggerClick();
        qvtest::pumpPending();
        EXPECT_EQ ((bool) get (ParamId::showMeterControls), shown);
        EXPECT_EQ (controlsShown (*left), shown);
        EXPECT_EQ (controlsShown (*right), shown);
        EXPECT_EQ (metronome.internalButton.isVisible(), shown);
        // Hiding the meter controls leaves the settings tab button visible.
        EXPECT_TRUE (left->tab.button.isVisible()) << "the settings stay usable";
    }

    // a screen built while the controls are hidden shows them hidden, its eye off
    auto rebuilt = make();
    EXPECT_FALSE (controlsShown (*rebuilt));
}

TEST_F (ClockScreen, ThePanelShowsTheStoredSettings)
{
    auto s = make();
    auto& panel = s->panel;

    struct Case
    {
        int param;
        juce::var value;
        int minute;
    };
    // Minute values wrap into one day of 1440: 1500 gives 60, -1 gives 1439, 1440 gives 0 and
    // -1441 gives 1439, that is -1441 plus 2880.
    const Case times[] = { { ParamId::clockSessionDuration.left, 1500, 60 },
                           { ParamId::clockSessionDuration.left, -1, 1439 },
                           { ParamId::clockSessionDuration.left, 1440, 0 },
                           { ParamId::clockAlarmThreshold.left, -1441, 1439 },
                           { ParamId::clockAlarmThreshold.left, 15, 15 } };
    for (const auto& c : times)
    {
        SCOPED_TRACE (c.value.toString());
        set (c.param, c.value);
        auto& picker =
            c.param == ParamId::clockSessionDuration.left ? panel.durationPicker : panel.alarmPicker;
        EXPECT_EQ (picker.getMinuteOfDay(), c.minute);
    }

    // Any positive format selects segment 1, so 5 shows as 1, while -3 leaves no segment selected.
    for (const auto& [format, shown] :
         { std::pair (0, 0), std::pair (5, 1), std::pair (-3, -1), std::pair (1, 1) })
    {
        set (ParamId::clockTimeFormat.left, format);
        EXPECT_EQ (panel.formatSwitch.getSelectedIndex(), shown) << format;
    }

    EXPECT_EQ (panel.alarmPicker.getMinuteStep(), 5) << "the threshold's step in the table";
    EXPECT_EQ (panel.durationPicker.getMinuteStep(), 1);

    // the controls write their parameters
    panel.durationPicker.onTimeChanged (95);
    EXPECT_EQ ((int) get (ParamId::clockSessionDuration.left), 95);
    panel.alarmPicker.onTimeChanged (10);
    EXPECT_EQ ((int) get (ParamId::clockAlarmThreshold.left), 10);
    click (panel.formatSwitch, panel.formatSwitch.getSegment (0).getCentre());
    EXPECT_EQ ((int) get (ParamId::clockTimeFormat.left), 0);

    // layout
    EXPECT_EQ (panel.durationPicker.getBounds(), juce::Rectangle<int> (510, 110, 100, 40));
    EXPECT_EQ (panel.formatSwitch.getBounds(), juce::Rectangle<int> (510, 210, 100, 40));
    EXPECT_EQ (panel.alarmSwatch.getBounds(), juce::Rectangle<int> (560, 310, 50, 40));
    EXPECT_EQ (panel.card, juce::Rectangle<float> (170.0f, 10.0f, 460.0f, 360.0f));
    EXPECT_EQ (panel.title, "Clock & Timer");
}

TEST_F (ClockScreen, APickedColourIsWrittenOnce)
{
    auto s = make (1);
    auto& swatch = s->panel.clockSwatch;
    // The stored colour has no alpha byte, but the swatch keeps it fully opaque as 0xff123456.
    set (ParamId::clockColour.right, 0x123456);
    EXPECT_EQ (swatch.getKeptColour(), juce::Colour (0xff123456));
    // Clears the writes made so far, so only the writes caused by the pick are counted.
    writes.ids.clear();
    writes.values.clear();

    // the swatch asks the editor's picker for itself, starting from its colour
    swatch.swatch.mouseDown (mouseEvent (swatch.swatch, { 5.0f, 5.0f }));
    EXPECT_EQ (services.pickersOpened, 1);
    EXPECT_EQ (services.pickerListener, &swatch);
    EXPECT_EQ (services.pickerStartColour, juce::Colour (0xff123456));

    // A picker made here and hooked to the swatch sends the change notifications.
    DrakColourPicker picker (nullptr);
    picker.addChangeListener (&swatch);
    const auto chosen = juce::Colour (DrakColourPicker::swatchColours[30]);
    // Three picks of the same colour must lead to a single write.
    for (int pick = 0; pick < 3; ++pick)
    {
        picker.setCurrentColour (chosen, true);
        qvtest::pumpPending();
    }

    const auto written = writesOf (ParamId::clockColour.right);
    ASSERT_EQ (written.size(), 1u);
    // The colour is written without its alpha byte, while the swatch shows it fully opaque.
    EXPECT_EQ ((int) written.front(), (int) (chosen.getARGB() & 0xffffffu));
    EXPECT_EQ (swatch.getKeptColour(), chosen.withAlpha ((juce::uint8) 0xff));
    EXPECT_EQ (swatch.swatch.getColour(), chosen.withAlpha ((juce::uint8) 0xff));
    // Picking for the clock swatch leaves the alarm colour alone.
    EXPECT_TRUE (writesOf (ParamId::clockAlarmColour.right).empty());
    picker.removeChangeListener (&swatch);
}

TEST_F (ClockScreen, APickAfterTheScreenWasReplacedReachesNoOne)
{
    auto s = make();
    DrakColourPicker picker (nullptr);

    // as the editor opens the picker for the alarm swatch
    auto& swatch = s->panel.alarmSwatch;
    // Repeats the editor's steps for opening the picker: clear its listeners, start from the kept
    // colour, listen, mark the swatch active and attach it.
    picker.removeAllListeners();
    picker.setCurrentColour (swatch.getKeptColour(), false);
    picker.addChangeListener (&swatch);
    swatch.swatch.active = true;
    picker.attachSwatch (&swatch.swatch);
    ASSERT_EQ (picker.getNumAttachedSwatches(), 1);

    // Assigning a new screen destroys the old one, which must detach its swatch from the picker.
    s = make(); // the view replaces the screen while the picker stays open

    EXPECT_EQ (picker.getNumAttachedSwatches(), 0);
    // A pick made after the replacement notifies no swatch, so no alarm colour is written.
    picker.setCurrentColour (juce::Colour (DrakColourPicker::swatchColours[5]), true);
    qvtest::pumpPending();
    picker.removeAllListeners();
    EXPECT_TRUE (writesOf (ParamId::clockAlarmColour.left).empty());
}

TEST_F (ClockScreen, Renders)
{
    for (const auto format : { 0, 1 })
    {
        set (ParamId::clockTimeFormat.left, format);
        set (ParamId::clockData.left, 13 * 256 + 7);
        set (ParamId::clockCounter.left, 3725);
        auto s = make();
        const auto image = render (*s);
        writeRender (image, format == 0 ? "clock_screen_12h" : "clock_screen_24h");
        // Dark ink inside the eye button's 64 px square shows that the eye was drawn.
        EXPECT_FALSE (inkBounds (image, juce::Colour (0xff0b0909), 30, { 17, 17, 64, 64 }).isEmpty())
            << "the eye";
    }

    // Renders with the controls hidden, then shows them again so the panel render below keeps its
    // controls.
    set (ParamId::showMeterControls, false);
    writeRender (render (*make()), "clock_screen_controls_hidden");
    set (ParamId::showMeterControls, true);

    auto s = make();
    // Opens the panel and finishes its animation, so the panel has reached x 0 before the render.
    s->tab.button.triggerClick();
    qvtest::pumpPending();
    finishAll (s->animator);
    ASSERT_EQ (s->panel.getX(), 0);
    writeRender (render (*s), "clock_screen_panel");
}
} // namespace
