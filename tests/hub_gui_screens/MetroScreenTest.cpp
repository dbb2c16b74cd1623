// The metronome screen: the eye that toggles the editor's meter controls, the clock source
// buttons, its layout and a render.

#include "QvGuiTestHarness.h"
#include "QvScreenTestSupport.h"

#include "hub/gui/screens/QVTL_MetroScr.h"

namespace
{
using namespace screentest;
using namespace qvtest::gui;

struct MetroScreen : HubFixture
{
    // Reads the settings button's visibility as the answer and expects the internal and external
    // buttons to match it, so each call both checks that the three controls move together and
    // reports whether they are shown.
    bool controlsShown (const QVTL_MetroScr& s) const
    {
        const auto shown = s.settingsButton.isVisible();
        EXPECT_EQ (s.internalButton.isVisible(), shown);
        EXPECT_EQ (s.externalButton.isVisible(), shown);
        return shown;
    }
};

// The parameter is switched off before the screen is built, so the screen must start with its
// controls hidden, while the eye stays visible in its off look as the only way back.
TEST_F (MetroScreen, HiddenControlsLeaveTheEyeToBringThemBack)
{
    set (ParamId::showMeterControls, false);
    QVTL_MetroScr screen (hub, 1);
    screen.setBounds (0, 0, 800, 480);

    // The constructor's second argument becomes mScreenIndex; the type is expected to be 2
    // whatever index is passed.
    EXPECT_EQ (screen.mScreenType, 2);
    EXPECT_EQ (screen.mScreenIndex, 1);
    EXPECT_TRUE (screen.eyeButton.isVisible());
    EXPECT_TRUE (screen.eyeButton.showsOffLook());
    EXPECT_FALSE (controlsShown (screen));

    // the eye flips 445 both ways; the controls and the eye's look follow
    for (const auto expected : { true, false, true })
    {
        screen.eyeButton.triggerClick();
        // The parameter and the visibility are checked only after pending messages run, so the
        // checks hold whether the click acts at once or through a posted update.
        qvtest::pumpPending();
        EXPECT_EQ ((bool) get (ParamId::showMeterControls), expected);
        EXPECT_EQ (controlsShown (screen), expected);
        EXPECT_EQ (screen.eyeButton.showsOffLook(), ! expected);
        EXPECT_TRUE (screen.eyeButton.isVisible());
    }

    // a change from elsewhere reaches the screen; 448 alone changes nothing
    set (ParamId::showMeterControls, false);
    EXPECT_FALSE (controlsShown (screen));
    // Either value of alwaysShowWidget leaves the controls hidden, so their visibility follows
    // showMeterControls alone.
    for (const auto always : { true, false })
    {
        set (ParamId::alwaysShowWidget, always);
        EXPECT_FALSE (controlsShown (screen));
    }
}

TEST_F (MetroScreen, InternalStaysSelectedAndExternalExplainsWhyItIsOff)
{
    QVTL_MetroScr screen (hub, 0);
    screen.setBounds (0, 0, 800, 480);
    // No parameter is set in this test, so this checks the default value of showMeterControls.
    EXPECT_TRUE (controlsShown (screen)) << "445 is on by default";

    EXPECT_EQ (screen.internalButton.getName(), "INTERNAL");
    EXPECT_EQ (screen.internalButton.getTitle(), "Internal button");
    // Clicking twice and finding the button on both times shows that a second click does not clear
    // the internal selection.
    for (int i = 0; i < 2; ++i)
    {
        screen.internalButton.triggerClick();
        qvtest::pumpPending();
        EXPECT_TRUE (screen.internalButton.getToggleState());
    }

    EXPECT_EQ (screen.externalButton.getName(), "EXTERNAL");
    EXPECT_FALSE (screen.externalButton.isEnabled());
    EXPECT_FALSE (screen.externalButton.getToggleState());
    EXPECT_TRUE (screen.externalButton.getTooltip().startsWith ("Because relationship between channels"));
    EXPECT_TRUE (screen.externalButton.getTooltip().endsWith ("hardware Clock in DSP domain."));

    // At 800 by 480 the 64 px eye and settings buttons sit 17 px from the left and right edges
    // (800 - 17 - 64 = 719), and the internal and external buttons are stacked at the right with
    // their right edge 17 px in (686 + 97 = 783) and 4 px between them (17 + 64 = 81, next at 85).
    EXPECT_EQ (screen.eyeButton.getBounds(), juce::Rectangle<int> (17, 400, 64, 64));
    EXPECT_EQ (screen.settingsButton.getBounds(), juce::Rectangle<int> (719, 400, 64, 64));
    EXPECT_EQ (screen.internalButton.getBounds(), juce::Rectangle<int> (686, 17, 97, 64));
    EXPECT_EQ (screen.externalButton.getBounds(), juce::Rectangle<int> (686, 85, 97, 64));
    // The drag is refused whatever it carries, since this screen has no meter slot to bind.
    EXPECT_FALSE (screen.isInterestedInDragSource ({ juce::var ("x"), nullptr, {} })) << "no meter slot";
}

TEST_F (MetroScreen, Render)
{
    QVTL_MetroScr screen (hub, 0);
    screen.setBounds (0, 0, 800, 480);

    const auto closed = render (screen);
    writeRender (closed, "metro_screen");
    // Counts near-white pixels in a central strip as the caption text.
    EXPECT_GT (countColour (closed, { 300, 220, 200, 40 }, juce::Colours::white, 40), 100) << "caption";

    screen.eyeButton.triggerClick();
    qvtest::pumpPending();
    const auto hidden = render (screen);
    writeRender (hidden, "metro_screen_controls_hidden");
    // More than 500 pixels change across the whole image, yet the strip from x 100 to 600 is
    // identical, so hiding touches only the buttons near the edges.
    EXPECT_GT (countDifferences (closed, hidden, 8), 500) << "the controls and the eye's look";
    EXPECT_EQ (countDifferences (closed.getClippedImage ({ 100, 0, 500, 480 }),
                                 hidden.getClippedImage ({ 100, 0, 500, 480 }),
                                 8),
               0)
        << "the caption stays";

    // The second eye click brings the controls back before the settings panel opens, so the panel
    // render is taken over the screen with its controls shown.
    screen.eyeButton.triggerClick();
    screen.settingsButton.triggerClick();
    qvtest::pumpPending();
    const auto open = render (screen);
    writeRender (open, "metro_panel");
    EXPECT_GT (countColour (open, { 180, 70, 200, 40 }, juce::Colour (0xffe6dac6), 30), 40) << "row label";
    // The bottom-left pixel of the open panel must equal the closed screen's pixel overlaid with
    // the translucent 0xdd323030, within 6, so the card's fill reaches the panel's far corner.
    EXPECT_TRUE (sameColour (pixelAt (open, 0, 479),
                             pixelAt (closed, 0, 479).overlaidWith (juce::Colour (0xdd323030)),
                             6))
        << "the card gradient fills the whole panel";
}
} // namespace
