/*
 * Tests QvStdLinearSlider: its look-and-feel puts the value text box before the track on a
 * horizontal slider and below it on a vertical one. The bar path it paints grows with the value
 * and is rebuilt after a resize, and holding command makes drags, wheel moves and clicks set the
 * double-click return value. The SnapTest fixture gives a 200 x 20 horizontal slider over 0..100,
 * set to 30, with 50 as its double-click value. Its drag sends a mouse-down and one mouse-drag but
 * no mouse-up, so each test ends or goes on with the gesture itself.
 */
#include "QvGuiTestHarness.h"
#include "gui_toolkit/QvLookAndFeel.h"
#include "gui_toolkit/QvStdLinearSlider.h"

using namespace juce;
using namespace qvtest::gui;

namespace
{
// left is a plain left-button press and commandLeft adds command to it. command alone carries no
// button, as wheel and enter events do.
const ModifierKeys left (ModifierKeys::leftButtonModifier);
const ModifierKeys commandLeft (ModifierKeys::commandModifier | ModifierKeys::leftButtonModifier);
const ModifierKeys command (ModifierKeys::commandModifier);

struct SnapTest : ::testing::Test
{
    SnapTest()
    {
        slider.setBounds (0, 0, 200, 20);
        slider.setVisible (true);
        slider.setRange (0.0, 100.0);
        slider.setValue (30.0);
        slider.setDoubleClickReturnValue (true, 50.0);
    }

    void drag (ModifierKeys mods, float fromX, float toX)
    {
        // Both events sit at y 10, the middle of the 20-pixel height; the gesture stays open until
        // the caller sends mouseUp or mouseExit.
        slider.mouseDown (mouseEvent (slider, { fromX, 10.0f }, mods));
        slider.mouseDrag (mouseEvent (slider, { toX, 10.0f }, mods));
    }

    QvLookAndFeel look { QvLookAndFeel::getHubEditorColourScheme() };
    QvStdLinearSlider slider { "BRIGHT", true };
};
} // namespace

TEST (QvStdLinearSliderLayout, TextBoxAndTrackFollowTheLength)
{
    struct Case
    {
        bool horizontal;
        int w, h;
        Rectangle<int> textBox, track;
    };
    // Horizontal: the text box takes the left end and the track starts 4 pixels after it (19 + 4 =
    // 23) and runs to the right edge. Vertical: the box takes the bottom (100 - 19 = 81) and the
    // track runs 77 down from the top. At 10 thick the box stays 14 x 14 and hangs past the
    // slider's edges at -1 or -2.
    const Case cases[] = {
        { true, 100, 20, { 0, 0, 19, 20 }, { 23, 0, 77, 20 } },
        { true, 60, 10, { -1, -2, 14, 14 }, { 18, 0, 42, 10 } },
        { false, 20, 100, { 0, 81, 20, 19 }, { 0, 0, 20, 77 } },
        { false, 10, 60, { -2, 45, 14, 14 }, { 0, 0, 10, 42 } },
    };

    for (const auto& c : cases)
    {
        QvStdLinearSlider slider ("s", c.horizontal);
        slider.setSize (c.w, c.h);
        const auto layout = slider.getSliderLookAndFeel().getSliderLayout (slider);
        EXPECT_EQ (layout.textBoxBounds, c.textBox) << c.w << "x" << c.h;
        EXPECT_EQ (layout.sliderBounds, c.track) << c.w << "x" << c.h;

        // Child 0 is taken as the text box; the assert makes sure it is a Label before its bounds
        // are compared with the layout's.
        auto* box = dynamic_cast<Label*> (slider.getChildComponent (0));
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getBounds(), c.textBox) << "the slider places its text box by the layout";
    }
}

TEST (QvStdLinearSliderBar, CircleAtTheStartFullTrackLessTwoAtTheEndRebuiltAfterResize)
{
    QvLookAndFeel look (QvLookAndFeel::getHubEditorColourScheme());
    QvStdLinearSlider slider ("BRIGHT", true);
    slider.setRange (0.0, 100.0);
    slider.setSize (100, 20);
    auto& laf = slider.getSliderLookAndFeel();

    slider.setValue (0.0);
    render (slider);
    // At the minimum only the bar's 16 x 16 round end is drawn: the track starts at x 23, the bar
    // 2 further in, and 2 below the top of the 20-pixel height.
    EXPECT_EQ (laf.barPath.getBounds(), Rectangle<float> (25.0f, 2.0f, 16.0f, 16.0f));

    slider.setValue (100.0);
    const auto full = render (slider);
    // At the maximum the bar runs from 25 to 98, 2 short of the track's end at 100. The pixel at x
    // 90 therefore lies on the bar.
    EXPECT_EQ (laf.barPath.getBounds(), Rectangle<float> (25.0f, 2.0f, 73.0f, 16.0f));
    EXPECT_TRUE (sameColour (pixelAt (full, 90, 10), Colour (0xff98cfc9), 2)) << "bar";
    EXPECT_FALSE (inkBounds (full, {}, 0, { 0, 0, 19, 20 }).isEmpty()) << "value text";

    const auto textBefore = laf.textPath.getBounds();
    slider.setSize (200, 40); // same value: only the resize makes the next paint rebuild
    writeRender (render (slider), "std_linear_slider_full");
    // At 200 x 40 the bar still ends 2 short of the right edge, and its height of 36 keeps the
    // 2-pixel inset above and below.
    EXPECT_EQ (laf.barPath.getBounds().getRight(), 198.0f);
    EXPECT_EQ (laf.barPath.getBounds().getHeight(), 36.0f);
    EXPECT_GT (laf.textPath.getBounds().getHeight(), textBefore.getHeight());
}

