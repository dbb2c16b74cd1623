// The loudness controls on a hub's parameters: the property button's cycle, typed and dragged
// property values, the running-time text, the blink of the slider and of the pause button, and
// renders of the four controls in their states.

#include "QvGuiTestHarness.h"
#include "QvMessagePump.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "gui_toolkit/QvTypefaceResolver.h"
#include "hub/gui/meters/QVTL_LufsButtons.h"
#include "hub/gui/meters/QVTL_LufsPropertySlider.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"

#include <gtest/gtest.h>

namespace
{
namespace ParamId = Drak_ParamId;

// The slider and the property button are both built with index 1, which the tests pair with the
// right-hand parameter ids; a button built with 0 follows the left ones. All four controls share
// one params manager.
class LufsControls : public ::testing::Test
{
protected:
    // gtest builds the fixture, and so all four controls, before it calls SetUp, so the resolver
    // is installed only after they are constructed.
    void SetUp() override { juce::QvTypefaceResolver::install(); }

    // A set reaches the controls with no pumping (the tests check titles and slider values on the
    // very next line), unlike clicks, which need the message queue pumped.
    void set (int id, const juce::var& value) { params.setNonAutomatableValue (nullptr, id, value); }
    juce::var get (int id) const { return params.getNonAutomatableValue (id); }
    juce::String boxText() { return slider.getValueBox().getText(); }

