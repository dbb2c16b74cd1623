#pragma once

#include "gui_toolkit/Qv_ComponentWithHint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
/** Which reliefs a neumorphic component has; only the outer relief (1) is made. */
enum class NeuMorphVariant
{
    outer = 1
};

/** One soft shadow of a shape: colour, displacement, blur radius and spread (pixels). */
struct NeuShadow
{
    Colour colour;
    Point<int> offset;
    int blurRadius = 0;
    int spread = 0;
};

/** A component with a soft relief: a shadow layer ("NeuItself") that sits directly behind it in
    the same parent, larger by its margin, holding a cached picture of a light shadow towards the
    top-left and a dark one towards the bottom-right of the shape that getShape gives.

    The layer follows the component: after the first placement it draws its picture at once;
    later moves and resizes show the old picture stretched and redraw it 100 ms after the last
    change (a burst costs one redraw). The layer shows exactly while the component shows and the
    neumorphic state asks for it (setNeuState).

    Thread contract: message thread only.
*/
template <typename Base, NeuMorphVariant Variant>
class QvNeuMorphComponent : public Base
{
public:
    /** The shadow layer. timerCallback is public, so tests run the 100 ms redraw themselves. */
    class NeuItself
        : public Component
        , public ComponentListener
        , public Timer
    {
    public:
        explicit NeuItself (QvNeuMorphComponent& ownerToFollow);
        ~NeuItself() override;

        /** Draws the shadows again at once. */
        virtual void refresh();
        virtual void renderShadows();

        virtual void componentMovedOrResized (Component& component, bool wasMoved, bool wasResized) override;
        void timerCallback() override;
        void paint (Graphics& g) override;
        void resized() override {}

        /** Space around the owner's shape that the shadows need. */
        int getMargin() const noexcept { return blurRadius + spread + offset; }

        const Image& getShadowImage() const noexcept { return shadowImage; }
        int getRenderCount() const noexcept { return renderCount; }

        int kind = 1;
        Path shape;
        NeuShadow lightShadow { Colours::white, {}, 0, 0 };
        NeuShadow darkShadow { Colour (0x33000000), {}, 0, 0 };
        int spread = 0;
        int blurRadius = 12;
        int offset = 6;

    private:
        QvNeuMorphComponent& owner;
        Image shadowImage, snapshot;
        int renderCount = 0;
    };

    QvNeuMorphComponent();
    ~QvNeuMorphComponent() override;

    /** 1 shows the shadow layer; 0 (or a hidden component) shows none; 2 and 3 are the inner
        relief's states, of which this variant has no layer. */
    void setNeuState (int state);
    int getNeuState() const noexcept { return neuState; }

    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    /** The outline the shadows are drawn from, in the component's own coordinates. */
    virtual Path getShape (int blurRadius, int spread) = 0;

    NeuItself& getShadowLayer() noexcept { return *shadowLayer; }

protected:
    int neuState = 1;
    std::unique_ptr<NeuItself> shadowLayer;
    std::unique_ptr<Component> secondLayer; // the inner relief's slot; never made by this variant
};

extern template class QvNeuMorphComponent<Qv_ComponentWithHint<Component>, NeuMorphVariant::outer>;
} // namespace juce
