// The intro, message and service screens: their texts, their gear and what opening the panel
// brings to the front.

#include "QvGuiTestHarness.h"
#include "QvScreenTestSupport.h"

#include "hub/gui/screens/QVTL_IntroScr.h"
#include "hub/gui/screens/QVTL_MsgScr.h"
#include "hub/gui/screens/QVTL_ServiceScr.h"

#include <functional>
#include <memory>

namespace
{
using namespace screentest;
using namespace qvtest::gui;
using Look = QVTL_SettingsPanelFrame::Look;

using CaptionScreens = HubFixture;

// Each caption screen has its own type number, caption, panel title, row and panel look; clicking
// its settings button shows the panel and brings the screen in front.
TEST_F (CaptionScreens, EachShowsItsNameAndOpensItsPanelInFront)
{
    struct Case
    {
        // A factory per case, because the intro screen takes the hub and a number while the
        // message and service screens take only the parameters.
        std::function<std::unique_ptr<QVTL_CaptionScr>()> make;
        int type;
        const char *caption, *title, *rowLabel;
        Look look;
    };
    const Case cases[] = {
        { [this] { return std::make_unique<QVTL_IntroScr> (hub, 1); },
          0,
          "INTRO SCREEN",
          "Intro Settings",
          "Intro test switch",
          Look::cardInOutline },
        { [this] { return std::make_unique<QVTL_MsgScr> (params); },
          16,
          "MESSAGE SCREEN",
          "Message Settings",
          "Message test switch",
          Look::overlay },
        { [this] { return std::make_unique<QVTL_ServiceScr> (params); },
          17,
          "SERVICE SCREEN",
          "Service Settings",
          "Service test switch",
          Look::overlay },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.caption);
        juce::Component view;
        juce::Component sibling;
        view.setSize (800, 480);

        auto screen = c.make();
        // A new screen starts with no preview image, no hover over the dock strip and no view
        // animation running.
        EXPECT_EQ (screen->mScreenType, c.type);
        EXPECT_FALSE (screen->mPreviewImage.isValid());
        EXPECT_FALSE (screen->mMouseOverDockStrip);
        EXPECT_FALSE (screen->mViewAnimating);
        // Casting through juce::Component must reach the Drak_ScreenInterface part at the same
        // address as the screen itself.
        EXPECT_EQ (dynamic_cast<Drak_ScreenInterface*> (static_cast<juce::Component*> (screen.get())),
                   screen.get());

        EXPECT_EQ (screen->getCaption(), c.caption);
        EXPECT_EQ (screen->panel.title, c.title);
        ASSERT_EQ (screen->panel.rows.size(), 1u);
        EXPECT_EQ (screen->panel.rows[0].text, c.rowLabel);
        EXPECT_EQ (screen->panel.look, c.look);
        EXPECT_EQ (screen->panel.testSwitch.getNumPositions(), 2);

        view.addAndMakeVisible (*screen);
        // The sibling is always on top and added after the screen, so the screen starts at index
        // 0, behind it.
        sibling.setAlwaysOnTop (true);
        view.addAndMakeVisible (sibling);
        ASSERT_EQ (view.getIndexOfChildComponent (screen.get()), 0);
        screen->setBounds (0, 0, 800, 480);
        // On an 800 by 480 screen the 64 px settings button sits 17 px from the right edge and 16
        // px from the bottom.
        EXPECT_EQ (screen->settingsButton.getBounds(), juce::Rectangle<int> (719, 400, 64, 64));
        EXPECT_FALSE (screen->panel.isVisible());

        screen->settingsButton.triggerClick();
        // Lets any posted messages run before the panel's visibility is checked.
        qvtest::pumpPending();
        EXPECT_TRUE (screen->panel.isVisible());
        // The open panel lies above the settings button within the screen.
        EXPECT_GT (screen->getIndexOfChildComponent (&screen->panel),
                   screen->getIndexOfChildComponent (&screen->settingsButton));
        EXPECT_EQ (view.getIndexOfChildComponent (screen.get()), 1)
            << "the screen in front of its view's others";

        // opening a shown panel keeps it shown
        screen->settingsButton.triggerClick();
        qvtest::pumpPending();
        EXPECT_TRUE (screen->panel.isVisible());
        // Takes the screen and the sibling out of the view before the loop's locals are destroyed.
        view.removeAllChildren();
    }
}
} // namespace