    Drak_ParamsManager params;
    QVTL_LufsPropertySlider slider { params, 1 };
    QVTL_LufsPropertyButton propertyButton { params, 1 };
    QVTL_LufsPauseButton pause;
    QVTL_LufsResetButton reset;
};

// The property runs 0 to 4 and wraps, so press n expects n % 5: press 5 gives 0, and the title is
// back at TIMER.
TEST_F (LufsControls, ThePropertyButtonCyclesAndNamesTheProperty)
{
    const int id = ParamId::lufsPropertyButton.right;
    EXPECT_EQ ((int) get (id), 0);
    EXPECT_EQ (propertyButton.titleLabel.getText(), "TIMER");

    const char* titles[] = { "TARGET", "SHORT - MIN", "SHORT - MAX", "dB TP LIMIT", "TIMER" };
    for (int press = 1; press <= 5; ++press)
    {
        propertyButton.triggerClick();
        // JUCE's triggerClick posts the click as a message, so the value changes only once the
        // queue is pumped.
        qvtest::pumpPending();
        EXPECT_EQ ((int) get (id), press % 5);
        EXPECT_EQ (propertyButton.titleLabel.getText(), titles[press - 1]);
        EXPECT_EQ (slider.getProperty(), press % 5);
    }

    // Value 7 is out of range. The title falls back to TIMER, but the next click computes (7 + 1)
    // % 5 = 3, not 1.
    set (id, 7);
    EXPECT_EQ (propertyButton.titleLabel.getText(), "TIMER");
    propertyButton.triggerClick();
    qvtest::pumpPending();
    EXPECT_EQ ((int) get (id), 3);
    EXPECT_EQ (propertyButton.titleLabel.getText(), "SHORT - MAX");

    // the left screen's button answers only to its own parameter
    QVTL_LufsPropertyButton left (params, 0);
    EXPECT_EQ (left.titleLabel.getText(), "TIMER");
    EXPECT_EQ (propertyButton.titleLabel.getText(), "SHORT - MAX");
}

// Typed text is clamped to the chosen property's range and rounded to 0.1. For the target, -40
// becomes the minimum -33, 0 becomes the maximum -9, and -20.06 becomes -20.1. "-40+2" is
// evaluated to -38.
TEST_F (LufsControls, TypedValuesSnapToTheStepAndTheRangeOfTheProperty)
{
    slider.setBounds (0, 0, 170, 60);
    struct Case
    {
        int property;
        const char* typed;
        int id;
        double stored;
        const char* shown;
    };
    const Case cases[] = {
        { 1, "-40", ParamId::lufsTarget.right, -33.0, "-33.0" },
        { 1, "-20.04", ParamId::lufsTarget.right, -20.0, "-20.0" },
        { 1, "-20.06", ParamId::lufsTarget.right, -20.1, "-20.1" },
        { 1, "0", ParamId::lufsTarget.right, -9.0, "-9.0" },
        { 2, "-100", ParamId::lufsShortMin.right, -90.0, "-90.0" },
        { 2, "-40+2", ParamId::lufsShortMin.right, -38.0, "-38.0" },
        { 3, "-11", ParamId::lufsShortMax.right, -12.0, "-12.0" },
        { 4, "-0.54", ParamId::lufsTruePeakLimit.right, -0.5, "-0.5" },
        { 4, "-9", ParamId::lufsTruePeakLimit.right, -8.0, "-8.0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        set (ParamId::lufsPropertyButton.right, c.property);
        // This is an ASSERT, so a box that cannot be edited ends the whole test, not just this
        // case.
        ASSERT_TRUE (slider.getValueBox().isEditableOnDoubleClick());
        qvtest::gui::editLabel (slider.getValueBox(), c.typed, true);
        EXPECT_NEAR ((double) get (c.id), c.stored, 1.0e-5);
        EXPECT_EQ (boxText(), c.shown);
    }

    // typed text that is no number leaves the value as it was
    qvtest::gui::editLabel (slider.getValueBox(), "abc", true);
    // -8 is what the last case stored.
    EXPECT_NEAR ((double) get (ParamId::lufsTruePeakLimit.right), -8.0, 1.0e-5);

    // the timer takes no typing
    set (ParamId::lufsPropertyButton.right, 0);
    // Property 0 is the timer.
    EXPECT_FALSE (slider.getValueBox().isEditable());
}

// Choosing a property loads its range, its 0.1 step, its stored value and its double-click default
// into the slider: -23 for the target and -30 for short-min.
TEST_F (LufsControls, ThePropertyRangeDefaultAndValueComeWithTheChoice)
{
    set (ParamId::lufsTarget.right, -18.5);
    set (ParamId::lufsShortMin.right, -44.0);
    set (ParamId::lufsPropertyButton.right, 1);
    EXPECT_EQ (slider.getMinimum(), -33.0);
    EXPECT_EQ (slider.getMaximum(), -9.0);
    EXPECT_EQ (slider.getInterval(), 0.1);
    EXPECT_DOUBLE_EQ (slider.getValue(), -18.5);
    EXPECT_EQ (boxText(), "-18.5");
    EXPECT_EQ (slider.getDoubleClickReturnValue(), -23.0);

    // a drag reaches the parameter through the slider's value
    slider.setValue (-15.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) get (ParamId::lufsTarget.right), -15.0);
    EXPECT_EQ (boxText(), "-15.0");

    // a change of another property's value while this one is chosen leaves the slider alone
    set (ParamId::lufsPropertyButton.right, 2);
    EXPECT_EQ (slider.getMinimum(), -90.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), -44.0);
    EXPECT_EQ (slider.getDoubleClickReturnValue(), -30.0);
    set (ParamId::lufsTarget.right, -12.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), -44.0);
    EXPECT_EQ (boxText(), "-44.0");
    set (ParamId::lufsShortMin.right, -50.3);
    EXPECT_NEAR (slider.getValue(), -50.3, 1.0e-5);
    EXPECT_EQ (boxText(), "-50.3");
    // ... and the left screen's value is no value of this slider
    set (ParamId::lufsShortMin.left, -60.0);
    EXPECT_NEAR (slider.getValue(), -50.3, 1.0e-5);

    // the running time is shown whatever the property
    set (ParamId::lufsMessageA.right, "00:01:02:3");
    EXPECT_EQ (boxText(), "00:01:02:3");
}

// Times are hours:minutes:seconds:tenths, cut off rather than rounded. 3599999 ms is 59:59.999 and
// shows tenth 9; 61234 ms shows 00:01:01:2. From 100 hours up, the text is "t > 99 h", and
// negative times show zero.
TEST_F (LufsControls, TimeTexts)
{
    const std::pair<double, const char*> cases[] = {
        { 0.0, "00:00:00:0" },
        { 3600000.0 - 1.0, "00:59:59:9" },
        { 3600000.0, "01:00:00:0" },
        { 61234.0, "00:01:01:2" },
        { (99.0 * 60.0 + 59.0) * 60000.0, "99:59:00:0" },
        { 100.0 * 3600000.0 - 1000.0, "99:59:59:0" },
        { 100.0 * 3600000.0, "t > 99 h" },
        { 1.0e12, "t > 99 h" },
        { -5.0, "00:00:00:0" },
    };
    // All the cases assume the timer property, the default.
    ASSERT_EQ (slider.getProperty(), 0);
    for (const auto& [ms, text] : cases)
        EXPECT_EQ (slider.valueToText ((float) ms), text) << ms;
    // 3723400 ms is 1 h, 2 min and 3.4 s. valueToText keeps the parts it computed, here {1, 2, 3,
    // 4}.
    slider.valueToText (3723400.0f);
    EXPECT_EQ (slider.getTimeParts(), (std::array<int, 4> { 1, 2, 3, 4 }));
}

