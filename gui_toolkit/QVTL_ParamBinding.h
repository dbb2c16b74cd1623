#pragma once

#include "QVTL_FlatSlider.h"
#include "QVTL_PanelColourSwatch.h"
#include "QVTL_SettingsSwitch.h"
#include "QvTimePicker.h"

#include "framework/core/QvParamsManager.h"

#include <functional>
#include <optional>

/** One settings control bound to one non-automatable parameter of a manager, as JUCE's parameter
    attachments bind a control to a host parameter. The bindings of the switch, the toggle, the
    slider, the colour swatch and the time picker below build on it; a panel binds a control of
    its own by giving the show step itself.

    What the user changes on the control is written to the parameter: every other listener hears
    it, the binding itself not (the control shows it already), unless the binding is made to hear
    its own writes, where the control shows the value as the parameter keeps it. Once following,
    the binding shows every value the parameter takes from anywhere else on the control, without
    calling the control's change handler, so nothing is written back. follow registers it and
    shows the current value at once; it stops following when told or when it goes.

    A binding is built before the panel follows anything, so a panel decides the order in which
    its parameters are heard (a value shown may depend on another control's state).

    Thread contract: message thread only; the manager calls the binding on the thread that sets a
    value, which for these parameters is the message thread.
*/
class QVTL_ParamBinding : private juce::QvParamsManager::NonAutomatableParamListener
{
public:
    /** Who hears what the control writes. */
    enum class Heard
    {
        byOthers, // every listener of the parameter but this binding
        byAll // this binding too
    };

    using Show = std::function<void (const juce::var&)>;

    /** A control of the panel's own, which show puts a value of the parameter on. */
    QVTL_ParamBinding (juce::QvParamsManager& params, int paramId, Show show, Heard heard = Heard::byOthers);
    ~QVTL_ParamBinding() override;

    /** Registers on the parameter, which shows its current value at once. */
    void follow();
    void stopFollowing() noexcept;
    bool isFollowing() const noexcept { return registration.isRegistered(); }

    /** Writes a change of the control to the parameter, then runs onWritten. */
    void write (const juce::var& value);

    /** Writes to another parameter that the control sets along with its own (one setting of a
        group), heard as the control's own writes are; the binding follows only its own. */
    void writeTo (int otherParamId, const juce::var& value);

    int getParamId() const noexcept { return paramId; }
    juce::QvParamsManager& getParams() const noexcept { return params; }

    /** After a value of the parameter was shown on the control: what else follows it. */
    std::function<void (const juce::var&)> onShown;
    /** After a change of the control was written, with the value written. */
    std::function<void (const juce::var&)> onWritten;

protected:
    /** For the bindings below, which show a value themselves. */
    QVTL_ParamBinding (juce::QvParamsManager& params, int paramId, Heard heard);

    /** Puts a value of the parameter on the control without calling its change handler. */
    virtual void showValue (const juce::var& value);

private:
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    juce::QvParamsManager& params;
    const int paramId;
    const Show show;
    const Heard heard;
    juce::QvParamsManager::NonAutomatableListenerHandle registration;

    JUCE_DECLARE_NON_COPYABLE (QVTL_ParamBinding)
};

/** A settings switch of several positions bound to a parameter. By default it writes its selected
    index as an integer (-1 with nothing selected) and shows a value as the index, limited to
    -1..n-1; a switch may bring its own rules, where a value it has no position for leaves it as
    it is. */
class QVTL_SwitchBinding : public QVTL_ParamBinding
{
public:
    /** The value a selection writes. */
    using ToValue = std::function<juce::var (const QVTL_SettingsSwitch&)>;
    /** The selection a value shows; nothing leaves the switch as it is. */
    using ToIndex = std::function<std::optional<int> (const juce::var&, const QVTL_SettingsSwitch&)>;

    QVTL_SwitchBinding (QVTL_SettingsSwitch& control,
                        juce::QvParamsManager& params,
                        int paramId,
                        ToValue toValue = {},
                        ToIndex toIndex = {});

    static juce::var selectedIndexOf (const QVTL_SettingsSwitch& s);
    static std::optional<int> limitedIndexOf (const juce::var& value, const QVTL_SettingsSwitch& s);

    QVTL_SettingsSwitch& control;

private:
    void showValue (const juce::var& value) override;

    const ToValue toValue;
    const ToIndex toIndex;
};

/** A one-position settings switch (a check box: lit is index 0) bound to a parameter: lit writes 1
    and unlit 0, as integers or as booleans; a value that reads true lights it. */
class QVTL_ToggleBinding : public QVTL_ParamBinding
{
public:
    enum class Written
    {
        asInt,
        asBool
    };

    QVTL_ToggleBinding (QVTL_SettingsSwitch& control,
                        juce::QvParamsManager& params,
                        int paramId,
                        Written written = Written::asInt);

    static bool isLit (const QVTL_SettingsSwitch& s) noexcept { return s.getSelectedIndex() == 0; }

    QVTL_SettingsSwitch& control;

private:
    void showValue (const juce::var& value) override;
};

/** A slider bound to a parameter of whole numbers: a moved value is written rounded; a value of the
    parameter sets the slider, rounded and without a change report, and writes its value box. By
    default the binding hears its own writes, so the slider settles on the whole number written. */
class QVTL_SliderBinding : public QVTL_ParamBinding
{
public:
    QVTL_SliderBinding (QVTL_FlatSlider& control,
                        juce::QvParamsManager& params,
                        int paramId,
                        Heard heard = Heard::byAll);

    QVTL_FlatSlider& control;

private:
    void showValue (const juce::var& value) override;
};

/** A colour row bound to a colour parameter (0xRRGGBB in an integer): a picked colour's RGB is
    written; a value is kept and shown opaque. By default the binding hears its own writes, so the
    row shows the colour as the parameter keeps it. */
class QVTL_ColourSwatchBinding : public QVTL_ParamBinding
{
public:
    QVTL_ColourSwatchBinding (QVTL_PanelColourSwatch& control,
                              juce::QvParamsManager& params,
                              int paramId,
                              Heard heard = Heard::byAll);

    QVTL_PanelColourSwatch& control;

private:
    void showValue (const juce::var& value) override;
};

/** A time picker bound to a parameter holding a minute of the day: a picked minute is written; a
    value is brought into the day (a true modulo, so -1 is 23:59) and shown when it differs from
    the picker's minute. */
class QVTL_TimePickerBinding : public QVTL_ParamBinding
{
public:
    QVTL_TimePickerBinding (juce::QvTimePicker& control, juce::QvParamsManager& params, int paramId);

    juce::QvTimePicker& control;

private:
    void showValue (const juce::var& value) override;
};
