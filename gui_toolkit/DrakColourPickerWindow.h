#pragma once

#include "DrakColourPicker.h"
#include "framework/plugin/QvPluginInstance.h"

/** The floating colour-picker window: it hosts one DrakColourPicker sized from the editor's scale
    (769 x 150 at scale 1), keeps itself on top, and closes on request (close buttons), on Escape
    without modifiers, or when the keyboard focus has gone elsewhere and it is no longer the
    active window. Closing is posted to the message thread; it removes the picker's listeners,
    deletes the picker and calls onCloseWindowFunc last (the owner may delete the window there).

    Without a framework editor as the processor's active editor the window stays empty.

    Thread contract: message thread only.
*/
class DrakColourPickerWindow
    : public juce::DocumentWindow
    , private juce::Timer
    , private juce::FocusChangeListener
{
public:
    /** Applies the standard constraints (the fixed aspect ratio) to the bounds inside the window's
        native border. */
    class BorderBoundsConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds,
                          const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits,
                          bool isStretchingTop,
                          bool isStretchingLeft,
                          bool isStretchingBottom,
                          bool isStretchingRight) override;

        juce::BorderSize<int> border;
    };

    class DrakColourWindowTitleBarLAF : public juce::LookAndFeel_V4
    {
    public:
        void drawDocumentWindowTitleBar (juce::DocumentWindow& window,
                                         juce::Graphics& g,
                                         int w,
                                         int h,
                                         int titleSpaceX,
                                         int titleSpaceW,
                                         const juce::Image* icon,
                                         bool drawTitleTextOnLeft) override;
    };

    explicit DrakColourPickerWindow (juce::QvPluginInstance& processor);
    ~DrakColourPickerWindow() override;

    /** Posts the close routine; it runs only if the window still exists then. */
    void requestClose();

    /** The hosted picker, or null (no editor, or already closed). */
    DrakColourPicker* getPicker() const noexcept { return picker.get(); }

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void activeWindowStatusChanged() override;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    /** The focus check that the 150 ms timer and a change of the active state run. */
    void checkFocus();

    std::function<void()> onCloseWindowFunc = [] {};

private:
    void timerCallback() override;
    void closeRoutine();
    bool focusIsInside() const;

    juce::QvPluginInstance& processor;
    juce::Component::SafePointer<juce::QvPluginEditor> editor;
    BorderBoundsConstrainer constrainer;
    std::unique_ptr<DrakColourPicker> picker;
    DrakColourWindowTitleBarLAF titleBarLookAndFeel;
    juce::ComponentDragger dragger;

    // Brings the window to the front once more shortly after it took the focus; owned, so it
    // never outlives the window.
    struct OneShotTimer : juce::Timer
    {
        void timerCallback() override;
        std::function<void()> onTick;
    } refrontTimer;

    bool hadFocus = false;
    bool wasActive = false;
    bool closeRequested = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DrakColourPickerWindow)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrakColourPickerWindow)
};
