/*
 * Builds one side's clock screen and its settings panel. The panel binds its two time pickers,
 * format switch and two colour swatches to that side's clock parameters and lays them out on a
 * card. The screen holds the clock display, an eye button that flips the shared meter-controls
 * parameter, and start and reset buttons that write that side's stopper parameters. Changes come
 * back through nonAutomatableParamValueChanged, which mirrors the running state on the start
 * button and shows or hides the start and reset buttons.
 */
#include "QVTL_ClockScr.h"

#include "QVTL_MetroScr.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "shared_names/ScreenType.h"

namespace
{
namespace ParamId = Drak_ParamId;

} // namespace

//==============================================================================
QVTL_ClockScr::Clock_SettingsPanel::Clock_SettingsPanel (QVTL_ClockScr& screen,
                                                         Drak_EditorServices& editorServices)
    : QVTL_SettingsPanelFrame (screen, &editorServices.getParamsManager(), Look::cardInOutline)
    , clockSwatch (editorServices.getParamsManager(), ParamId::clockColour.of (screen.side))
    , alarmSwatch (editorServices.getParamsManager(), ParamId::clockAlarmColour.of (screen.side))
    , durationBinding (durationPicker,
                       editorServices.getParamsManager(),
                       ParamId::clockSessionDuration.of (screen.side))
    , alarmBinding (alarmPicker,
                    editorServices.getParamsManager(),
                    ParamId::clockAlarmThreshold.of (screen.side))
    , formatBinding (formatSwitch,
                     editorServices.getParamsManager(),
                     ParamId::clockTimeFormat.of (screen.side))
    , editor (editorServices)
{
    title = "Clock & Timer";
    rows = { { "Duration of the session", &durationPicker },
             { "Alarm before session end", &alarmPicker },
             { "Clock format", &formatSwitch },
             { "Clock colour", &clockSwatch },
             { "Alarm colour", &alarmSwatch } };

    formatSwitch.setLabels ({ "12h", "24h" });

    for (auto* row : { &clockSwatch, &alarmSwatch })
        row->swatch.onMouseDownFunc = [this, row] { editor.openColourPicker (row, row->getKeptColour()); };

    // The picker steps by the alarm parameter's value step, rounded to an integer: a step of 5.0
    // gives steps of 5.
    alarmPicker.setMinuteStep (
        juce::roundToInt (Drak_ParamsManager::getValueStep (alarmBinding.getParamId())));

    for (juce::Component* c : { (juce::Component*) &durationPicker,
                                (juce::Component*) &alarmPicker,
                                (juce::Component*) &formatSwitch,
                                (juce::Component*) &clockSwatch,
                                (juce::Component*) &alarmSwatch })
        addAndMakeVisible (*c);

    // The bindings start following their parameters last, after labels, step and children are in
    // place.
    for (auto* binding : std::initializer_list<QVTL_ParamBinding*> { &clockSwatch.binding,
                                                                     &alarmSwatch.binding,
                                                                     &formatBinding,
                                                                     &durationBinding,
                                                                     &alarmBinding })
        binding->follow();
}

void QVTL_ClockScr::Clock_SettingsPanel::resized()
{
    const auto w = getWidth();

    // Thickness and corner size are set before rebuildOutline reads them.
    outlineThickness = 1.0f;
    cornerSize = 5.0f;
    rebuildOutline();
    // The title bar is inset by 180 on each side: at a width of 800 it spans x 180 to 620.
    titleBar = { 180.0f, 60.0f, (float) w - 360.0f, 40.0f };

    // Pickers start at w - 290 and are 100 wide, while the swatches start at w - 240 and are 50
    // wide, so every control ends at w - 190 (610 at a width of 800).
    durationPicker.setBounds (w - 290, 110, 100, 40);
    alarmPicker.setBounds (w - 290, 160, 100, 40);
    formatSwitch.setBounds (w - 290, 210, 100, 40);
    clockSwatch.setBounds (w - 240, 260, 50, 40);
    alarmSwatch.setBounds (w - 240, 310, 50, 40);

    // the card ends 20 below the last swatch
    card = { 170.0f,
             10.0f,
             (float) w - 340.0f,
             (float) (int) ((float) alarmSwatch.getBottom() + 20.0f - 10.0f) };
}

