#pragma once

#include "framework/core/QvParamsManager.h"
#include "gui_toolkit/QVTL_FlatSlider.h"

#include <array>

/** The loudness screen's value field: shows and edits the property that the property button
    chose (target, short-term minimum, short-term maximum, true-peak limit: typed or dragged,
    written to the screen's parameter of that property), or, for property 0, shows the running
    measurement time that the screen's "LUFS MESSAGE A" parameter carries. Its numbers blink
    (400 ms) while the measurement is paused; the blink colour is mirrored into the screen's
    numbers-colour parameter.

    Thread contract: message thread only (parameter callbacks, its timer, mouse and keys).
*/
class QVTL_LufsPropertySlider
    : public QVTL_FlatSlider
    , private juce::Timer
    , private juce::QvParamsManager::NonAutomatableParamListener
{
public:
    static constexpr int blinkMs = 400;
    static constexpr double interval = 0.1;
    static constexpr int numProperties = 5;

    QVTL_LufsPropertySlider (juce::QvParamsManager& params, int screen);
    ~QVTL_LufsPropertySlider() override;

    /** Properties 1 to 4: rounded to the property's step and held to its range. */
    float typedValueToValue (float typedValue) override;
    /** Properties 1 to 4: one decimal. Property 0: a time in ms as "hh:mm:ss:t", "t > 99 h" from
        100 hours. */
    juce::String valueToText (float value) override;

    /** One blink step, as the timer takes it. */
    void timerCallback() override;

    int getProperty() const noexcept { return property; }
    int getPlayState() const noexcept { return playState; }
    bool isBlinking() const noexcept { return blinking; }
    juce::Colour getNumberColour() const noexcept { return numberColour; }
    /** The parts of the last time text (hours, minutes, seconds, tenths). */
    const std::array<int, 4>& getTimeParts() const noexcept { return timeParts; }
    /** Zeroes the elapsed-time parts, as a new measurement starts from nothing. */
    void clearTimeParts() noexcept { timeParts = {}; }

    const juce::Colour normalColour;

private:
    struct Ids
    {
        int play, property;
        std::array<int, 4> values; // properties 1 to 4
        int runningTime, numbersColour;
    };

    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;
    void chooseProperty (int newProperty);
    void showValue (double value);
    void stopBlinking();
    void setNumberColour (juce::Colour colour);
    bool isValueProperty() const noexcept { return property >= 1 && property < numProperties; }

    juce::QvParamsManager& params;
    const Ids ids;
    int property = 0;
    int playState = 0;
    std::array<juce::NormalisableRange<double>, 4> ranges;
    bool blinking = false, blinkPhase = false;
    std::array<int, 4> timeParts {};
    juce::Colour numberColour;

    std::array<juce::QvParamsManager::NonAutomatableListenerHandle, 7> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_LufsPropertySlider)
};
