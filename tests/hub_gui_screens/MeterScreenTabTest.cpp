// What the K-meter, levels and LED-bar screens do with the settings tab and its panel: where they
// wait, the slides the pointer starts, the panel over the slot's own controls, and the clicks that
// close it; and, for every screen with a tab, that the tab hears the pointer over its screen.

#include "MeterScreenTestSupport.h"

#include "hub/gui/screens/QVTL_ClockScr.h"
#include "hub/gui/screens/QVTL_CorrScrMB.h"
#include "hub/gui/screens/QVTL_DorrScr.h"
#include "hub/gui/screens/QVTL_KmtrScr.h"
#include "hub/gui/screens/QVTL_LevelsScr.h"
#include "hub/gui/screens/QVTL_LufsScr.h"
#include "hub/gui/screens/QVTL_RtaScr.h"
#include "hub/gui/screens/QVTL_VuScr.h"

#include <functional>
#include <memory>

namespace
{
using namespace metertest;
using namespace qvtest::gui;

/** One screen as the test drives it. */
struct TabbedScreen
{
    std::unique_ptr<juce::Component> screen;
    QVTL_SettingsTab* tab = nullptr;
    QVTL_SettingsPanelFrame* panel = nullptr;
    juce::QvVBlankComponentAnimator* animator = nullptr;
    DragAndDropTarget_Meter* slot = nullptr; // the slot whose name label shows over the screen
};

template <typename Screen>
TabbedScreen wrap (std::unique_ptr<Screen> s)
{
    TabbedScreen t;
    t.tab = &s->tab;
    t.panel = &s->panel;
    t.animator = &s->animator;
    if constexpr (std::is_base_of_v<DragAndDropTarget_Meter, Screen>)
        t.slot = s.get();
    t.screen = std::move (s);
    return t;
}

struct Case
{
    const char* name;
    std::function<TabbedScreen (TestEditorServices&)> make;
    int slotId;
    juce::Rectangle<float> card;
    juce::Point<float> closes, keeps;
};

struct MeterScreenTab : MeterScreenFixture
{
    const Case cases[3] = {
        { "K-meter",
          [] (TestEditorServices& s) { return wrap (std::make_unique<QVTL_KmtrScr> (s.getProcessor(), 0)); },
          ParamId::kMeterSlot.left,
          { 170, 10, 460, 400 },
          { 100, 240 },
          { 400, 240 } },
        { "levels",
          [] (TestEditorServices& s) { return wrap (std::make_unique<QVTL_LevelsScr> (s, 0)); },
          -1,
          { 70, 10, 660, 352 },
          { 400, 420 },
          { 400, 300 } },
        { "LED-bar",
          [] (TestEditorServices& s) { return wrap (std::make_unique<QVTL_DorrScr> (s, 0)); },
          ParamId::ledBarSlot.left,
          { 170, 10, 460, 200 },
          { 400, 250 },
          { 400, 150 } },
    };

    TabbedScreen build (const Case& c)
    {
        auto t = c.make (services);
        t.screen->setBounds (0, 0, 800, 480);
        return t;
    }
};

TEST_F (MeterScreenTab, WaitsOutsideAndSlidesInWhileThePointerIsOverTheScreen)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto t = build (c);
        auto& screen = *t.screen;
        auto& button = t.tab->button;
        const ScreenPointer pointer { screen, *t.tab };
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (-29, 170, 28, 140));
        EXPECT_EQ (t.panel->getBounds(), juce::Rectangle<int> (-801, 0, 800, 480));
        EXPECT_FALSE (t.panel->isVisible());
        EXPECT_TRUE (screen.isAlwaysOnTop());

        pointer.enter (mouseEvent (screen, { 400.0f, 240.0f }));
        ASSERT_NE (t.animator->findTask (&button), nullptr);
        EXPECT_EQ (t.animator->findTask (&button)->totalMs, 250);
        EXPECT_EQ (t.animator->findTask (&button)->destination.getX(), 0);
        stepTo (*t.animator, button, 100);

        // out of the screen half way reverses over the time spent
        pointer.exit (mouseEvent (screen, { 400.0f, 500.0f }));
        EXPECT_EQ (t.animator->findTask (&button)->totalMs, 100);
        EXPECT_EQ (t.animator->findTask (&button)->destination.getX(), -29);
        finishAll (*t.animator);

        // a move in starts it again; onto the tab is no leaving
        pointer.move (mouseEvent (screen, { 300.0f, 100.0f }));
        ASSERT_NE (t.animator->findTask (&button), nullptr);
        EXPECT_EQ (t.animator->findTask (&button)->destination.getX(), 0);
        finishAll (*t.animator);
        pointer.exit (mouseEvent (button, { 5.0f, 5.0f }));
        EXPECT_EQ (t.animator->findTask (&button), nullptr);
        EXPECT_EQ (button.getX(), 0);
    }
}