//==============================================================================
QVTL_ClockScr::QVTL_ClockScr (Drak_EditorServices& editor, int screenSide)
    : Drak_ScreenInterface (juce::qv::toInt (juce::qv::ScreenType::clock))
    , side (screenSide != 0 ? 1 : 0)
    , params (editor.getParamsManager())
    , clock (params, side)
    , panel (*this, editor)
    , runningId (ParamId::clockStopperStart.of (side))
    , resetId (ParamId::clockStopperReset.of (side))
{
    addAndMakeVisible (clock);

    eyeButton.setToggleable (true);
    eyeButton.onClick = [this]
    { params.setNonAutomatableValue (nullptr, ParamId::showMeterControls, ! controlsShown()); };
    addAndMakeVisible (eyeButton);

    startButton.setName (startText);
    startButton.setToggleable (true);
    // Clicking toggles the state before onClick runs, so onClick reads the new running state.
    startButton.setClickingTogglesState (true);
    startButton.setEnabled (true);
    startButton.setToggleState (false, juce::dontSendNotification);
    startButton.setTooltip (QVTL_MetroScr::externalTooltip);
    startButton.onClick = [this]
    {
        const auto running = startButton.getToggleState();
        startButton.setName (running ? stopText : startText);
        params.setNonAutomatableValue (this, runningId, running);
    };
    addAndMakeVisible (startButton);

    resetButton.setName ("RESET TIMER");
    resetButton.setTitle ("Internal button");
    // Every click writes true; resetting carries no off state here.
    resetButton.onClick = [this] { params.setNonAutomatableValue (this, resetId, true); };
    addAndMakeVisible (resetButton);

    tab.addToScreen();

    // Both registrations live in registrations, which the destructor empties before the buttons
    // and clock are destroyed.
    registrations.push_back (params.addNonAutomatableParamListener (this, ParamId::showMeterControls));
    registrations.push_back (params.addNonAutomatableParamListener (this, runningId));
}

QVTL_ClockScr::~QVTL_ClockScr() { registrations.clear(); }

bool QVTL_ClockScr::controlsShown() const
{
    return (bool) params.getNonAutomatableValue (ParamId::showMeterControls);
}

void QVTL_ClockScr::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    if (index == runningId)
    {
        const auto running = (bool) value;
        // Set without notification, so onClick does not run and write the value back.
        startButton.setToggleState (running, juce::dontSendNotification);
        startButton.setName (running ? stopText : startText);
    }
    else if (index == ParamId::showMeterControls)
    {
        // Reads the parameter again rather than trusting value.
        const auto shown = controlsShown();
        eyeButton.setToggleState (shown, juce::dontSendNotification);
        startButton.setVisible (shown);
        resetButton.setVisible (shown);
    }
}

void QVTL_ClockScr::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
}

void QVTL_ClockScr::resized()
{
    const auto w = getWidth(), h = getHeight();

    tab.layOut (w, h);
    // The clock is fixed at 760 x 370 from (20, 90), which leaves 20 at the right and bottom of
    // the 800 x 480 design size.
    clock.setBounds (20, 90, 760, 370);
    // At a width of 800 the start button spans 258 to 383 and reset spans 417 to 542, leaving a
    // 34-wide gap centred on x 400.
    startButton.setBounds (w / 2 - 142, 17, 125, 64);
    resetButton.setBounds (w / 2 + 17, 17, 125, 64);
    eyeButton.setBounds (17, 17, 64, 64);
    repaint();
}
