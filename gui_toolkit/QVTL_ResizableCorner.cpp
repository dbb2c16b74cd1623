/*
 * Resizes its target through JUCE's corner component and tells an enclosing framework editor about
 * the gesture: press and release run the base handler first, then set editor value 0 to true or
 * false. Each drag step raises applyingDrag only while the base applies the new size.
 */
#include "QVTL_ResizableCorner.h"

#include "framework/plugin/QvPluginEditor.h"

using namespace juce;

QVTL_ResizableCorner::QVTL_ResizableCorner (Component* componentToResize,
                                            ComponentBoundsConstrainer* constrainerToUse)
    : ResizableCornerComponent (componentToResize, constrainerToUse)
{
}

QVTL_ResizableCorner::~QVTL_ResizableCorner() = default;

void QVTL_ResizableCorner::setDragging (bool dragging)
{
    if (auto* editor = findParentComponentOfClass<QvPluginEditor>())
        editor->setEditorParameter (nullptr, 0, dragging);
}

void QVTL_ResizableCorner::mouseDown (const MouseEvent& e)
{
    ResizableCornerComponent::mouseDown (e);
    setDragging (true);
}

void QVTL_ResizableCorner::mouseDrag (const MouseEvent& e)
{
    // Puts back the previous value once the base drag returns.
    const ScopedValueSetter<bool> applying (applyingDrag, true);
    ResizableCornerComponent::mouseDrag (e);
}

void QVTL_ResizableCorner::mouseUp (const MouseEvent& e)
{
    ResizableCornerComponent::mouseUp (e);
    setDragging (false);
}

void QVTL_ResizableCorner::paint (Graphics& g)
{
    g.setColour (Colours::red);
    g.fillPath (triangle);
}

void QVTL_ResizableCorner::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    triangle.clear();
    // A right-angled triangle filling the bottom-right half of the bounds.
    triangle.addTriangle (0.0f, h, w, h, w, 0.0f);
}