// Play state 3 makes the slider blink and 2 does not. The numbers-colour parameter follows the
// label's colour.
TEST_F (LufsControls, TheSliderBlinksWhilePausedAndMirrorsItsColour)
{
    const int play = ParamId::lufsPlay.right, colourId = ParamId::lufsNumbersColour.right;
    // The colours are ARGB, and the parameter holds only the low 24 bits, hence the & 0xffffff
    // below.
    const juce::Colour normal (0xffe6dac6), dim (0xff6a6a6a);
    auto labelColour = [&] { return slider.getValueBox().findColour (juce::Label::textColourId); };

    set (play, 2);
    EXPECT_FALSE (slider.isBlinking());
    EXPECT_EQ ((int) get (colourId), 0xe6dac6);

    set (play, 3);
    EXPECT_TRUE (slider.isBlinking());
    EXPECT_EQ (slider.getPlayState(), 3);
    // the phase starts on, so the first step restores the normal colour and the next one dims
    const juce::Colour phases[] = { normal, dim, normal, dim };
    for (const auto& expected : phases)
    {
        // The callback is called directly so that each step is fixed, with no wait on a real
        // timer.
        slider.timerCallback();
        EXPECT_EQ (labelColour(), expected);
        EXPECT_EQ ((int) get (colourId), (int) (expected.getARGB() & 0xffffff));
    }
    // The run ends on dim, so the check below shows that leaving state 3 restores the normal
    // colour.
    ASSERT_EQ (labelColour(), dim);

    set (play, 2);
    EXPECT_FALSE (slider.isBlinking());
    EXPECT_EQ (labelColour(), normal);
    EXPECT_EQ ((int) get (colourId), 0xe6dac6);
    EXPECT_EQ (slider.getNumberColour(), normal);

    // the elapsed-time parts restart only when playing starts from ready or stopped
    slider.valueToText (3723400.0f);
    set (play, 3);
    set (play, 2);
    EXPECT_EQ (slider.getTimeParts()[0], 1);
    set (play, 1);
    set (play, 2);
    EXPECT_EQ (slider.getTimeParts(), (std::array<int, 4> {}));
    // The unknown state 9 is ignored, and the state stays at 2.
    set (play, 9);
    EXPECT_EQ (slider.getPlayState(), 2);
}

TEST_F (LufsControls, ThePauseButtonBlinksInPhases)
{
    EXPECT_FALSE (pause.isBlinking());
    // Turning blinking on starts with the phase on and starts the timer. Each callback flips the
    // phase.
    pause.setBlinking (true);
    EXPECT_TRUE (pause.isBlinking());
    EXPECT_TRUE (pause.getBlinkPhase());
    EXPECT_TRUE (pause.isBlinkTimerRunning());
    for (const bool expected : { false, true, false })
    {
        pause.timerCallback();
        EXPECT_EQ (pause.getBlinkPhase(), expected);
    }
    // Turning it off clears the phase and stops the timer.
    pause.setBlinking (false);
    EXPECT_FALSE (pause.getBlinkPhase());
    EXPECT_FALSE (pause.isBlinkTimerRunning());

    // the timer itself steps it, on the message thread
    pause.setBlinking (true);
    // Waits, with a bound of 2000, for a real timer tick to flip the phase off.
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return ! pause.getBlinkPhase(); }, 2000));
    pause.setBlinking (false);
}

