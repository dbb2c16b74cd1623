/*
 * Tests the toolkit's buttons mostly through their paths and rendered pixels. It checks the convex
 * button's fading when disabled, its caption layout and its toggled face, and that the back and
 * eye symbols scale with size. It also checks the eye's struck-through off look, the eye holder's
 * tab shape, shadow and click order, and the gear's hole and pressed shade. The fixture holds a
 * QvLookAndFeel built from the hub editor colour scheme for the whole of each test.
 */
#include "QvGuiTestHarness.h"
#include "gui_toolkit/QVTL_BackButton.h"
#include "gui_toolkit/QVTL_ConvexButton.h"
#include "gui_toolkit/QVTL_EyeButton.h"
#include "gui_toolkit/QVTL_SettingsButton.h"
#include "gui_toolkit/QvLookAndFeel.h"

using namespace juce;
using namespace qvtest::gui;

namespace
{
struct ButtonsTest : ::testing::Test
{
    QvLookAndFeel look { QvLookAndFeel::getHubEditorColourScheme() };
};

} // namespace

TEST_F (ButtonsTest, ConvexButtonIsTranslucentWhileItOrAParentIsDisabled)
{
    Component parent;
    QVTL_ConvexButton button;
    parent.addAndMakeVisible (button);

    // Disabling the button itself gives the same 0.25 alpha as disabling its parent further down.
    button.setEnabled (false);
    EXPECT_NEAR (button.getAlpha(), 0.25f, 0.005f); // alpha is kept in 8 bits
    button.setEnabled (true);
    EXPECT_FLOAT_EQ (button.getAlpha(), 1.0f);

    // The button's own flag stays enabled, so the fading here comes only from the parent's state.
    parent.setEnabled (false);
    EXPECT_NEAR (button.getAlpha(), 0.25f, 0.005f); // alpha is kept in 8 bits
    parent.setEnabled (true);
    EXPECT_FLOAT_EQ (button.getAlpha(), 1.0f);
}

TEST_F (ButtonsTest, ConvexCaptionFollowsTheNameOnlyOnceLaidOut)
{
    QVTL_ConvexButton button;
    button.setName ("RESET");
    // With no size there is nothing to lay the caption out in, so the path stays empty.
    EXPECT_TRUE (button.getTextPath().isEmpty()) << "no size, no layout";

    button.setSize (120, 40);
    const auto reset = button.getTextPath().getBounds();
    EXPECT_FALSE (reset.isEmpty());

    button.setName ("STOP TIMER");
    const auto stop = button.getTextPath().getBounds();
    // A longer name at the same size gives a wider caption path straight away.
    EXPECT_GT (stop.getWidth(), reset.getWidth()) << "a name change with a size shows at once";

    // At zero size a name change does not rebuild the path. The old caption stays until a real
    // size is set again.
    button.setSize (0, 0);
    const auto atZero = button.getTextPath().getBounds();
    button.setName ("GO");
    EXPECT_EQ (button.getTextPath().getBounds(), atZero) << "kept until laid out";
    button.setSize (120, 40);
    // "GO" is shorter than "RESET", so its caption is narrower once laid out at the same 120 x 40.
    EXPECT_LT (button.getTextPath().getBounds().getWidth(), reset.getWidth());
}

TEST_F (ButtonsTest, ConvexFaceLightensOnlyWhenToggledOn)
{
    QVTL_ConvexButton button;
    button.setName ("ON");
    button.setSize (80, 30);
    // Samples the face at (8, 15), left of the caption on an 80 x 30 button.
    const auto faceAt = [&button] { return render (button).getPixelAt (8, 15); };

    const auto plain = faceAt();
    button.setToggleState (true, dontSendNotification);
    EXPECT_EQ (faceAt(), plain) << "toggle state on a button that is not toggleable";

    button.setClickingTogglesState (true);
    // Once clicking toggles the state, the stored toggle state lightens the face by more than 0.1
    // brightness.
    EXPECT_GT (faceAt().getBrightness(), plain.getBrightness() + 0.1f);
}

TEST_F (ButtonsTest, BackAndEyeSymbolsScaleWithTheHeight)
{
    QVTL_BackButton back;
    back.setSize (40, 40);
    const auto arrow40 = back.getArrowPath().getBounds();
    back.setSize (20, 20);
    const auto arrow20 = back.getArrowPath().getBounds();
    EXPECT_NEAR (arrow40.getWidth(), 2.0f * arrow20.getWidth(), 0.01f);
    EXPECT_NEAR (arrow40.getHeight(), 2.0f * arrow20.getHeight(), 0.01f);
    // At 20 px the scale is 0.5, and the 40 px arrow is twice as large in both directions.
    EXPECT_FLOAT_EQ (back.scale, 0.5f);
    EXPECT_FALSE (back.isOpaque());

    QVTL_EyeButton eye;
    EXPECT_FALSE (eye.isOpaque()) << "it paints only its symbol";
    eye.setSize (40, 40);
    const auto eye40 = inkBounds (render (eye));
    eye.setSize (20, 20);
    const auto eye20 = inkBounds (render (eye));
    // The tolerance of 2 px allows for antialiased edges in the measured ink bounds.
    EXPECT_NEAR (eye40.getWidth(), 2 * eye20.getWidth(), 2);
    EXPECT_NEAR (eye40.getHeight(), 2 * eye20.getHeight(), 2);
    EXPECT_NEAR (eye40.getWidth(), 2 * 12.855 + 1.5, 2) << "lids meet 12.855 from the centre";
}

