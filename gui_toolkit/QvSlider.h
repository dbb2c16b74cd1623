#pragma once

#include "Qv_ComponentWithHint.h"

namespace juce
{
/** The toolkit's slider base: a hinted juce::Slider on which a click, drag or wheel turn with the
    command key held (Ctrl here, Cmd on macOS) puts the slider to its double-click return value,
    and on which a double click does nothing. Pressing or releasing the key while over the slider
    switches at once; releasing the mouse or leaving the slider ends it.

    Thread contract: message thread only.
*/
class QvSlider : public Qv_ComponentWithHint<Slider>
{
public:
    explicit QvSlider (const String& name);

    /** Takes the range, and the value as the one the command-key click returns to (double clicks
        stay off); returns the value. */
    double setRangeWithReturnValue (NormalisableRange<double> range, double value);

    void mouseEnter (const MouseEvent& e) override;
    void mouseExit (const MouseEvent& e) override;
    void mouseDown (const MouseEvent& e) override;
    void mouseDrag (const MouseEvent& e) override;
    void mouseUp (const MouseEvent& e) override;
    void mouseDoubleClick (const MouseEvent& e) override;
    void mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel) override;
    void modifierKeysChanged (const ModifierKeys& modifiers) override;

    /** The double-click return value while the snap key is held, else the attempted value. */
    double snapValue (double attemptedValue, DragMode dragMode) override;

    bool isSnapActive() const noexcept { return snapActive; }

    ModifierKeys snapModifiers { ModifierKeys::commandModifier };

private:
    void latchSnap (const ModifierKeys& modifiers) noexcept;

    bool snapActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvSlider)
};

} // namespace juce
