#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace juce
{
/** The panel of the time-of-day popup: an hour and a minute stepper with a colon between them.
    Both steppers reach one step beyond the valid values and roll over (23:59 + 1 minute gives
    00:00); with a minute step above 1 the minute stepper starts at 0, so its decrement stops
    there. Every change is reported through onTimeChanged with the minute of the day. */
class QvTimeOfDayEditor : public Component
{
public:
    class EditorLAF : public LookAndFeel_V4
    {
    public:
        Button* createSliderButton (Slider& slider, bool isIncrement) override;
        Label* createSliderTextBox (Slider& slider) override;
    };

    QvTimeOfDayEditor (int minuteOfDay, int minuteStep);
    ~QvTimeOfDayEditor() override;

    void paint (Graphics& g) override;
    void resized() override;

    Slider& getHourStepper() noexcept { return hourStepper; }
    Slider& getMinuteStepper() noexcept { return minuteStepper; }

    std::function<void (int)> onTimeChanged;

private:
    void configureSlider (Slider& slider, double minimum, double maximum, double interval);
    void hourChanged();
    void minuteChanged();
    void report();

    EditorLAF lookAndFeel;
    Slider hourStepper, minuteStepper;
    Label colon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvTimeOfDayEditor)
};

/** The speech-bubble popup of the time picker. It covers its whole parent; a click outside the
    editor, or Escape without modifiers, asks to be dismissed through onDismiss. */
class QvTimeOfDayPopup : public Component
{
public:
    QvTimeOfDayPopup (int minuteOfDay, int minuteStep, Rectangle<int> anchorInParent);

    void paint (Graphics& g) override;
    void resized() override;
    void mouseDown (const MouseEvent& e) override;
    bool keyPressed (const KeyPress& key) override;
    void parentSizeChanged() override;

    QvTimeOfDayEditor& getEditor() noexcept { return editor; }

    std::function<void (int)> onTimeChanged;
    std::function<void()> onDismiss;

private:
    QvTimeOfDayEditor editor;
    const Rectangle<int> anchor;
    Path bubblePath, outlinePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvTimeOfDayPopup)
};

/** A field that holds a time as a minute of the day (0..1439) and shows it as HH:MM. Up/Down move
    it by a minute, Page Up/Down by an hour (wrapping at midnight); Return, Space or a click open
    the popup in the picker's parent. Every change the user makes is reported at once through
    onTimeChanged; the owner sets the value without a report when it follows its own data.

    Thread contract: message thread only. The popup's dismissal is posted and checks that the
    picker still exists when it runs.
*/
class QvTimePicker
    : public Component
    , public SettableTooltipClient
{
public:
    enum ColourIds
    {
        textColourId = 0x2af1001,
        backgroundColourId = 0x2af1002,
        outlineColourId = 0x2af1003
    };

    QvTimePicker();
    ~QvTimePicker() override;

    /** Stores the minute wrapped into 0..1439; nothing happens when it equals the current value;
        otherwise repaints and, with report set, calls onTimeChanged. */
    void setMinuteOfDay (int minute, bool report);
    int getMinuteOfDay() const noexcept { return minuteOfDay; }

    /** The popup's minute step; an open popup is reopened so that it applies. */
    void setMinuteStep (int step);
    int getMinuteStep() const noexcept { return minuteStep; }

    /** Opens the popup in the parent (closing an open one first); nothing without a parent. */
    void showPicker();

    /** The open popup, or null. */
    QvTimeOfDayPopup* getPopup() const noexcept { return popup.get(); }

    void paint (Graphics& g) override;
    void mouseDown (const MouseEvent& e) override;
    bool keyPressed (const KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void parentHierarchyChanged() override;

    std::function<void (int)> onTimeChanged;

private:
    void closePopup();

    int minuteOfDay = 720;
    int minuteStep = 1;
    std::unique_ptr<QvTimeOfDayPopup> popup;
    Component::SafePointer<QvTimeOfDayPopup> popupAlive;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QvTimePicker)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvTimePicker)
};

} // namespace juce