TEST_F (ButtonsTest, AToggleableEyeToggledOffIsStruckThroughAndFaded)
{
    QVTL_EyeButton eye;
    eye.setSize (64, 64);
    const auto plain = render (eye);

    eye.setToggleable (true);
    eye.setToggleState (true, dontSendNotification);
    EXPECT_FALSE (eye.showsOffLook());
    EXPECT_EQ (countDifferences (render (eye), plain), 0) << "on draws the open eye";

    eye.setToggleState (false, dontSendNotification);
    EXPECT_TRUE (eye.showsOffLook());
    const auto off = render (eye);
    writeRender (off, "eye_off");

    // the stroke crosses the eye's lower-left and upper-right corners, where the open eye is empty
    const auto centre = eye.getLocalBounds().getCentre();
    // Scales offsets given for a 40 px eye up to this 64 px button.
    const auto s = 64.0f / 40.0f;
    // These offsets lie on the stroke's diagonal: transparent on the plain eye and drawn in the
    // stroke colour, within 8, when off.
    for (const auto corner : { Point<float> (-10.0f, 7.5f), Point<float> (10.0f, -7.5f) })
    {
        const auto at = centre + (corner * s).roundToInt();
        EXPECT_EQ (pixelAt (plain, at.x, at.y).getAlpha(), 0);
        EXPECT_TRUE (sameColour (pixelAt (off, at.x, at.y), Colour (0xffe6dac6), 8));
    }

    // the lids are drawn fainter
    const auto lidTop = centre.translated (0, -roundToInt (6.7f * s));
    EXPECT_GT (pixelAt (plain, lidTop.x, lidTop.y).getAlpha(), 200);
    EXPECT_LT (pixelAt (off, lidTop.x, lidTop.y).getAlpha(), 140);
}

TEST_F (ButtonsTest, EyeHolderTabIsSquareWithoutMarginAndClicksToggleTheEyeFirst)
{
    QVTL_RtaEyeButton2 holder;
    holder.setSize (60, 40); // margin 5: rounded right corners
    // A point 0.5 px in from the right edge and 2.6 px down lies outside the rounded corner.
    EXPECT_FALSE (holder.getTabPath().contains (59.5f, 2.6f));
    EXPECT_EQ (holder.getShadowRadius(), 6);
    // The 30 px eye sits 5 px from the top, bottom and right: 60 - 5 - 30 = 25.
    EXPECT_EQ (holder.getEye().getBounds(), Rectangle<int> (25, 5, 30, 30));

    holder.setSize (60, 2); // margin 0
    // With no margin the corner is square, so a point 0.5 px in from the corner lies inside the
    // tab.
    EXPECT_TRUE (holder.getTabPath().contains (59.5f, 0.5f));
    EXPECT_EQ (holder.getShadowRadius(), 1);

    holder.setSize (60, 40);
    holder.setVisible (true);
    std::vector<bool> eyeStateSeen;
    // Records the eye's toggle state at the moment the holder's onClick runs.
    holder.onClick = [&holder, &eyeStateSeen] { eyeStateSeen.push_back (holder.getEye().getToggleState()); };
    click (holder.getEye(), { 10.0f, 10.0f });
    click (holder.getEye(), { 10.0f, 10.0f });
    // The first click sees the eye already on and the second sees it off, so the eye toggles
    // before onClick runs.
    EXPECT_EQ (eyeStateSeen, (std::vector<bool> { true, false }));
}

TEST_F (ButtonsTest, GearHasAHoleAndAShadeWhenPressed)
{
    QVTL_SettingsButton gear;
    gear.setSize (40, 40);
    gear.setVisible (true);

    const auto idle = render (gear);
    // The centre pixel must be the face colour within 3, seen through the gear's hole.
    EXPECT_TRUE (sameColour (pixelAt (idle, 20, 20), Colour (0xaa333333), 3)) << "the hole shows the face";
    EXPECT_GT (countColour (idle, idle.getBounds(), Colour (0xffe6dac6), 1), 200);

    gear.setState (Button::buttonDown);
    const auto down = render (gear);
    // Pressing darkens the same centre pixel.
    EXPECT_LT (pixelAt (down, 20, 20).getBrightness(), pixelAt (idle, 20, 20).getBrightness());
}
