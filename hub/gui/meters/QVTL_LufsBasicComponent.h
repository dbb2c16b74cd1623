#pragma once

#include "gui_toolkit/QVTL_ConvexFrame.h"

#include <array>
#include <functional>

/** One readout group of the loudness screens: a large main value with four small corner texts
    in a rounded convex frame. The loudness component and the screen write its texts, colours
    and warning flag; the group only lays them out and draws them.

    A disabled group (or one inside a disabled parent) is drawn at alpha 64/255.

    Thread contract: message thread only.
*/
class QVTL_LufsBasicComponent : public juce::Component
{
public:
    enum Text
    {
        main,
        topLeft,
        bottomLeft,
        topRight,
        bottomRight
    };

    explicit QVTL_LufsBasicComponent (const juce::String& name = {});

    /** Repaints the text's box when the text changes. */
    void setText (int which, const juce::String& text);
    const juce::String& getText (int which) const noexcept { return texts[(size_t) which]; }
    juce::Rectangle<int> getBox (int which) const noexcept { return boxes[(size_t) which]; }

    /** Raises or clears the warning: red main and corner texts while raised, the normal colours
        otherwise. */
    void showWarning (bool shouldWarn);
    bool isWarning() const noexcept { return warning; }

    void mouseDown (const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Called with every mouse-down on the group, when set. */
    std::function<void (const juce::MouseEvent&)> onMouseDown;

    QVTL_ConvexFrame frame;
    juce::Colour mainColour;
    std::array<juce::Colour, 4> cornerColours; // top-left, bottom-left, top-right, bottom-right
    juce::Colour fifthColour; // kept for the warning state; not drawn
    float mainFontHeight = 30.0f, cornerFontHeight = 16.0f;

private:
    std::array<juce::String, 5> texts;
    std::array<juce::Rectangle<int>, 5> boxes;
    bool warning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_LufsBasicComponent)
};
