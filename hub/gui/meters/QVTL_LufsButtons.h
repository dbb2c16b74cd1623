#pragma once

#include "framework/core/QvParamsManager.h"
#include "gui_toolkit/Qv_ComponentWithHint.h"

/** The loudness screen's pause button: a dark rounded face with its name written across it,
    blinking (400 ms phases) while the measurement is paused. It only draws and reports clicks
    (onClick); the screen decides what a click does and when it blinks. Drawn at alpha 64/255
    while it or a parent is disabled.

    Thread contract: message thread only (the blink timer is a message-thread timer).
*/
class QVTL_LufsPauseButton
    : public juce::Qv_ComponentWithHint<juce::Button>
    , private juce::Timer
{
public:
    static constexpr int blinkMs = 400;

    explicit QVTL_LufsPauseButton (const juce::String& name = "PAUSE");

    void setBlinking (bool shouldBlink);
    bool isBlinking() const noexcept { return blinking; }
    bool getBlinkPhase() const noexcept { return blinkPhase; }
    bool isBlinkTimerRunning() const noexcept { return isTimerRunning(); }

    /** One blink step, as the timer takes it. */
    void timerCallback() override;

    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void enablementChanged() override;

private:
    juce::Path face, outline, text;
    bool blinking = false, blinkPhase = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_LufsPauseButton)
};

/** The loudness screen's round green reset button with a diagonal cross. It only draws and
    reports clicks (onClick). Message thread only. */
class QVTL_LufsResetButton : public juce::Button
{
public:
    explicit QVTL_LufsResetButton (const juce::String& name = "LufsResetButton");

    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    const juce::Path& getCross() const noexcept { return cross; }

private:
    juce::Path face, outline, cross;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_LufsResetButton)
};

/** The button that steps the loudness screen's chosen property (its "LUFS PROPERTY BUTTON"
    parameter) through 0 to 4 and back to 0 on each click, and shows the chosen property's title.
    It draws nothing itself: a title label over a hint label, both letting clicks through.

    Thread contract: message thread only.
*/
class QVTL_LufsPropertyButton
    : public juce::Qv_ComponentWithHint<juce::Button>
    , private juce::QvParamsManager::NonAutomatableParamListener
{
public:
    static constexpr int numProperties = 5;

    QVTL_LufsPropertyButton (juce::QvParamsManager& params, int screen);
    ~QVTL_LufsPropertyButton() override;

    /** "TIMER", "TARGET", "SHORT - MIN", "SHORT - MAX", "dB TP LIMIT"; "TIMER" for any other value. */
    static juce::String titleOf (int property);

    void resized() override;
    void paintButton (juce::Graphics&, bool, bool) override {}

    juce::Label titleLabel, hintLabel;

private:
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    juce::QvParamsManager& params;
    const int propertyId;
    juce::QvParamsManager::NonAutomatableListenerHandle registration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_LufsPropertyButton)
};
