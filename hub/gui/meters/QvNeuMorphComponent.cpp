/*
 * Implements the outer neumorphic relief. A NeuItself layer, a sibling kept directly behind the
 * owner, renders the owner's shape with a light shadow shifted up-left and a dark one down-right
 * into a cached image. As the owner's listener it follows each move or resize: it resizes itself,
 * shows a stretched snapshot while a 100 ms timer keeps restarting, and renders afresh when the
 * timer fires. The owner's stored state and its visibility decide whether the layer shows, and
 * parentHierarchyChanged keeps the layer in the owner's parent.
 */
#include "QvNeuMorphComponent.h"

#include "gui_toolkit/QvDrawing.h"

namespace juce
{
namespace
{
    // Copies the layer's shadow settings into the drawing helper's style, field for field.
    qv::ShadowStyle styleOf (const NeuShadow& shadow)
    {
        return { shadow.colour, shadow.offset, shadow.blurRadius, shadow.spread };
    }
} // namespace

template <typename Base, NeuMorphVariant Variant>
QvNeuMorphComponent<Base, Variant>::NeuItself::NeuItself (QvNeuMorphComponent& ownerToFollow)
    : owner (ownerToFollow)
{
    setName ("NeuItself");
    // The layer takes no clicks, so the mouse reaches the owner and whatever lies behind the
    // layer.
    setInterceptsMouseClicks (false, false);
    owner.addComponentListener (this);
}

template <typename Base, NeuMorphVariant Variant>
QvNeuMorphComponent<Base, Variant>::NeuItself::~NeuItself()
{
    // The owner's destructor resets the layer first, so the owner is still whole when the listener
    // is removed here.
    owner.removeComponentListener (this);
}

template <typename Base, NeuMorphVariant Variant>
void QvNeuMorphComponent<Base, Variant>::NeuItself::refresh()
{
    renderShadows();
    // Stopping the timer makes paint draw the new image rather than the snapshot.
    stopTimer();
    repaint();
}

template <typename Base, NeuMorphVariant Variant>
void QvNeuMorphComponent<Base, Variant>::NeuItself::renderShadows()
{
    // With offset 6 the light shadow moves to (-6, -6) and the dark one to (6, 6); the margin is
    // then 12 + 0 + 6 = 18 at the default blur and spread.
    lightShadow = { lightShadow.colour, { -offset, -offset }, blurRadius, spread };
    darkShadow = { darkShadow.colour, { offset, offset }, blurRadius, spread };
    shape = owner.getShape (blurRadius, spread);

    // At least 1 x 1, so a layer that has not been laid out still gets a valid image.
    shadowImage = Image (Image::ARGB, jmax (1, getWidth()), jmax (1, getHeight()), true);
    ++renderCount;
    Graphics g (shadowImage);

    // The layer is the owner's bounds grown by the margin on every side, so the shape is moved by
    // the margin to sit where the owner is.
    if (kind == 1)
    {
        const auto m = (float) getMargin();
        auto placed = shape;
        placed.applyTransform (AffineTransform::translation (m, m));

        // Only around the shape: the owner is drawn over the middle, maybe translucently.
        Path outside (placed);
        outside.addRectangle (shadowImage.getBounds().toFloat());
        // Even-odd winding of the shape plus the whole image leaves the shape's inside outside the
        // clip.
        outside.setUsingNonZeroWinding (false);
        g.reduceClipRegion (outside);

        qv::drawShadowForPathWithMode (styleOf (lightShadow), g, placed, true);
        qv::drawShadowForPathWithMode (styleOf (darkShadow), g, placed, true);
    }
    else if ((kind & 2) != 0)
    {
        // Here the layer has the owner's own bounds, so the shape is used as it is and nothing is
        // clipped.
        qv::drawShadowForPath (styleOf (lightShadow), g, shape);
        qv::drawShadowForPath (styleOf (darkShadow), g, shape);
    }
}

template <typename Base, NeuMorphVariant Variant>
void QvNeuMorphComponent<Base, Variant>::NeuItself::componentMovedOrResized (Component&,
                                                                             bool wasMoved,
                                                                             bool wasResized)
{
    if (! wasMoved && ! wasResized)
        return;

    if ((kind & 1) != 0)
        setBounds (owner.getBounds().expanded (getMargin()));
    else if ((kind & 2) != 0)
        setBounds (owner.getBounds());

    // First placement: there is no picture to stretch yet, so the shadows are rendered at once and
    // no timer starts.
    if (! shadowImage.isValid() || shadowImage.getWidth() < 1)
    {
        renderShadows();
        return;
    }

    // A running timer means a burst is under way: its first snapshot is kept and only the
    // countdown restarts. Otherwise the layer's current look is captured before the redraw.
    if (isTimerRunning())
        stopTimer();
    else
        snapshot = createComponentSnapshot (getLocalBounds(), true, 1.0f);

    // Each change restarts the 100 ms countdown, so a burst of changes ends in a single refresh.
    startTimer (100);
    repaint();
}

template <typename Base, NeuMorphVariant Variant>
void QvNeuMorphComponent<Base, Variant>::NeuItself::timerCallback()
{
    refresh();
}

template <typename Base, NeuMorphVariant Variant>
void QvNeuMorphComponent<Base, Variant>::NeuItself::paint (Graphics& g)
{
    if (! isTimerRunning())
    {
        if (shadowImage.isValid())
            g.drawImageAt (shadowImage, 0, 0);
        return;
    }

    // During a burst the snapshot is stretched to the current width on both axes: a snapshot 200
    // wide in a layer 250 wide is drawn at scale 1.25.
    if (snapshot.isValid() && snapshot.getWidth() > 0)
    {
        const float scale = (float) getWidth() / (float) snapshot.getWidth();
        g.drawImageTransformed (snapshot, AffineTransform::scale (scale));
    }
}

//==============================================================================
template <typename Base, NeuMorphVariant Variant>
QvNeuMorphComponent<Base, Variant>::QvNeuMorphComponent() : shadowLayer (std::make_unique<NeuItself> (*this))
{
}

template <typename Base, NeuMorphVariant Variant>
QvNeuMorphComponent<Base, Variant>::~QvNeuMorphComponent()
{
    // Both layers go while the owner is still whole, because NeuItself's destructor calls back
    // into the owner.
    secondLayer.reset();
    shadowLayer.reset();
}

template <typename Base, NeuMorphVariant Variant>
void QvNeuMorphComponent<Base, Variant>::setNeuState (int state)
{
    neuState = state;
    // A hidden component counts as state 0, so the layer hides along with it; neuState keeps the
    // requested state for visibilityChanged to apply again.
    const int effective = this->isVisible() ? state : 0;

    if (effective == 2 || effective == 3)
    {
        shadowLayer->setVisible (effective == 3);
        if (secondLayer != nullptr)
            secondLayer->setVisible (true);
        return;
    }

    shadowLayer->setVisible (effective == 1);
    if (secondLayer != nullptr)
        secondLayer->setVisible (false);
}

template <typename Base, NeuMorphVariant Variant>
void QvNeuMorphComponent<Base, Variant>::visibilityChanged()
{
    Base::visibilityChanged();
    // Applies the stored state again, now under the new visibility.
    setNeuState (neuState);
}

template <typename Base, NeuMorphVariant Variant>
void QvNeuMorphComponent<Base, Variant>::parentHierarchyChanged()
{
    Base::parentHierarchyChanged();
    auto* parent = this->getParentComponent();
    if (parent == nullptr)
    {
        // The layer stays only where its owner is.
        if (auto* old = shadowLayer->getParentComponent())
            old->removeChildComponent (shadowLayer.get());
        return;
    }

    // Added only when its parent differs, then placed directly behind the owner in z-order.
    if (shadowLayer->getParentComponent() != parent)
        parent->addChildComponent (shadowLayer.get());
    shadowLayer->toBehind (this);

    if (secondLayer != nullptr)
    {
        parent->addChildComponent (secondLayer.get());
        secondLayer->setInterceptsMouseClicks (false, false);
    }
}

// Explicit instantiation matching the header's extern template, so these template bodies are
// compiled here.
template class QvNeuMorphComponent<Qv_ComponentWithHint<Component>, NeuMorphVariant::outer>;
} // namespace juce
