/*
 * A caption screen with the service titles and the overlay look; it adds nothing of its own.
 */
#include "QVTL_ServiceScr.h"

#include "shared_names/ScreenType.h"

QVTL_ServiceScr::QVTL_ServiceScr (Drak_ParamsManager& params)
    : QVTL_CaptionScr (juce::qv::toInt (juce::qv::ScreenType::service),
                       params,
                       { "SERVICE SCREEN", "Service Settings", "Service test switch" },
                       QVTL_SettingsPanelFrame::Look::overlay)
{
}
