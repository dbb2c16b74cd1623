#pragma once

#include "Drak_EditorServices.h"
#include "Drak_ScreenInterface.h"
#include "QVTL_ColourParamSwatch.h"
#include "QVTL_SettingsPanelFrame.h"
#include "QVTL_SettingsTab.h"

#include "gui_toolkit/DrakColourPicker.h"
#include "gui_toolkit/QVTL_ConvexButton.h"
#include "gui_toolkit/QVTL_EyeButton.h"
#include "gui_toolkit/QVTL_SettingsSwitch.h"
#include "gui_toolkit/QvTimePicker.h"
#include "gui_toolkit/QvVBlankComponentAnimator.h"
#include "hub/gui/meters/QVTL_ClockComponent.h"

/** The clock screen of one side (type 1): the time of day and the session timer, the stopwatch's
    START / STOP TIMER and RESET TIMER, the eye that shows or hides the editor's meter controls,
    and the settings tab with the session, alarm, format and colour settings. Nothing can be
    dropped on it. The side's clock processor keeps the time; the screen writes and follows the
    same parameters.

    The eye flips "SHOW METER CONTROLS" (445, shared with the metronome and the other clock) and
    shows its state, so it stays on screen to bring hidden controls back; START and RESET follow
    445.

    Thread contract: message thread only.
*/
class QVTL_ClockScr
    : public Drak_ScreenInterface
    , public juce::Component
    , public juce::QvParamsManager::NonAutomatableParamListener
    , public juce::ActionListener
{
public:
    /** Session duration and alarm lead (minutes of the day), 12- or 24-hour format, clock and
        alarm colours of the side. */
    class Clock_SettingsPanel : public QVTL_SettingsPanelFrame
    {
    public:
        /** A colour row, written to its colour parameter. */
        using ColourSwatchButton = QVTL_ColourParamSwatch;

        Clock_SettingsPanel (QVTL_ClockScr& owner, Drak_EditorServices& editor);
        void resized() override;

        juce::QvTimePicker durationPicker, alarmPicker;
        QVTL_SettingsSwitch formatSwitch { 2 };
        ColourSwatchButton clockSwatch, alarmSwatch;

    private:
        QVTL_TimePickerBinding durationBinding, alarmBinding;
        QVTL_SwitchBinding formatBinding;
        Drak_EditorServices& editor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Clock_SettingsPanel)
    };

    static constexpr const char* startText = "START TIMER";
    static constexpr const char* stopText = "STOP TIMER";

    QVTL_ClockScr (Drak_EditorServices& editor, int side);
    ~QVTL_ClockScr() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String&) override {}
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    const int side;
    Drak_ParamsManager& params;

    juce::QvVBlankComponentAnimator animator;
    QVTL_ClockComponent clock;
    QVTL_ConvexButton startButton, resetButton;
    QVTL_EyeButton eyeButton;
    Clock_SettingsPanel panel;
    QVTL_SettingsTab tab { *this, panel, animator };

private:
    bool controlsShown() const;

    const int runningId, resetId;
    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_ClockScr)
};
