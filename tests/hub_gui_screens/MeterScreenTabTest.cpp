// What the K-meter, levels and LED-bar screens do with the settings tab and its panel: where they
// wait, the slides the pointer starts, the panel over the slot's own controls, and the clicks that
// close it.

#include "MeterScreenTestSupport.h"

#include "hub/gui/screens/QVTL_DorrScr.h"
#include "hub/gui/screens/QVTL_KmtrScr.h"
#include "hub/gui/screens/QVTL_LevelsScr.h"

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
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (-29, 170, 28, 140));
        EXPECT_EQ (t.panel->getBounds(), juce::Rectangle<int> (-801, 0, 800, 480));
        EXPECT_FALSE (t.panel->isVisible());
        EXPECT_TRUE (screen.isAlwaysOnTop());

        screen.mouseEnter (mouseEvent (screen, { 400.0f, 240.0f }));
        ASSERT_NE (t.animator->findTask (&button), nullptr);
        EXPECT_EQ (t.animator->findTask (&button)->totalMs, 250);
        EXPECT_EQ (t.animator->findTask (&button)->destination.getX(), 0);
        stepTo (*t.animator, button, 100);

        // out of the screen half way reverses over the time spent
        screen.mouseExit (mouseEvent (screen, { 400.0f, 500.0f }));
        EXPECT_EQ (t.animator->findTask (&button)->totalMs, 100);
        EXPECT_EQ (t.animator->findTask (&button)->destination.getX(), -29);
        finishAll (*t.animator);

        // a move in starts it again; onto the tab is no leaving
        screen.mouseMove (mouseEvent (screen, { 300.0f, 100.0f }));
        ASSERT_NE (t.animator->findTask (&button), nullptr);
        EXPECT_EQ (t.animator->findTask (&button)->destination.getX(), 0);
        finishAll (*t.animator);
        screen.mouseExit (mouseEvent (button, { 5.0f, 5.0f }));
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

        screen.mouseEnter (mouseEvent (screen, { 400.0f, 240.0f }));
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
        screen.mouseExit (mouseEvent (screen, { 400.0f, 500.0f }));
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
} // namespace
