#pragma once

#include "QVTL_CaptionScr.h"

/** The message screen (type 16): "MESSAGE SCREEN", and a panel in the overlay look whose test
    switch writes nothing. The same for both sides. Message thread only. */
class QVTL_MsgScr : public QVTL_CaptionScr
{
public:
    using Msg_SettingsPanel = QVTL_TestSwitchPanel;

    explicit QVTL_MsgScr (Drak_ParamsManager& params);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_MsgScr)
};
