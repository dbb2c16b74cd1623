#pragma once

#include "Qv_ComponentWithHint.h"

/** The "settings" tab along one edge of a screen: a toggle whose state says whether the panel is
    open, with double chevrons near both ends that point the way the panel moves. `side` (0 to 3)
    is read at layout: 0 tab at the left edge, 1 along the top, 2 at the right, 3 along the
    bottom. Message thread only. */
class SettingsSideButton : public juce::Qv_ComponentWithHint<juce::Button>
{
public:
    SettingsSideButton();

    void resized() override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    int side = 0;

private:
    juce::Path textPath, offChevrons, onChevrons, tabPath, edgePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsSideButton)
};
