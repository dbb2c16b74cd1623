#pragma once

#include "QVTL_CaptionScr.h"

/** The service screen (type 17): "SERVICE SCREEN", and a panel in the overlay look whose test
    switch writes nothing. The same for both sides. Message thread only. */
class QVTL_ServiceScr : public QVTL_CaptionScr
{
public:
    using Service_SettingsPanel = QVTL_TestSwitchPanel;

    explicit QVTL_ServiceScr (Drak_ParamsManager& params);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_ServiceScr)
};
