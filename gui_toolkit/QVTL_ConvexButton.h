#pragma once

#include "Qv_ComponentWithHint.h"

/** A rounded push button that shows its component name as its caption (the settings panels'
    action buttons). A toggled toggle button has a lighter face; a disabled one (or one with a
    disabled parent) is drawn at alpha 0.25. Message thread only. */
class QVTL_ConvexButton : public juce::Qv_ComponentWithHint<juce::Button>
{
public:
    QVTL_ConvexButton();

    /** Sets the caption; it is laid out at once when the button has a size, else at the next
        layout. */
    void setName (const juce::String& newName) override;

    void resized() override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void enablementChanged() override;

    const juce::Path& getTextPath() const noexcept { return textPath; }

private:
    juce::Path facePath, ringPath, textPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_ConvexButton)
};