TEST_F (LufsControls, Renders)
{
    // laid out as the loudness screen places them, on its black ground
    juce::Component row;
    row.setBounds (0, 0, 800, 90);
    slider.setBounds (206, 17, 170, 60);
    propertyButton.setBounds (381, 28, 108, 37);
    pause.setBounds (578, 17, 70, 60);
    reset.setBounds (744, 26, 28, 28);
    // The title colour, hint text and hint colour are set here, as the screen sets them.
    propertyButton.titleLabel.setColour (juce::Label::textColourId, QVTL_GuiColours[QVTL_GuiColourId::text]);
    propertyButton.hintLabel.setText ("PUSH TO CHANGE", juce::dontSendNotification);
    propertyButton.hintLabel.setColour (juce::Label::textColourId,
                                        QVTL_GuiColours[QVTL_GuiColourId::dimText]);
    for (juce::Component* c : { (juce::Component*) &slider,
                                (juce::Component*) &propertyButton,
                                (juce::Component*) &pause,
                                (juce::Component*) &reset })
        row.addAndMakeVisible (c);

    // Paints the whole row onto a black 800 by 90 image, writes it under the given name and
    // returns it for pixel checks.
    auto renderRow = [&] (const juce::String& name)
    {
        auto image = qvtest::gui::draw (
            800,
            90,
            [&] (juce::Graphics& g) { row.paintEntireComponent (g, false); },
            juce::Colours::black);
        qvtest::gui::writeRender (image, name);
        return image;
    };
    const auto pauseFace = juce::Rectangle<int> (580, 20, 6, 6); // a corner of the face, clear of the text

    set (ParamId::lufsPropertyButton.right, 1);
    set (ParamId::lufsPlay.right, 2);
    auto running = renderRow ("lufs_controls_target");
    // The baseline face colour, taken while playing with no blink.
    const auto faceOff = qvtest::gui::pixelAt (running, pauseFace.getCentreX(), pauseFace.getCentreY());

    pause.setBlinking (true);
    set (ParamId::lufsPlay.right, 3);
    auto pausedOn = renderRow ("lufs_controls_paused_phase_on");
    const auto faceOn = qvtest::gui::pixelAt (pausedOn, pauseFace.getCentreX(), pauseFace.getCentreY());
    // The phase-on face must be brighter than the running face by more than 0.1.
    EXPECT_GT (faceOn.getBrightness(), faceOff.getBrightness() + 0.1f);

    pause.timerCallback();
    // After blinking starts, the slider's first step restores the normal colour, so a second step
    // is needed to dim it.
    slider.timerCallback();
    slider.timerCallback(); // dim numbers
    auto pausedOff = renderRow ("lufs_controls_paused_phase_off");
    EXPECT_TRUE (qvtest::gui::sameColour (
        qvtest::gui::pixelAt (pausedOff, pauseFace.getCentreX(), pauseFace.getCentreY()),
        faceOff,
        2));
    // The paused-off face and the dimmed numbers must change more than 50 pixels between the two
    // phases.
    EXPECT_GT (qvtest::gui::countDifferences (pausedOn, pausedOff), 50);

    // the reset button: green face, dark cross through its centre
    const auto centre = qvtest::gui::pixelAt (pausedOff, 758, 40);
    EXPECT_TRUE (qvtest::gui::sameColour (centre, juce::Colour (0xff111111), 8))
        << centre.toDisplayString (true);
    EXPECT_TRUE (
        qvtest::gui::sameColour (qvtest::gui::pixelAt (pausedOff, 758, 29), juce::Colour (0xff00dd00), 8));

    pause.setBlinking (false);
    pause.setEnabled (false);
    // A disabled pause button draws at alpha 64/255.
    EXPECT_NEAR (pause.getAlpha(), 64.0f / 255.0f, 1.0e-6f);
    set (ParamId::lufsPropertyButton.right, 0);
    set (ParamId::lufsPlay.right, 1);
    set (ParamId::lufsMessageA.right, "00:12:34:5");
    auto stopped = renderRow ("lufs_controls_timer_pause_disabled");
    // The golden image is compared with a tolerance of 2.
    EXPECT_TRUE (qvtest::gui::matchesGolden (stopped, "lufs_controls_timer_pause_disabled", 2));
    const auto dimFace = qvtest::gui::pixelAt (stopped, pauseFace.getCentreX(), pauseFace.getCentreY());
    // The disabled face must be darker than the running one.
    EXPECT_LT (dimFace.getBrightness(), faceOff.getBrightness());
    pause.setEnabled (true);
    EXPECT_EQ (pause.getAlpha(), 1.0f);
}
} // namespace
