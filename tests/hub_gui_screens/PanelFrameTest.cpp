// The settings panel frame: how a mouse-down closes it in both arrangements, its layout at the
// design size and another, and its two looks.

#include "QvGuiTestHarness.h"
#include "QvScreenTestSupport.h"

#include "gui_toolkit/SettingsSideButton.h"
#include "hub/gui/screens/QVTL_IntroScr.h"
#include "hub/gui/screens/QVTL_MetroScr.h"
#include "hub/gui/screens/QVTL_MsgScr.h"
#include "hub/gui/screens/QVTL_ServiceScr.h"

#include <memory>

namespace
{
using namespace screentest;
using namespace qvtest::gui;

/** A screen whose panel closes through a settings tab, as the metering screens' panels do. */
struct ToggleScreen
    : Drak_ScreenInterface
    , juce::Component
{
    // The panel closes through the tab, and the tab starts on without notification, so tabClicks
    // begins at 0 and a close must switch the tab off and run onClick exactly once.
    explicit ToggleScreen (Drak_ParamsManager& params)
        : panel (*this, &params, QVTL_SettingsPanelFrame::Look::cardFilled, "Toggle Settings", "Row")
    {
        panel.useToggleArrangement (tab);
        tab.onClick = [this] { ++tabClicks; };
        tab.setToggleState (true, juce::dontSendNotification);
        addAndMakeVisible (tab);
        addAndMakeVisible (panel);
        setBounds (0, 0, 800, 480);
        // The panel covers the whole screen, so a mouse-down at any of the tested points lands on
        // the panel.
        panel.setBounds (getLocalBounds());
    }

    // The snapshot does nothing; only the panel's closing behaviour is exercised through this
    // screen.
    void createSnapshot (juce::Image&, const juce::Rectangle<int>&) override {}

    SettingsSideButton tab;
    QVTL_TestSwitchPanel panel;
    int tabClicks = 0;
};

using PanelFrame = HubFixture;

TEST_F (PanelFrame, AMouseDownOutsideTheCardClosesThePanelInBothArrangements)
{
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        bool overDockStrip, closes;
    };
    // At 800 by 480 the card spans x 170 to 629 and y 10 to 469 (170 + 460 = 630, 10 + 460 = 470),
    // so 629, 469 is still inside while 630 or 470 closes. With the pointer over the dock strip,
    // no point closes the panel, even one outside the card.
    const Case cases[] = {
        { "inside the card", { 400, 240 }, false, false },
        { "on the card's top-left corner", { 170, 10 }, false, false },
        { "on the last pixel inside", { 629, 469 }, false, false },
        { "on the card's right edge", { 630, 240 }, false, true },
        { "on the card's bottom edge", { 400, 470 }, false, true },
        { "left of the card", { 50, 240 }, false, true },
        { "beside the back button", { 115, 30 }, false, true },
        { "outside, in the dock strip", { 50, 470 }, true, false },
        { "inside, in the dock strip", { 400, 470 }, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Fresh screens are built for each case, so a close in one case cannot leave state behind
        // for the next.
        QVTL_IntroScr gear (hub, 0);
        gear.setBounds (0, 0, 800, 480);
        gear.settingsButton.triggerClick();
        qvtest::pumpPending();
        ASSERT_TRUE (gear.panel.isVisible());
        gear.mMouseOverDockStrip = c.overDockStrip;

        // In the gear arrangement a close hides the panel and also drops its always-on-top flag.
        gear.panel.mouseDown (mouseEvent (gear.panel, c.at));
        EXPECT_EQ (gear.panel.isVisible(), ! c.closes);
        EXPECT_EQ (gear.panel.isAlwaysOnTop(), ! c.closes);

        ToggleScreen toggle (params);
        toggle.mMouseOverDockStrip = c.overDockStrip;
        // In the toggle arrangement a close only switches the tab off; the panel stays visible
        // because moving it is left to the tab's handler, which here only counts.
        toggle.panel.mouseDown (mouseEvent (toggle.panel, c.at));
        EXPECT_EQ (toggle.tab.getToggleState(), ! c.closes);
        EXPECT_EQ (toggle.tabClicks, c.closes ? 1 : 0) << "switching the tab off runs its handler";
        EXPECT_TRUE (toggle.panel.isVisible()) << "the tab's handler moves the panel, not the frame";
    }
}

TEST_F (PanelFrame, TheGearScreensLayOutTheirPanelAlikeAtAnySize)
{
    // Two of the screens are held through their caption base and the metronome by value, and all
    // three are expected to share one panel layout.
    std::unique_ptr<QVTL_CaptionScr> intro = std::make_unique<QVTL_IntroScr> (hub, 1);
    std::unique_ptr<QVTL_CaptionScr> message = std::make_unique<QVTL_MsgScr> (params);
    QVTL_MetroScr metro (hub, 0);

    struct Panel
    {
        const char* what;
        juce::Component& screen;
        QVTL_TestSwitchPanel& panel;
        float labelColumn;
    };
    // The label column is the only value that differs between screens: 190 for intro, 180 for
    // message and metronome.
    const Panel panels[] = { { "intro", *intro, intro->panel, 190.0f },
                             { "message", *message, message->panel, 180.0f },
                             { "metronome", metro, metro.panel, 180.0f } };

    // At 1000 by 600 the same rules give a card of 170, 10, 660, 580 and a test switch at x 720,
    // so the frame keeps fixed insets from the edges rather than scaling.
    for (const auto size : { juce::Point<int> (800, 480), juce::Point<int> (1000, 600) })
    {
        const auto w = size.x, h = size.y;

        for (const auto& p : panels)
        {
            SCOPED_TRACE (juce::String (p.what) + " at " + size.toString());
            p.screen.setSize (w, h);

            EXPECT_EQ (p.panel.getBounds(), juce::Rectangle<int> (0, 0, w, h));
            EXPECT_EQ (p.panel.backButton.getBounds(), juce::Rectangle<int> (120, 10, 40, 40));
            EXPECT_EQ (p.panel.card, juce::Rectangle<float> (170, 10, (float) w - 340, (float) h - 20));
            EXPECT_EQ (p.panel.titleBar, juce::Rectangle<float> (180, 20, (float) w - 360, 40));
            EXPECT_EQ (p.panel.testSwitch.getBounds(), juce::Rectangle<int> (w - 280, 70, 100, 40));
            EXPECT_EQ (p.panel.labelColumn, p.labelColumn);
            // The back button's centre, at 140, 30, lies left of the card's x of 170, which is why
            // a mouse-down beside it closes the panel.
            EXPECT_FALSE (p.panel.isInsideCard (p.panel.backButton.getBounds().getCentre()));
        }
    }
}

TEST_F (PanelFrame, TheBackButtonClosesAGearPanelAndTheTestSwitchWritesNothing)
{
    QVTL_MsgScr screen (params);
    screen.setBounds (0, 0, 800, 480);
    EveryWrite writes (params);

    screen.settingsButton.triggerClick();
    qvtest::pumpPending();
    ASSERT_TRUE (screen.panel.isVisible());

    // In the 100 px wide switch, x 75 falls in the right half and selects index 1, x 25 the left
    // half and index 0; switching away and back covers both directions.
    for (const auto x : { 75.0f, 25.0f, 75.0f })
    {
        click (screen.panel.testSwitch, { x, 20.0f });
        EXPECT_EQ (screen.panel.testSwitch.getSelectedIndex(), x > 50.0f ? 1 : 0);
    }

    screen.panel.backButton.triggerClick();
    qvtest::pumpPending();
    EXPECT_FALSE (screen.panel.isVisible());
    EXPECT_FALSE (screen.panel.isAlwaysOnTop());
    // EveryWrite records each parameter written while it lives; an empty list means neither the
    // switch clicks nor the back button wrote any parameter.
    EXPECT_TRUE (writes.ids.empty()) << writes.ids.size() << " parameters written";
}

TEST_F (PanelFrame, TheLooksLeaveTheScreenFaintlyVisible)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<QVTL_CaptionScr> screen;
        juce::Colour cornerPixel; // the 1 px border the card look leaves, or the overlay over it
    };
    // The intro case expects the bare colour at the corner, while message and service expect it
    // overlaid with the translucent 0xbf0b0909.
    Case cases[] = {
        { "intro_panel", std::make_unique<QVTL_IntroScr> (hub, 0), juce::Colour (0xff0b0909) },
        { "message_panel",
          std::make_unique<QVTL_MsgScr> (params),
          juce::Colour (0xff0b0909).overlaidWith (juce::Colour (0xbf0b0909)) },
        { "service_panel",
          std::make_unique<QVTL_ServiceScr> (params),
          juce::Colour (0xff0b0909).overlaidWith (juce::Colour (0xbf0b0909)) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& screen = *c.screen;
        screen.setBounds (0, 0, 800, 480);

        const auto closed = render (screen);
        const juce::Rectangle<int> caption (200, 210, 400, 60);
        // Before the panel opens, more than 300 pixels brighter than 0.9 in the caption area show
        // the caption is drawn.
        EXPECT_GT (countPixels (closed, caption, [] (juce::Colour p) { return p.getBrightness() > 0.9f; }),
                   300);

        screen.settingsButton.triggerClick();
        qvtest::pumpPending();
        const auto open = render (screen);
        writeRender (open, c.name);

        EXPECT_TRUE (sameColour (pixelAt (open, 0, 0), c.cornerPixel, 2));
        EXPECT_EQ (countPixels (open, caption, [] (juce::Colour p) { return p.getBrightness() > 0.5f; }), 0);
        // Samples the background 2 px inside the caption area's left edge; once open, no pixel
        // there exceeds 0.5 in brightness, yet over 300 stand at least 0.02 above this background,
        // so the caption is dimmed rather than covered.
        const auto around = pixelAt (open, caption.getX() + 2, caption.getCentreY()).getBrightness();
        EXPECT_GT (countPixels (open,
                                caption,
                                [around] (juce::Colour p) { return p.getBrightness() > around + 0.02f; }),
                   300)
            << "the caption shows through";
        EXPECT_TRUE (sameColour (pixelAt (open, 190, 25), juce::Colour (0xff090909), 1)) << "title bar";
        EXPECT_GT (countColour (open, { 180, 20, 440, 40 }, juce::Colour (0xffe6dac6), 30), 40) << "title";

        // Row-label pixels must appear in the 200 px right of the label column and none in the 10
        // px strip ending 2 px before it.
        const auto labelX = (int) screen.panel.labelColumn;
        EXPECT_GT (countColour (open, { labelX, 70, 200, 40 }, juce::Colour (0xffe6dac6), 30), 40)
            << "row label";
        EXPECT_EQ (countColour (open, { labelX - 12, 70, 10, 40 }, juce::Colour (0xffe6dac6), 60), 0)
            << "nothing left of the label column";
    }
}
} // namespace
