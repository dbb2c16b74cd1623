#pragma once

#include "Drak_ScreenInterface.h"
#include "QVTL_TestSwitchPanel.h"

#include "framework/core/QvParamsManager.h"
#include "gui_toolkit/QVTL_SettingsButton.h"

class Drak_ParamsManager;

/** A screen that shows only its name in large letters on the dark screen background, with a gear
    button that opens a panel holding a test switch (intro, message and service screens). What the
    unit shows in these modes is its own business; the window only mirrors the mode.

    Thread contract: message thread only.
*/
class QVTL_CaptionScr
    : public Drak_ScreenInterface
    , public juce::Component
    , public juce::QvParamsManager::NonAutomatableParamListener
{
public:
    static constexpr float captionHeight = 45.0f;

    struct Texts
    {
        const char* caption;
        const char* panelTitle;
        const char* rowLabel;
    };

    QVTL_CaptionScr (int screenType,
                     Drak_ParamsManager& params,
                     const Texts& texts,
                     QVTL_SettingsPanelFrame::Look look);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void nonAutomatableParamValueChanged (int, const juce::var&) override {}

    const juce::String& getCaption() const noexcept { return caption; }

    Drak_ParamsManager* mParams;
    QVTL_SettingsButton settingsButton;
    QVTL_TestSwitchPanel panel;

private:
    const juce::String caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_CaptionScr)
};
