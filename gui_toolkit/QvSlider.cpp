/*
 * Adds a hold-to-snap mode to the hinted slider: while snapActive is set, snapValue replaces every
 * value Slider tries to move to with the stored double-click return value. Mouse enter, down, drag
 * and wheel events can only switch the flag on, through latchSnap; modifierKeysChanged sets it to
 * match the keys held, and mouseUp and mouseExit clear it.
 */
#include "QvSlider.h"

namespace juce
{
QvSlider::QvSlider (const String& name) : Qv_ComponentWithHint<Slider> (name)
{
    // Shift swaps into velocity-sensitive dragging, with sensitivity 1.0, a 1-pixel threshold and
    // no offset.
    setVelocityModeParameters (1.0, 1, 0.0, true, ModifierKeys::shiftModifier);
}

double QvSlider::setRangeWithReturnValue (NormalisableRange<double> range, double value)
{
    setNormalisableRange (range);
    setDoubleClickReturnValue (false, value, ModifierKeys::commandModifier);
    return value;
}

void QvSlider::latchSnap (const ModifierKeys& modifiers) noexcept
{
    // Only turns snap on; the key's release is seen in modifierKeysChanged.
    if (! snapActive)
        snapActive = (modifiers.getRawFlags() & snapModifiers.getRawFlags()) != 0;
}

void QvSlider::mouseEnter (const MouseEvent& e)
{
    latchSnap (e.mods);
    Qv_ComponentWithHint<Slider>::mouseEnter (e);
}

void QvSlider::mouseExit (const MouseEvent& e)
{
    snapActive = false;
    Qv_ComponentWithHint<Slider>::mouseExit (e);
}

void QvSlider::mouseDown (const MouseEvent& e)
{
    latchSnap (e.mods);
    Slider::mouseDown (e);
}

void QvSlider::mouseDrag (const MouseEvent& e)
{
    latchSnap (e.mods);
    if (isEnabled())
        Slider::mouseDrag (e);
}

void QvSlider::mouseUp (const MouseEvent& e)
{
    snapActive = false;
    Slider::mouseUp (e);
}

void QvSlider::mouseDoubleClick (const MouseEvent&) {}

void QvSlider::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    latchSnap (e.mods);
    Slider::mouseWheelMove (e, wheel);
}

void QvSlider::modifierKeysChanged (const ModifierKeys& modifiers)
{
    snapActive = (modifiers.getRawFlags() & snapModifiers.getRawFlags()) != 0;
    Slider::modifierKeysChanged (modifiers);
}

double QvSlider::snapValue (double attemptedValue, DragMode)
{
    return snapActive ? getDoubleClickReturnValue() : attemptedValue;
}

} // namespace juce
