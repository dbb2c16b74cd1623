#pragma once

#include "QVTL_ConvexFrame.h"
#include "Qv_ComponentWithHint.h"

/** The curved "back" arrow that closes a settings panel. Designed for a height of 40 px and
    scaled with the height; drawn the same in every state. Message thread only. */
class QVTL_BackButton : public juce::Qv_ComponentWithHint<juce::Button>
{
public:
    QVTL_BackButton();

    void resized() override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    const juce::Path& getArrowPath() const noexcept { return arrowPath; }

    float scale = 1.0f;
    QVTL_ConvexFrame frame; // laid out for its scale and fill colour; not painted
    juce::Colour strokeColour { QVTL_GuiColours[QVTL_GuiColourId::text] };

private:
    juce::Path arrowPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_BackButton)
};
