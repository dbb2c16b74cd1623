#pragma once

#include "QVTL_CaptionScr.h"

class Drak_PluginInstance;

/** The intro screen (type 0): "INTRO SCREEN", and a panel in the card look whose test switch
    writes nothing. The screen index does not change it. Message thread only. */
class QVTL_IntroScr : public QVTL_CaptionScr
{
public:
    using Intro_SettingsPanel = QVTL_TestSwitchPanel;

    QVTL_IntroScr (Drak_PluginInstance& processor, int screenIndex);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_IntroScr)
};
