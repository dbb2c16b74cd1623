#pragma once

#include "Qv_ComponentWithHint.h"

/** The small gear button that opens a screen's settings: a rounded dark face with an eight-point
    gear, designed for a height of 40 px and scaled with the height. Message thread only. */
class QVTL_SettingsButton : public juce::Qv_ComponentWithHint<juce::Button>
{
public:
    QVTL_SettingsButton();

    void resized() override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    const juce::Path& getGearPath() const noexcept { return gearPath; }

    float scale = 1.0f;

private:
    juce::Path backgroundPath, gearPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_SettingsButton)
};