TEST (QvStdLinearSliderBar, VerticalBarGrowsUpFromTheBottomAndTextReadsUpwards)
{
    QvLookAndFeel look (QvLookAndFeel::getHubEditorColourScheme());
    QvStdLinearSlider slider ("V", false);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);
    slider.setSize (20, 100);
    // Painting is what builds barPath and textPath, which the look-and-feel keeps afterwards for
    // these checks.
    render (slider);

    const auto& laf = slider.getSliderLookAndFeel();
    // track 20 x 77: bar 16 wide, 0.5 x (77 - 20) + 16 long, its bottom 2 above the track's end
    EXPECT_EQ (laf.barPath.getBounds(), Rectangle<float> (2.0f, 75.0f - 44.5f, 16.0f, 44.5f));
    const auto text = laf.textPath.getBounds();
    EXPECT_GT (text.getHeight(), text.getWidth()) << "turned a quarter";
}

// With command held, each of the three inputs turns a value of 30 into exactly 50, wherever the
// mouse is; an unsnapped drag to x 190 would land elsewhere.
TEST_F (SnapTest, CommandHeldDragWheelAndClickGiveTheDoubleClickValue)
{
    drag (commandLeft, 20.0f, 190.0f);
    EXPECT_EQ (slider.getValue(), 50.0);
    slider.mouseUp (mouseEvent (slider, { 190.0f, 10.0f }, commandLeft));

    slider.setValue (30.0);
    slider.mouseWheelMove (mouseEvent (slider, { 100.0f, 10.0f }, command),
                           MouseWheelDetails { 0.0f, 0.5f, false, false, false });
    EXPECT_EQ (slider.getValue(), 50.0);
    // Leaving the slider clears the snap state the command wheel event may have left, before the
    // click is tried.
    slider.mouseExit (mouseEvent (slider, { 300.0f, 10.0f }));

    slider.setValue (30.0);
    slider.mouseDown (mouseEvent (slider, { 150.0f, 10.0f }, commandLeft));
    EXPECT_EQ (slider.getValue(), 50.0) << "a click alone";
}

// Snap follows the keys as they are now. Releasing the button or leaving the slider ends it, and
// modifierKeysChanged switches it mid-drag, so the next drag event already uses the new state.
TEST_F (SnapTest, ReleaseOrExitEndsItAndTheKeySwitchesAtOnce)
{
    drag (commandLeft, 20.0f, 190.0f);
    slider.mouseUp (mouseEvent (slider, { 190.0f, 10.0f }, left));
    EXPECT_FALSE (slider.isSnapActive());

    slider.setValue (30.0);
    drag (left, 100.0f, 130.0f);
    EXPECT_NE (slider.getValue(), 50.0) << "an ordinary drag moves the value";
    // The plain drag from 100 to 130 must move the value off 30 without landing on 50.
    EXPECT_NE (slider.getValue(), 30.0);

    slider.modifierKeysChanged (command);
    slider.mouseDrag (mouseEvent (slider, { 160.0f, 10.0f }, left));
    EXPECT_EQ (slider.getValue(), 50.0) << "pressed during the drag";

    slider.modifierKeysChanged ({});
    slider.mouseDrag (mouseEvent (slider, { 170.0f, 10.0f }, left));
    EXPECT_NE (slider.getValue(), 50.0) << "released during the drag";
    slider.mouseUp (mouseEvent (slider, { 170.0f, 10.0f }, left));

    // Entering with command held turns snap on before any button is pressed.
    slider.mouseEnter (mouseEvent (slider, { 10.0f, 10.0f }, command));
    EXPECT_TRUE (slider.isSnapActive());
    slider.mouseExit (mouseEvent (slider, { 300.0f, 10.0f }, command));
    EXPECT_FALSE (slider.isSnapActive());
}

// A double-click leaves 30 although a double-click return value of 50 is set. Once the parent is
// disabled, even a command drag changes nothing.
TEST_F (SnapTest, DoubleClickChangesNothingAndDisabledDragsAreIgnored)
{
    slider.mouseDoubleClick (mouseEvent (slider, { 100.0f, 10.0f }, left, 2));
    EXPECT_EQ (slider.getValue(), 30.0);

    Component parent;
    parent.addAndMakeVisible (slider);
    parent.setEnabled (false);
    slider.mouseDrag (mouseEvent (slider, { 190.0f, 10.0f }, commandLeft));
    EXPECT_EQ (slider.getValue(), 30.0);
}
