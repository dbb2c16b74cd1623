// The neumorphic shadow layer (placement, deferred redraw, visibility, re-parenting) and the clip
// diode's look and states.

#include "Drak_ClippDiode.h"
#include "QvGuiTestHarness.h"

#include <gtest/gtest.h>

namespace
{
using qvtest::gui::pixelAt;
using qvtest::gui::sameColour;

// The unrelated child is added before the diode so that it holds index 0, which makes the check
// that the layer is inserted directly below the diode meaningful.
class NeuMorphLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.setBounds (0, 0, 200, 100);
        parent.addAndMakeVisible (other);
        parent.addAndMakeVisible (diode);
        diode.setBounds (40, 20, 10, 30);
    }

    // Members are destroyed in reverse order, so the diode and the other child go before the
    // parent that holds them.
    juce::Component parent, other;
    Drak_ClippDiode diode;
};

TEST_F (NeuMorphLayer, SitsDirectlyBehindItsOwnerGrownByItsMargin)
{
    auto& layer = diode.getShadowLayer();
    EXPECT_EQ (layer.getParentComponent(), &parent);
    EXPECT_EQ (layer.getName(), "NeuItself");
    bool clicks = true, childClicks = true;
    // Both flags start as true, so reading false proves the layer wrote them.
    layer.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    // An index one below the diode's means the layer is painted just before it, that is, directly
    // behind it.
    EXPECT_EQ (parent.getIndexOfChildComponent (&layer) + 1, parent.getIndexOfChildComponent (&diode));
    EXPECT_EQ (layer.getMargin(), 5);
    // The diode at (40, 20, 10, 30) grown by 5 on each side gives a layer at (35, 15, 20, 40).
    EXPECT_EQ (layer.getBounds(), diode.getBounds().expanded (5));
    EXPECT_EQ (layer.getRenderCount(), 1); // the first placement draws at once
}

TEST_F (NeuMorphLayer, TwoMovesWithinTheDelayRedrawOnceAfterTheSecond)
{
    auto& layer = diode.getShadowLayer();
    const int before = layer.getRenderCount();

    // A move starts the layer's timer instead of redrawing at once.
    diode.setTopLeftPosition (60, 20);
    EXPECT_TRUE (layer.isTimerRunning());
    // A second change within the delay keeps the timer running and still does not redraw, but the
    // layer's bounds follow the diode at once.
    diode.setBounds (70, 20, 12, 30);
    EXPECT_TRUE (layer.isTimerRunning());
    EXPECT_EQ (layer.getRenderCount(), before); // the old picture, stretched, meanwhile
    EXPECT_EQ (layer.getBounds(), juce::Rectangle<int> (70, 20, 12, 30).expanded (5));

    // Calling the callback directly makes the delayed redraw happen without a running message
    // loop.
    layer.timerCallback(); // the 100 ms tick
    EXPECT_EQ (layer.getRenderCount(), before + 1);
    EXPECT_FALSE (layer.isTimerRunning());
    // The redrawn image matches the layer's new size, 22 × 40, instead of the old picture
    // stretched to fit.
    EXPECT_EQ (layer.getShadowImage().getBounds(), layer.getLocalBounds());
}

TEST_F (NeuMorphLayer, ShowsOnlyWhileItsOwnerShowsAndItsStateAsks)
{
    auto& layer = diode.getShadowLayer();
    // State 1 asks for the shadow to be shown and state 0 hides it. The owner's visibility is also
    // required.
    diode.setNeuState (1);
    EXPECT_TRUE (layer.isVisible());

    diode.setVisible (false);
    EXPECT_FALSE (layer.isVisible());
    diode.setVisible (true);
    EXPECT_TRUE (layer.isVisible()); // the stored state comes back

    diode.setNeuState (0);
    EXPECT_FALSE (layer.isVisible());
}

TEST_F (NeuMorphLayer, ANewParentTakesTheLayerBehindTheOwner)
{
    juce::Component newParent, sibling;
    newParent.addAndMakeVisible (sibling);
    // Adding the diode to another parent takes it out of the first one. The layer follows and is
    // not left behind.
    newParent.addAndMakeVisible (diode);

    auto& layer = diode.getShadowLayer();
    EXPECT_EQ (layer.getParentComponent(), &newParent);
    EXPECT_EQ (parent.getIndexOfChildComponent (&layer), -1);
    EXPECT_EQ (newParent.getIndexOfChildComponent (&layer) + 1, newParent.getIndexOfChildComponent (&diode));
    // The sibling keeps index 0, so the layer is inserted between the sibling and the diode rather
    // than at the bottom.
    EXPECT_EQ (newParent.getIndexOfChildComponent (&sibling), 0);
}

TEST (ClipDiode, DarkAtBrightnessPointTwoLitAtFullWithItsGlow)
{
    juce::Component parent;
    parent.setBounds (0, 0, 40, 60);
    Drak_ClippDiode diode;
    parent.addAndMakeVisible (diode);
    // The diode is 10 × 30, so x 5 is its middle column and y 0, 15 and 29 are its top, middle and
    // bottom rows.
    diode.setBounds (10, 10, 10, 30);

    EXPECT_FALSE (diode.isLit());
    EXPECT_FLOAT_EQ (diode.getBrightness(), 0.2f);
    EXPECT_FALSE (diode.getShadowLayer().isVisible());
    EXPECT_FALSE (diode.isOpaque());

    // ends of the dark cylinder at alpha 0x1a, its middle band at 0x33
    auto dark = qvtest::gui::render (diode);
    // Colours are compared within a tolerance of 2 per channel.
    EXPECT_TRUE (sameColour (pixelAt (dark, 5, 0), juce::Colour (0x1a820000), 2));
    EXPECT_TRUE (sameColour (pixelAt (dark, 5, 15), juce::Colour (0x33d60000), 2));

    diode.lightUp();
    EXPECT_TRUE (diode.isLit());
    EXPECT_FLOAT_EQ (diode.getBrightness(), 1.0f);
    EXPECT_TRUE (diode.getShadowLayer().isVisible());
    auto lit = qvtest::gui::render (diode);
    // Once lit, the column is the same full-alpha colour from top to bottom, with no dark ends.
    for (const int y : { 0, 15, 29 })
        EXPECT_TRUE (sameColour (pixelAt (lit, 5, y), juce::Colour (0xffd60000)));

    // the glow: red around the diode, none inside the shape's cut-out
    auto glow = qvtest::gui::render (diode.getShadowLayer());
    // The layer's own frame includes the 5-pixel margin, so the diode occupies x 5 to 15. x 2 lies
    // outside it, where the glow is, and x 10 lies in its middle, where the cut-out leaves
    // nothing.
    EXPECT_GT (pixelAt (glow, 2, 20).getAlpha(), 0);
    EXPECT_EQ (pixelAt (glow, 10, 20).getAlpha(), 0);
    // Writes the whole parent, diode and glow together, as an image for a person to look at.
    qvtest::gui::writeRender (qvtest::gui::render (parent), "clip_diode_lit");

    diode.resetClip();
    EXPECT_FALSE (diode.isLit());
    EXPECT_FLOAT_EQ (diode.getBrightness(), 0.2f);
    EXPECT_FALSE (diode.getShadowLayer().isVisible());
}
} // namespace
