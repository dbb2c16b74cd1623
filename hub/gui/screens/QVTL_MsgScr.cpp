/*
 * A caption screen with the message titles and the overlay look; it adds nothing of its own.
 */
#include "QVTL_MsgScr.h"

#include "shared_names/ScreenType.h"

QVTL_MsgScr::QVTL_MsgScr (Drak_ParamsManager& params)
    : QVTL_CaptionScr (juce::qv::toInt (juce::qv::ScreenType::message),
                       params,
                       { "MESSAGE SCREEN", "Message Settings", "Message test switch" },
                       QVTL_SettingsPanelFrame::Look::overlay)
{
}
