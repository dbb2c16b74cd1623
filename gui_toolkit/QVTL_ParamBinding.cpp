/*
 * Connects settings controls to non-automatable parameters of a QvParamsManager. A binding writes
 * through write or writeTo. Once follow() has registered it, it receives changes in
 * nonAutomatableParamValueChanged, which passes those of its own id to the virtual showValue and
 * then to onShown. Each subclass wires its control's change callback to write and overrides
 * showValue to put a stored value into its control.
 */
#include "QVTL_ParamBinding.h"

QVTL_ParamBinding::QVTL_ParamBinding (juce::QvParamsManager& manager, int id, Show showStep, Heard whoHears)
    : params (manager), paramId (id), show (std::move (showStep)), heard (whoHears)
{
}

QVTL_ParamBinding::QVTL_ParamBinding (juce::QvParamsManager& manager, int id, Heard whoHears)
    : QVTL_ParamBinding (manager, id, Show(), whoHears)
{
}

// Releases the registration made by follow() before the other members are destroyed.
QVTL_ParamBinding::~QVTL_ParamBinding() { registration.reset(); }

// A second call replaces the earlier registration.
void QVTL_ParamBinding::follow() { registration = params.addNonAutomatableParamListener (this, paramId); }

void QVTL_ParamBinding::stopFollowing() noexcept { registration.reset(); }

void QVTL_ParamBinding::write (const juce::var& value)
{
    writeTo (paramId, value);

    if (onWritten)
        onWritten (value);
}

void QVTL_ParamBinding::writeTo (int otherParamId, const juce::var& value)
{
    // With Heard::byOthers the binding passes itself as the writer; with Heard::byAll it passes
    // nullptr.
    params.setNonAutomatableValue (heard == Heard::byAll ? nullptr : this, otherParamId, value);
}

void QVTL_ParamBinding::showValue (const juce::var& value)
{
    if (show)
        show (value);
}

void QVTL_ParamBinding::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    if (index != paramId)
        return;

    showValue (value);

    if (onShown)
        onShown (value);
}

//==============================================================================
QVTL_SwitchBinding::QVTL_SwitchBinding (QVTL_SettingsSwitch& s,
                                        juce::QvParamsManager& manager,
                                        int id,
                                        ToValue writeRule,
                                        ToIndex showRule)
    : QVTL_ParamBinding (manager, id, Heard::byOthers)
    , control (s)
    , toValue (writeRule ? std::move (writeRule) : ToValue (selectedIndexOf))
    , toIndex (showRule ? std::move (showRule) : ToIndex (limitedIndexOf))
{
    // Replaces any earlier onChange of the control.
    control.onChange = [this] { write (toValue (control)); };
}

juce::var QVTL_SwitchBinding::selectedIndexOf (const QVTL_SettingsSwitch& s) { return s.getSelectedIndex(); }

std::optional<int> QVTL_SwitchBinding::limitedIndexOf (const juce::var& value, const QVTL_SettingsSwitch& s)
{
    // Clamps to -1..n-1: with 3 positions a stored 7 shows position 2 and -5 shows -1.
    return juce::jlimit (-1, s.getNumPositions() - 1, (int) value);
}

void QVTL_SwitchBinding::showValue (const juce::var& value)
{
    // A show rule that returns no index leaves the control as it is.
    if (const auto index = toIndex (value, control))
        control.showSelection (*index);
}

//==============================================================================
QVTL_ToggleBinding::QVTL_ToggleBinding (QVTL_SettingsSwitch& s,
                                        juce::QvParamsManager& manager,
                                        int id,
                                        Written written)
    : QVTL_ParamBinding (manager, id, Heard::byOthers), control (s)
{
    control.onChange = [this, written]
    {
        const auto lit = isLit (control);
        // Written::asBool stores true or false; otherwise the integer 1 or 0 is stored.
        write (written == Written::asBool ? juce::var (lit) : juce::var (lit ? 1 : 0));
    };
}

// A true value selects position 0; anything false clears the selection with -1.
void QVTL_ToggleBinding::showValue (const juce::var& value) { control.showSelection ((bool) value ? 0 : -1); }

//==============================================================================
QVTL_SliderBinding::QVTL_SliderBinding (QVTL_FlatSlider& s,
                                        juce::QvParamsManager& manager,
                                        int id,
                                        Heard whoHears)
    : QVTL_ParamBinding (manager, id, whoHears), control (s)
{
    // The slider's value is rounded to an int before it is stored, so 2.6 is written as 3.
    control.onValueChange = [this] { write (juce::roundToInt (control.getValue())); };
}

void QVTL_SliderBinding::showValue (const juce::var& value)
{
    // Setting without notification keeps onValueChange from writing the shown value back. The box
    // text is rewritten here because the slider does not update it itself, so 2.6 shows as "+3".
    control.setValue ((double) juce::roundToInt ((double) value), juce::dontSendNotification);
    control.getValueBox().setText (control.valueToText ((float) control.getValue()),
                                   juce::dontSendNotification);
}

//==============================================================================
QVTL_ColourSwatchBinding::QVTL_ColourSwatchBinding (QVTL_PanelColourSwatch& swatch,
                                                    juce::QvParamsManager& manager,
                                                    int id,
                                                    Heard whoHears)
    : QVTL_ParamBinding (manager, id, whoHears), control (swatch)
{
    control.onColourPicked = [this] (juce::uint32 rgb) { write ((int) rgb); };
}

void QVTL_ColourSwatchBinding::showValue (const juce::var& value)
{
    // The stored int is cast back to 32 bits and showColour adds full alpha: 0x102030 is shown as
    // 0xff102030.
    control.showColour ((juce::uint32) (int) value);
}

//==============================================================================
QVTL_TimePickerBinding::QVTL_TimePickerBinding (juce::QvTimePicker& picker,
                                                juce::QvParamsManager& manager,
                                                int id)
    : QVTL_ParamBinding (manager, id, Heard::byOthers), control (picker)
{
    control.onTimeChanged = [this] (int minute) { write (minute); };
}

void QVTL_TimePickerBinding::showValue (const juce::var& value)
{
    // the picker brings the minute into the day and repaints only when it differs
    control.setMinuteOfDay ((int) value, false);
}
