/*
 * Builds the metronome screen and keeps its eye, gear and clock source buttons in step with the
 * "show meter controls" parameter. The constructor sets up the buttons, attaches the test-switch
 * panel to the gear and registers for two non-automatable parameters. widgetParamChanged reads the
 * stored value back through controlsShown rather than using the value it is handed, so a change of
 * either registered id leads to the same state. layoutWidgets places everything from the screen's
 * current width.
 */
#include "QVTL_MetroScr.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"

QVTL_MetroScr::QVTL_MetroScr (Drak_PluginInstance& hub, int screen)
    : Drak_ScreenInterface (juce::qv::toInt (juce::qv::ScreenType::metronome))
    , QVTL_WidgetBaseDropTargetComponent (hub)
    , mScreenIndex (screen > 0 ? 1 : 0)
    , panel (*this,
             &hub.getDrakParamsManager(),
             QVTL_SettingsPanelFrame::Look::cardFilled,
             "Metro Settings",
             "Metro test switch")
{
    eyeButton.setToggleable (true);
    // The eye writes the inverse of the stored value, not of its own toggle state; its look
    // changes only when the parameter listener calls back into widgetParamChanged.
    eyeButton.onClick = [this]
    { params.setNonAutomatableValue (nullptr, Drak_ParamId::showMeterControls, ! controlsShown()); };
    addAndMakeVisible (eyeButton);

    externalButton.setName ("EXTERNAL");
    externalButton.setTooltip (externalTooltip);
    externalButton.setToggleable (true);
    externalButton.setToggleState (false, juce::dontSendNotification);
    // EXTERNAL can never be pressed; its tooltip gives the reason instead.
    externalButton.setEnabled (false);
    addAndMakeVisible (externalButton);

    internalButton.setName ("INTERNAL");
    internalButton.setTitle ("Internal button");
    internalButton.setToggleable (true);
    internalButton.setToggleState (true, juce::dontSendNotification);
    // Clicking does not toggle it, so INTERNAL stays on whatever is clicked.
    internalButton.setClickingTogglesState (false);
    addAndMakeVisible (internalButton);

    panel.attachTo (*this, settingsButton);

    // The screen hears the mouse over both source buttons and their children.
    externalButton.addMouseListener (this, true);
    internalButton.addMouseListener (this, true);

    alwaysShowRegistration = params.addNonAutomatableParamListener (this, Drak_ParamId::alwaysShowWidget);
    showControlsRegistration = params.addNonAutomatableParamListener (this, Drak_ParamId::showMeterControls);
}

bool QVTL_MetroScr::controlsShown() const
{
    return (bool) params.getNonAutomatableValue (Drak_ParamId::showMeterControls);
}

void QVTL_MetroScr::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (25.0f));
    g.drawText ("METRO SCREEN", getLocalBounds(), juce::Justification::centred, true);
}

void QVTL_MetroScr::layoutWidgets()
{
    const auto w = getWidth();

    eyeButton.setBounds (17, 400, 64, 64);
    settingsButton.setBounds (QVTL_TestSwitchPanel::gearBounds (w));
    // Both source buttons are 97 wide starting 114 px from the right edge, which leaves a 17 px
    // margin; EXTERNAL sits 68 px lower, a 4 px gap below INTERNAL's 64 px.
    internalButton.setBounds (w - 114, 17, 97, 64);
    externalButton.setBounds (w - 114, 85, 97, 64);
    panel.setBounds (getLocalBounds());
    repaint();
}

void QVTL_MetroScr::widgetParamChanged (int index, juce::var)
{
    // Every other parameter is ignored.
    if (index != Drak_ParamId::showMeterControls && index != Drak_ParamId::alwaysShowWidget)
        return;

    // Reading the stored value means a change of "always show widget" just shows the current "show
    // meter controls" state.
    const auto shown = controlsShown();

    eyeButton.setToggleState (shown, juce::dontSendNotification);
    // The eye itself is never hidden, so the controls can always be brought back.
    settingsButton.setVisible (shown);
    internalButton.setVisible (shown);
    externalButton.setVisible (shown);
}
