// The settings tab and the panel slide that the metering screens share, on a small screen that
// uses them as those screens do.

#include "QvGuiTestHarness.h"
#include "QvScreenTestSupport.h"

#include "hub/gui/screens/QVTL_SettingsTab.h"
#include "hub/gui/screens/QVTL_TestSwitchPanel.h"

namespace
{
using namespace screentest;
using namespace qvtest::gui;

struct TabScreen
    : Drak_ScreenInterface
    , juce::Component
{
    TabScreen()
    {
        // The tab is added before setBounds, so the resize that setBounds causes runs layOut with
        // the tab already on the screen.
        tab.addToScreen();
        setBounds (0, 0, 800, 480);
    }

    void resized() override { tab.layOut (getWidth(), getHeight()); }

    // The members are built in this order, so the animator and panel exist before the tab that is
    // given references to them.
    juce::QvVBlankComponentAnimator animator;
    QVTL_TestSwitchPanel panel { *this,
                                 nullptr,
                                 QVTL_SettingsPanelFrame::Look::cardFilled,
                                 "Tab Settings",
                                 "Row" };
    QVTL_SettingsTab tab { *this, panel, animator };
};

struct SettingsTab : ::testing::Test
{
    SettingsTab() { juce::QvTypefaceResolver::install(); }

    juce::QvVBlankComponentAnimator::InternalAnimationTask* taskOf (const juce::Component& c)
    {
        return screen.animator.findTask (&c);
    }

    // x 900 is past the 800 px screen, so the pointer leaves outright.
    void leave() { pointer.exit (mouseEvent (screen, { 900.0f, 240.0f })); }

    TabScreen screen;
    const ScreenPointer pointer { screen, screen.tab };
    SettingsSideButton& button = screen.tab.button;
};

TEST_F (SettingsTab, WaitsOutsideTheLeftEdge)
{
    EXPECT_EQ (button.getComponentID(), "StgsBut");
    // The 28 px wide tab waits at x -29, its right edge one pixel left of the screen, and the 800
    // px panel waits at -801 the same way.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (-29, 170, 28, 140));
    EXPECT_EQ (screen.panel.getBounds(), juce::Rectangle<int> (-801, 0, 800, 480));
    EXPECT_TRUE (button.isVisible());
    EXPECT_FALSE (screen.panel.isVisible());
    EXPECT_TRUE (screen.isAlwaysOnTop() && screen.panel.isAlwaysOnTop() && button.isAlwaysOnTop());
}

TEST_F (SettingsTab, SlidesInOver250MsAndBackOverTheTimeSpent)
{
    pointer.enter (mouseEvent (screen, { 400.0f, 240.0f }));
    ASSERT_NE (taskOf (button), nullptr);
    EXPECT_EQ (taskOf (button)->totalMs, 250);
    EXPECT_EQ (taskOf (button)->destination, juce::Rectangle<int> (0, 170, 28, 140));

    stepTo (screen.animator, button, 100);
    EXPECT_GT (button.getX(), -29);
    EXPECT_LT (button.getX(), 0);

    leave();
    ASSERT_NE (taskOf (button), nullptr);
    // Leaving after 100 ms of the 250 ms slide-in starts the way back with a total of 100 ms, the
    // time already spent.
    EXPECT_EQ (taskOf (button)->totalMs, 100);
    EXPECT_EQ (taskOf (button)->destination.getX(), -29);
    finishAll (screen.animator);
    EXPECT_EQ (button.getX(), -29);
    EXPECT_FALSE (screen.tab.isShown());

    // in again at full length; then moves start nothing new, and onto the tab is no leaving
    pointer.move (mouseEvent (screen, { 300.0f, 200.0f }));
    // Once the return has finished, a fresh entry slides over the full 250 ms again.
    EXPECT_EQ (taskOf (button)->totalMs, 250);
    finishAll (screen.animator);
    ASSERT_EQ (button.getX(), 0);

    pointer.move (mouseEvent (screen, { 200.0f, 200.0f }));
    pointer.exit (mouseEvent (button, { 5.0f, 5.0f }));
    // A move while the tab is shown starts no new task, and an exit whose event lies on the tab
    // counts as no leaving.
    EXPECT_EQ (taskOf (button), nullptr);
    EXPECT_TRUE (screen.tab.isShown());
}

TEST_F (SettingsTab, TheOpenPanelKeepsTheTabAndSlidesOutThroughTheFrame)
{
    pointer.enter (mouseEvent (screen, { 10.0f, 240.0f }));
    finishAll (screen.animator);

    button.triggerClick();
    qvtest::pumpPending();
    EXPECT_TRUE (screen.tab.isPanelOpen());
    ASSERT_NE (taskOf (screen.panel), nullptr);
    EXPECT_TRUE (screen.panel.isVisible()) << "visible from the start of its slide";
    EXPECT_EQ (taskOf (screen.panel)->totalMs, 250);
    finishAll (screen.animator);
    EXPECT_EQ (screen.panel.getX(), 0);

    leave();
    EXPECT_EQ (taskOf (button), nullptr);
    // While the panel is open, leaving starts no task for the tab, which stays at x 0.
    EXPECT_EQ (button.getX(), 0) << "the tab stays while the panel is open";

    screen.setSize (800, 480);
    screen.resized();
    // A relayout with the panel open keeps it at x 0 instead of sending it back to its waiting
    // place.
    EXPECT_EQ (screen.panel.getX(), 0) << "a layout keeps the open panel in place";

    // a click outside the card switches the tab off, which slides the panel out and then hides it
    screen.panel.mouseDown (mouseEvent (screen.panel, { 50.0f, 240.0f }));
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (screen.tab.isPanelOpen());
    EXPECT_EQ (taskOf (screen.panel)->destination.getX(), -801);
    finishAll (screen.animator);
    EXPECT_EQ (screen.panel.getX(), -801);
    EXPECT_FALSE (screen.panel.isVisible());

    // the tab, still shown, leaves with the pointer now
    leave();
    // With the panel closed, the same leave that did nothing before now sends the tab back to -29.
    EXPECT_EQ (taskOf (button)->destination.getX(), -29);
}

TEST_F (SettingsTab, ASecondClickReversesThePanelOverTheTimeSpent)
{
    pointer.enter (mouseEvent (screen, { 10.0f, 240.0f }));
    button.triggerClick();
    qvtest::pumpPending();
    stepTo (screen.animator, screen.panel, 120);

    button.triggerClick();
    qvtest::pumpPending();
    // A second click at 120 ms reverses the panel with a total of 120 ms, the time already spent.
    EXPECT_EQ (taskOf (screen.panel)->totalMs, 120);
    EXPECT_EQ (taskOf (screen.panel)->destination.getX(), -801);

    // the closing slide ends before the panel hides; a reopening in time keeps it
    button.triggerClick();
    qvtest::pumpPending();
    finishAll (screen.animator);
    // The panel is hidden only once its closing slide ends, so reopening before that ends the
    // slide at x 0 with the panel still visible.
    EXPECT_TRUE (screen.panel.isVisible());
    EXPECT_EQ (screen.panel.getX(), 0);
}
} // namespace