TEST_F (MeterScreenTab, TheOpenPanelCoversTheSlotAndClosesOnAClickOutsideItsCard)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.slotId >= 0)
            set (c.slotId, hubEntry());
        auto t = build (c);
        auto& screen = *t.screen;
        auto& button = t.tab->button;
        const ScreenPointer pointer { screen, *t.tab };

        pointer.enter (mouseEvent (screen, { 400.0f, 240.0f }));
        finishAll (*t.animator);
        button.triggerClick();
        qvtest::pumpPending();
        EXPECT_TRUE (t.panel->isVisible()) << "visible from the start of its slide";
        finishAll (*t.animator);
        EXPECT_EQ (t.panel->getX(), 0);
        EXPECT_EQ (t.panel->card, c.card);

        // the panel lies over the slot's name label and remove button, the tab over the panel
        const auto panelIndex = screen.getIndexOfChildComponent (t.panel);
        EXPECT_GT (screen.getIndexOfChildComponent (&button), panelIndex);
        if (t.slot != nullptr)
        {
            EXPECT_GT (panelIndex, screen.getIndexOfChildComponent (&t.slot->getDescLabel()));
            EXPECT_GT (panelIndex, screen.getIndexOfChildComponent (&t.slot->getRemoveButton()));
        }

        // the pointer leaves: the tab stays; a click inside the card keeps the panel
        pointer.exit (mouseEvent (screen, { 400.0f, 500.0f }));
        EXPECT_EQ (t.animator->findTask (&button), nullptr);
        t.panel->mouseDown (mouseEvent (*t.panel, c.keeps));
        EXPECT_TRUE (button.getToggleState());

        // in the dock strip nothing closes it; outside the card it slides out and hides
        dynamic_cast<Drak_ScreenInterface&> (screen).mMouseOverDockStrip = true;
        t.panel->mouseDown (mouseEvent (*t.panel, c.closes));
        EXPECT_TRUE (button.getToggleState());
        dynamic_cast<Drak_ScreenInterface&> (screen).mMouseOverDockStrip = false;
        t.panel->mouseDown (mouseEvent (*t.panel, c.closes));
        EXPECT_FALSE (button.getToggleState());
        EXPECT_EQ (t.animator->findTask (t.panel)->destination.getX(), -801);
        finishAll (*t.animator);
        EXPECT_FALSE (t.panel->isVisible());
    }
}

TEST_F (MeterScreenTab, TheTabHearsThePointerAnywhereOverItsScreenAsTheWindowDeliversIt)
{
    struct Screen
    {
        const char* name;
        std::function<TabbedScreen (TestEditorServices&)> make;
    };
    const Screen screens[] = {
        { "K-meter",
          [] (TestEditorServices& s)
          { return wrap (std::make_unique<QVTL_KmtrScr> (s.getProcessor(), 0)); } },
        { "levels", [] (TestEditorServices& s) { return wrap (std::make_unique<QVTL_LevelsScr> (s, 0)); } },
        { "LED-bar", [] (TestEditorServices& s) { return wrap (std::make_unique<QVTL_DorrScr> (s, 0)); } },
        { "loudness",
          [] (TestEditorServices& s)
          { return wrap (std::make_unique<QVTL_LufsScr> (s.getProcessor(), 0)); } },
        { "spectrum",
          [] (TestEditorServices& s) { return wrap (std::make_unique<QVTL_RtaScr> (s.getProcessor(), 0)); } },
        { "correlation",
          [] (TestEditorServices& s)
          { return wrap (std::make_unique<QVTL_CorrScrMB<0>> (s.getProcessor(), 0)); } },
        // the pointer lands on the clock's face, which passes the screen nothing of its own
        { "clock", [] (TestEditorServices& s) { return wrap (std::make_unique<QVTL_ClockScr> (s, 0)); } },
        { "quad VU",
          [] (TestEditorServices& s)
          {
              auto vu =
                  std::make_unique<QVTL_VuScr> (s.getProcessor(), 0, 1, QVTL_VuScr::quadVariant, 0, nullptr);
              TabbedScreen t;
              t.tab = vu->getTab();
              t.panel = vu->getPanel();
              t.animator = &vu->getAnimator();
              t.screen = std::move (vu);
              return t;
          } },
    };

    for (const auto& c : screens)
    {
        SCOPED_TRACE (c.name);
        auto t = c.make (services);
        ASSERT_NE (t.tab, nullptr);
        auto& button = t.tab->button;

        // The screen in a window on the desktop, with room around it, away from the middle of the
        // display where the display's own pointer rests. Nothing here runs the message loop, so
        // only the events sent reach the window.
        juce::Component window;
        window.addAndMakeVisible (*t.screen);
        t.screen->setBounds (100, 60, 800, 480);
        window.setBounds (0, 0, 900, 540);
        window.addToDesktop (0);
        window.setVisible (true);
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        auto time = juce::Time::currentTimeMillis();
        const auto moveTo = [&] (juce::Point<float> at) { sendPointer (*peer, at, {}, time += 20); };

        moveTo ({ 30.0f, 30.0f });
        EXPECT_EQ (t.animator->findTask (&button), nullptr) << "beside the screen";

        moveTo ({ 500.0f, 300.0f });
        ASSERT_NE (t.animator->findTask (&button), nullptr) << "over the middle of the screen";
        EXPECT_EQ (t.animator->findTask (&button)->destination.getX(), 0);
        endAll (*t.animator);

        // onto the tab is no leaving; off the screen is
        moveTo ({ 114.0f, 300.0f });
        EXPECT_EQ (t.animator->findTask (&button), nullptr);
        moveTo ({ 50.0f, 300.0f });
        ASSERT_NE (t.animator->findTask (&button), nullptr);
        EXPECT_EQ (t.animator->findTask (&button)->destination.getX(), -29);

        endAll (*t.animator);
        window.removeFromDesktop();
        window.removeAllChildren();
    }
}
} // namespace
