/*
 * Drives one screen's loudness value field from non-automatable parameters. The property parameter
 * chooses either one of four value parameters to edit (1 to 4) or the running-time text (any other
 * number). nonAutomatableParamValueChanged routes each change to chooseProperty, showValue, the
 * time text or the blink state, and slider edits go back out through onValueChange. The play
 * parameter starts and stops a timer that alternates the number colour, and each colour is
 * mirrored into the numbers-colour parameter.
 */
#include "QVTL_LufsPropertySlider.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"

#include <cmath>

namespace
{
namespace ParamId = Drak_ParamId;

/** A parameter value as the slider holds it: rounded through a float. */
double throughFloat (const juce::var& value) { return (double) (float) (double) value; }
} // namespace

QVTL_LufsPropertySlider::QVTL_LufsPropertySlider (juce::QvParamsManager& paramsToUse, int screen)
    : QVTL_FlatSlider ("LufsPropertySlider")
    , normalColour (QVTL_GuiColours[QVTL_GuiColourId::text])
    , params (paramsToUse)
    , ids { ParamId::lufsPlay.of (screen),
            ParamId::lufsPropertyButton.of (screen),
            { ParamId::lufsTarget.of (screen),
              ParamId::lufsShortMin.of (screen),
              ParamId::lufsShortMax.of (screen),
              ParamId::lufsTruePeakLimit.of (screen) },
            ParamId::lufsMessageA.of (screen),
            ParamId::lufsNumbersColour.of (screen) }
    , numberColour (normalColour)
{
    // Each value property gets its parameter's range, or 0 to 1 when none is known, always stepped
    // by interval.
    for (size_t k = 0; k < ranges.size(); ++k)
    {
        const auto range =
            Drak_ParamsManager::getValueRange (ids.values[k]).value_or (juce::Range<double> (0.0, 1.0));
        ranges[k] = juce::NormalisableRange<double> (range.getStart(), range.getEnd(), interval, 1.0);
    }
    // A placeholder range until chooseProperty installs a property's own range.
    setRange (0.0, 1.0, 0.001);

    // With no value property chosen, slider edits reach no parameter.
    onValueChange = [this]
    {
        if (isValueProperty())
            params.setNonAutomatableValue (nullptr, ids.values[(size_t) property - 1], getValue());
    };

    // The numbers-colour parameter is only written by this slider, never listened to.
    registrations = { params.addNonAutomatableParamListener (this, ids.property),
                      params.addNonAutomatableParamListener (this, ids.values[0]),
                      params.addNonAutomatableParamListener (this, ids.values[1]),
                      params.addNonAutomatableParamListener (this, ids.values[2]),
                      params.addNonAutomatableParamListener (this, ids.values[3]),
                      params.addNonAutomatableParamListener (this, ids.play),
                      params.addNonAutomatableParamListener (this, ids.runningTime) };
}

QVTL_LufsPropertySlider::~QVTL_LufsPropertySlider() = default;

//==============================================================================
float QVTL_LufsPropertySlider::typedValueToValue (float typedValue)
{
    if (! isValueProperty())
        return typedValue;

    // Snaps to the step counted from the range's start, then clamps: with start -24 and step 0.1,
    // a typed -14.87 is 91.3 steps, rounded to 91, so -14.9.
    const auto& range = ranges[(size_t) property - 1];
    double v = typedValue;
    if (range.interval > 0.0)
        v = range.start + range.interval * std::round ((v - range.start) / range.interval);
    return (float) juce::jlimit (range.start, range.end, v);
}

