/*
 * Slides a settings tab button and its panel in from the left edge of a screen through the
 * screen's animator. Hovering over the screen shows the tab, and leaving it hides the tab unless
 * it is toggled on. A click opens or closes the panel, and the animator's end message hides a
 * closed panel. addToScreen must run before the tab follows the mouse, and layOut places both from
 * the shown and panelOpen flags on every resize.
 */
#include "QVTL_SettingsTab.h"

namespace
{
constexpr const char* panelId = "StgsPanel";

// One pixel beyond the component's own width to the left, so a 40-wide tab rests at x -41, fully
// off the screen.
juce::Rectangle<int> outside (const juce::Component& c) { return c.getBounds().withX (-c.getWidth() - 1); }
juce::Rectangle<int> inside (const juce::Component& c) { return c.getBounds().withX (0); }
} // namespace

QVTL_SettingsTab::QVTL_SettingsTab (juce::Component& owner,
                                    QVTL_SettingsPanelFrame& settingsPanel,
                                    juce::QvVBlankComponentAnimator& screenAnimator)
    : screen (owner), panel (settingsPanel), animator (screenAnimator)
{
    button.setComponentID (tabId);
    button.onClick = [this] { tabClicked(); };

    // the animator's messages name the panel by its ID
    if (panel.getComponentID().isEmpty())
        panel.setComponentID (panelId);

    animator.addActionListener (this);
}

QVTL_SettingsTab::~QVTL_SettingsTab()
{
    // Undoes the listener that addToScreen adds.
    screen.removeMouseListener (this);
    animator.removeActionListener (this);
}

void QVTL_SettingsTab::addToScreen()
{
    // From now on a click outside the card switches this button off instead of hiding the panel.
    panel.useToggleArrangement (button);
    screen.addChildComponent (panel);
    screen.addAndMakeVisible (button);

    screen.setAlwaysOnTop (true);
    panel.setAlwaysOnTop (true);
    button.setAlwaysOnTop (true);

    // The screen also hears the mouse over the panel and the tab, so its own hover handling keeps
    // working over them.
    panel.addMouseListener (&screen, true);
    button.addMouseListener (&screen, true);
    // The tab hears the mouse over the whole screen and its children, which drives the show and
    // hide of the tab.
    screen.addMouseListener (this, true);
}

void QVTL_SettingsTab::layOut (int w, int h)
{
    // Laying out from the flags keeps the open or shown state across a resize.
    button.setBounds (shown ? 0 : -tabWidth - 1, (h - tabHeight) / 2, tabWidth, tabHeight);
    panel.setBounds (panelOpen ? 0 : -w - 1, 0, w, h);
}

void QVTL_SettingsTab::slide (juce::QvVBlankComponentAnimator& animator,
                              juce::Component& component,
                              juce::Rectangle<int> target,
                              float finalAlpha)
{
    auto durationMs = slideMs;

    // A running slide is cancelled and the new one lasts as long as the old one had run, so a
    // slide reversed after 120 ms takes 120 ms to return.
    if (auto* running = animator.findTask (&component))
    {
        durationMs = running->elapsedMs;
        animator.cancelAnimation (&component);
    }

    animator.animateComponent (&component, target, durationMs, false, true, finalAlpha, 0.0, 0.0, 0.0f);
}

void QVTL_SettingsTab::mouseEnter (const juce::MouseEvent&)
{
    // A toggled-on tab stays out, and a shown one is not slid again.
    if (button.getToggleState() || shown)
        return;

    shown = true;
    slide (animator, button, inside (button));
}

void QVTL_SettingsTab::mouseMove (const juce::MouseEvent& e)
{
    // A move without a prior enter, such as one from a child, still shows the tab.
    if (! shown)
        mouseEnter (e);
}

void QVTL_SettingsTab::mouseExit (const juce::MouseEvent& e)
{
    // leaving the screen for one of its children is no leaving
    if (screen.getLocalBounds().contains (e.getEventRelativeTo (&screen).getPosition()))
        return;

    // An open panel keeps the tab out; a hidden tab needs no slide.
    if (button.getToggleState() || ! shown)
        return;

    shown = false;
    slide (animator, button, outside (button));
}

void QVTL_SettingsTab::tabClicked()
{
    // The button's state after the click decides the direction.
    panelOpen = button.getToggleState();

    // An opening panel covers whatever came to the front since (a slot's node name, its remove
    // button); the tab stays above it to close it again.
    if (panelOpen)
        for (auto* c : { static_cast<juce::Component*> (&panel), static_cast<juce::Component*> (&button) })
        {
            c->setAlwaysOnTop (false);
            c->setAlwaysOnTop (true);
        }

    slide (animator, panel, panelOpen ? inside (panel) : outside (panel));

    if (onPanelToggled)
        onPanelToggled (panelOpen);
}

void QVTL_SettingsTab::actionListenerCallback (const juce::String& message)
{
    // a closed panel that has arrived outside the screen is hidden
    if (! panelOpen && message == "AnimEnd: " + panel.getComponentID())
        panel.setVisible (false);
}
