#pragma once

#include "QVTL_SettingsPanelFrame.h"

#include "gui_toolkit/QvVBlankComponentAnimator.h"
#include "gui_toolkit/SettingsSideButton.h"

#include <functional>

/** The settings tab of the metering screens and the slide of their settings panel.

    The tab (28 x 140, ID "StgsBut") waits just outside the screen's left edge and slides in while
    the pointer is over the screen; switching it on slides the screen-sized panel in from the left,
    switching it off slides it back out, where it is hidden once the slide has ended. While the
    panel is open the tab stays whatever the pointer does. The tab hears the pointer itself: it is
    a mouse listener of its screen and everything on it, so the screen passes nothing on.

    Every move runs on the screen's own animator and lasts 250 ms; a move that replaces a running
    move of the same component (a reversal) lasts as long as that one had already run.

    A screen keeps one as a member after its animator and its panel, calls addToScreen once its
    own children are in place and lays it out from resized.

    Thread contract: message thread only.
*/
class QVTL_SettingsTab
    : public juce::MouseListener
    , private juce::ActionListener
{
public:
    static constexpr int slideMs = 250;
    static constexpr int tabWidth = 28;
    static constexpr int tabHeight = 140;
    static constexpr const char* tabId = "StgsBut";

    QVTL_SettingsTab (juce::Component& screen,
                      QVTL_SettingsPanelFrame& panel,
                      juce::QvVBlankComponentAnimator& animator);
    ~QVTL_SettingsTab() override;

    /** Sets the tab up on its screen: the panel closes by switching the tab off; the panel
        (hidden) and the tab are added to the screen, screen, panel and tab kept on top of their
        siblings; the screen hears the mouse over both, and the tab over the whole screen. */
    void addToScreen();

    /** The tab at (-29, (h - 140) / 2, 28, 140) and the panel at (-w - 1, 0, w, h), or at x 0 while
        the tab is shown or the panel open. */
    void layOut (int screenWidth, int screenHeight);

    /** The pointer over the screen, as the tab hears it: entering or moving over the screen slides
        the tab in; leaving the screen's area (not for one of its children) slides it out. */
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** Moves the component to target with the reversal rule above. */
    static void slide (juce::QvVBlankComponentAnimator& animator,
                       juce::Component& component,
                       juce::Rectangle<int> target,
                       float finalAlpha = 1.0f);

    bool isShown() const noexcept { return shown; }
    bool isPanelOpen() const noexcept { return panelOpen; }

    /** Called after the panel started to slide, with the tab's new state. */
    std::function<void (bool open)> onPanelToggled;

    SettingsSideButton button;

private:
    void tabClicked();
    void actionListenerCallback (const juce::String& message) override;

    juce::Component& screen;
    QVTL_SettingsPanelFrame& panel;
    juce::QvVBlankComponentAnimator& animator;
    bool shown = false, panelOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_SettingsTab)
};
