/*
 * Builds a caption screen: the panel is attached to the gear button once at construction, paint
 * draws the caption centred over the screen background, and resized places the gear and the panel.
 */
#include "QVTL_CaptionScr.h"

#include "gui_toolkit/QVTL_Colours.h"

QVTL_CaptionScr::QVTL_CaptionScr (int screenType,
                                  Drak_ParamsManager& params,
                                  const Texts& texts,
                                  QVTL_SettingsPanelFrame::Look look)
    : Drak_ScreenInterface (screenType)
    , mParams (&params)
    , panel (*this, &params, look, texts.panelTitle, texts.rowLabel)
    , caption (texts.caption)
{
    panel.attachTo (*this, settingsButton);
}

void QVTL_CaptionScr::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (captionHeight));
    g.drawText (caption, getLocalBounds(), juce::Justification::centred, true);
}

void QVTL_CaptionScr::resized()
{
    // The gear's place comes from the test-switch panel's own rule for this width.
    settingsButton.setBounds (QVTL_TestSwitchPanel::gearBounds (getWidth()));
    // The panel spans the whole screen.
    panel.setBounds (getLocalBounds());
    repaint();
}
