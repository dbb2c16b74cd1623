// The close button: its geometry from the height and its fill in each state.

#include "QvGuiTestHarness.h"

#include "hub/gui/editor/CloseButton.h"

namespace
{
using namespace qvtest::gui;

// Worked example at height 30: the box spans 3.6 to 26.4 on both axes, an inset of 3.6 (0.12 × 30)
// on each side, so it is 22.8 wide.
TEST (CloseButton, BoxAndCrossFollowTheHeight)
{
    CloseButton button;
    EXPECT_EQ (button.getName(), "CloseButton");
    button.setSize (30, 30);

    const auto box = button.getBoxPath().getBounds();
    EXPECT_NEAR (box.getX(), 3.6f, 1.0e-4f);
    EXPECT_NEAR (box.getY(), 3.6f, 1.0e-4f);
    EXPECT_NEAR (box.getRight(), 26.4f, 1.0e-4f);
    EXPECT_NEAR (box.getBottom(), 26.4f, 1.0e-4f);

    // turned back upright, the cross is a plus sign with arms 11.4 across and bars 2.28 thick
    auto plus = button.getCrossPath();
    // Rotating by -π/4 about the centre (15, 15) turns the diagonal cross into an upright plus.
    // Its bounds can then be measured as a plain width and height.
    plus.applyTransform (
        juce::AffineTransform::rotation (-juce::MathConstants<float>::pi / 4.0f, 15.0f, 15.0f));
    const auto arms = plus.getBounds();
    EXPECT_NEAR (arms.getWidth(), 11.4f, 1.0e-3f);
    EXPECT_NEAR (arms.getHeight(), 11.4f, 1.0e-3f);
    EXPECT_NEAR (arms.getCentreX(), 15.0f, 1.0e-3f);
    // The horizontal bar is 2.28 thick, so it reaches 1.14 below the centre. A point 1.13 below is
    // just inside it.
    EXPECT_TRUE (plus.contains (15.0f, 15.0f + 1.13f));
    EXPECT_FALSE (plus.contains (15.0f - 3.0f, 15.0f + 1.15f)) << "beside the centre the bar is 2.28 thick";
    // Beside the centre the bar's edge lies between 1.1 (inside) and 1.15 (outside), which pins
    // its thickness near 2.28.
    EXPECT_TRUE (plus.contains (15.0f - 3.0f, 15.0f + 1.1f));
}

TEST (CloseButton, FillsItsBoxByState)
{
    CloseButton button;
    button.setSize (30, 30);
    button.setVisible (true);

    struct Case
    {
        const char* name;
        juce::Button::ButtonState state;
        juce::uint32 fill;
    };
    // Each state has its own fill colour with its own alpha. A tolerance of 2 therefore tells the
    // three states apart.
    const Case cases[] = { { "close_button_idle", juce::Button::buttonNormal, 0xffffeeee },
                           { "close_button_over", juce::Button::buttonOver, 0xccbbaaaa },
                           { "close_button_down", juce::Button::buttonDown, 0x99776666 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        button.setState (c.state);
        const auto image = render (button);
        writeRender (image, c.name);

        // (6, 15) lies inside the box, which starts at 3.6, and far enough left of centre to miss
        // the cross's arms.
        EXPECT_TRUE (sameColour (pixelAt (image, 6, 15), juce::Colour (c.fill), 2))
            << "inside the box, off the cross";
        EXPECT_TRUE (sameColour (pixelAt (image, 15, 15), juce::Colours::black, 2)) << "the cross's centre";
        EXPECT_EQ (pixelAt (image, 1, 1).getAlpha(), 0) << "outside the box";
        // The box edge sits at 3.6, so the pixel at x 3 is covered by its dark outline stroke.
        EXPECT_GT (pixelAt (image, 3, 15).getAlpha(), 200) << "the outline";
        EXPECT_LT (pixelAt (image, 3, 15).getBrightness(), 0.5f);
    }
}
} // namespace