juce::String QVTL_LufsPropertySlider::valueToText (float value)
{
    if (isValueProperty())
        return juce::String (value, 1);

    // a time in milliseconds; anything that is no such time reads as 0
    const auto ms = std::isfinite (value) && value > 0.0f ? (juce::int64) value : (juce::int64) 0;
    // Stored for getTimeParts: 3 723 456 ms gives 1 h, 2 min, 3 s and 4 tenths, so "01:02:03:4".
    timeParts = { (int) (ms / 3600000),
                  (int) (ms / 60000 % 60),
                  (int) (ms / 1000 % 60),
                  (int) (ms / 100 % 10) };
    // 100 hours is 360 000 000 ms; the parts are still stored in that case.
    if (ms >= (juce::int64) 100 * 3600000)
        return "t > 99 h";

    return juce::String::formatted ("%02d:%02d:%02d:%d",
                                    timeParts[0],
                                    timeParts[1],
                                    timeParts[2],
                                    timeParts[3]);
}

//==============================================================================
void QVTL_LufsPropertySlider::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    if (index == ids.runningTime)
    {
        getValueBox().setText (value.toString(), juce::dontSendNotification);
    }
    else if (index == ids.play)
    {
        const int state = (int) value;
        if (state == 0 || state == 1)
        {
            playState = state;
            stopBlinking();
        }
        else if (state == 2)
        {
            // Time parts are zeroed only on the step from state 0 or 1 into 2.
            if (playState == 0 || playState == 1)
                timeParts = {};
            stopBlinking();
            playState = 2;
        }
        else if (state == 3)
        {
            // The phase starts on, so the first tick keeps the normal colour and the highlight
            // first shows 800 ms in; states other than 0 to 3 change nothing.
            blinking = blinkPhase = true;
            startTimer (blinkMs);
            playState = 3;
        }
    }
    else if (index == ids.property)
    {
        chooseProperty ((int) value);
    }
    else if (isValueProperty() && index == ids.values[(size_t) property - 1])
    {
        // The other three value parameters are ignored here; chooseProperty reads a value when its
        // property is chosen.
        showValue (throughFloat (value));
    }
}

void QVTL_LufsPropertySlider::chooseProperty (int newProperty)
{
    property = newProperty;
    auto& box = getValueBox();

    if (! isValueProperty())
    {
        box.setEditable (false, false, false);
        box.setWantsKeyboardFocus (false);
        // the timer's text, as the running-time parameter last gave it
        box.setText (params.getNonAutomatableValue (ids.runningTime).toString(), juce::dontSendNotification);
        return;
    }

    const auto id = ids.values[(size_t) property - 1];
    box.setEditable (false, true, true);
    box.setWantsKeyboardFocus (true);
    // The range goes in first so the value is limited to this property's range, not the previous
    // one's.
    setNormalisableRange (ranges[(size_t) property - 1]);
    setDoubleClickReturnValue (true,
                               (double) Drak_ParamsManager::getDefaultValue (id),
                               juce::ModifierKeys (8));
    showValue (throughFloat (params.getNonAutomatableValue (id)));
}

void QVTL_LufsPropertySlider::showValue (double value)
{
    // No notification, so onValueChange does not write the value back; the text follows the value
    // as the slider limited it.
    setValue (value, juce::dontSendNotification);
    getValueBox().setText (valueToText ((float) getValue()), juce::dontSendNotification);
}

//==============================================================================
void QVTL_LufsPropertySlider::timerCallback()
{
    // Ticks alternate the normal colour and frameLight every 400 ms; with blinking off, every tick
    // gives the normal colour.
    const bool wasOff = ! blinkPhase;
    blinkPhase = ! blinkPhase;
    setNumberColour (wasOff && blinking ? QVTL_GuiColours[QVTL_GuiColourId::frameLight] : normalColour);
}

void QVTL_LufsPropertySlider::stopBlinking()
{
    blinking = blinkPhase = false;
    stopTimer();
    setNumberColour (normalColour);
}

void QVTL_LufsPropertySlider::setNumberColour (juce::Colour colour)
{
    numberColour = colour;
    getValueBox().setColour (juce::Label::textColourId, colour);
    // Only the RGB bits reach the parameter: 0xff336699 is written as 0x336699.
    params.setNonAutomatableValue (this, ids.numbersColour, (int) (colour.getARGB() & 0xffffffu));
}
