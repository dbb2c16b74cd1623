#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the screens' tooltip windows: a dark translucent rounded box with light text,
    wrapped at 400 px, placed beside the mouse on the side with more room and kept inside the
    parent. Message thread only, like the window that uses it.
*/
class QVTL_ToolTipWindow_LAF : public juce::LookAndFeel_V4
{
public:
    static constexpr float maxTextWidth = 400.0f;
    static constexpr int padding = 10;

    QVTL_ToolTipWindow_LAF() = default;

    static juce::TextLayout createTooltipLayout (const juce::String& text, juce::Colour colour);

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText,
                                           juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

private:
    JUCE_DECLARE_NON_COPYABLE (QVTL_ToolTipWindow_LAF)
};
