#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small square button with a cross (the screen view's unlink button, the meters dock's remove
    button). Drawn from its height h: the box is the square inset by 0.12 h, the cross a plus sign
    half as wide as the box, turned by 45 degrees. What a click does is its owner's. Message
    thread only. */
class CloseButton : public juce::Button
{
public:
    CloseButton();

    void resized() override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    const juce::Path& getBoxPath() const noexcept { return box; }
    const juce::Path& getCrossPath() const noexcept { return cross; }

private:
    juce::String text;
    juce::Path box, boxOutline, cross, textPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseButton)
};
