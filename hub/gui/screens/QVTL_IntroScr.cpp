/*
 * Builds the intro screen as a caption screen in the card look, with the intro screen type and
 * three captions.
 */
#include "QVTL_IntroScr.h"

#include "hub/processor/Drak_PluginInstance.h"

#include "shared_names/ScreenType.h"

QVTL_IntroScr::QVTL_IntroScr (Drak_PluginInstance& processor, int)
    : QVTL_CaptionScr (juce::qv::toInt (juce::qv::ScreenType::intro),
                       processor.getDrakParamsManager(),
                       { "INTRO SCREEN", "Intro Settings", "Intro test switch" },
                       QVTL_SettingsPanelFrame::Look::cardInOutline)
{
    // Keeps the label off the title bar.
    panel.labelAtTitleBar = false;
}
