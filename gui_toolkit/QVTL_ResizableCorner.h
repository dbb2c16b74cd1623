#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The red drag handle in an editor's bottom-right corner. It resizes its target through the
    constrainer like JUCE's corner and, while a drag is in progress, holds editor value 0 of the
    enclosing framework editor at true (false again on release), so the editor can tell a resize
    gesture from a host resize. Without an enclosing framework editor it only resizes.

    Thread contract: message thread only.
*/
class QVTL_ResizableCorner : public juce::ResizableCornerComponent
{
public:
    QVTL_ResizableCorner (juce::Component* componentToResize,
                          juce::ComponentBoundsConstrainer* constrainerToUse);
    ~QVTL_ResizableCorner() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    const juce::Path& getTriangle() const noexcept { return triangle; }

    /** True only while a drag applies its size, so a constrainer can tell it from a size that a
        host sets while the button is held. */
    bool isApplyingDrag() const noexcept { return applyingDrag; }

private:
    void setDragging (bool dragging);

    juce::Path triangle;
    bool applyingDrag = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_ResizableCorner)
};
