/*
 * Places the two screen views and the metal frame in the 1942 x 632 frame units, scales all three
 * together to the component's width, and passes changes of the left and right VU-variant
 * parameters to the views. The constructor sets the bounds, stacks the children, connects both
 * views to the one animator and registers for both variant ids; the destructor takes these down
 * again. Each change picks a side, decides whether to animate and calls showVuVariantOn for one or
 * both views.
 */
#include "Drak_MainView.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "hub/gui/screens/Drak_ScreenInterface.h"
#include "hub/node_link/NodeEntry.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"

namespace ParamId = Drak_ParamId;

juce::Rectangle<int> Drak_MainView::viewBounds (int side) noexcept
{
    // Any nonzero side counts as the right view, the same test getView uses.
    return { side != 0 ? 1030 : 114,
             48,
             Drak_ScreenInterface::designWidth,
             Drak_ScreenInterface::designHeight };
}

Drak_MainView::Drak_MainView (Drak_PluginEditor& editor, Drak_ParamsManager& paramsToUse)
    : params (paramsToUse), leftView (editor, 0, animator), rightView (editor, 1, animator)
{
    leftView.setBounds (viewBounds (0));
    rightView.setBounds (viewBounds (1));
    frame.setBounds (0, 0, frameWidth, frameHeight);

    // the frame last, so it lies on top of both views
    addAndMakeVisible (leftView);
    addAndMakeVisible (rightView);
    addAndMakeVisible (frame);
    setOpaque (true);

    // Both views listen to the same animator, which is why the animate decision below looks at its
    // task list.
    animator.addActionListener (&leftView);
    animator.addActionListener (&rightView);

    for (auto id : { ParamId::vuVariant.left, ParamId::vuVariant.right })
        registrations.push_back (params.addNonAutomatableParamListener (this, id));
}

Drak_MainView::~Drak_MainView()
{
    animator.removeActionListener (&leftView);
    animator.removeActionListener (&rightView);
    // Listeners are removed and pending animations cancelled while both views still exist.
    animator.cancelAllAnimations();
    registrations.clear();
}

void Drak_MainView::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
}

void Drak_MainView::resized()
{
    // Only the width sets the factor: at a width of 971 it is 0.5, so all three children draw at
    // half their frame-unit size. The height is not consulted.
    const auto s = (float) getWidth() / (float) frameWidth;
    const auto scale = juce::AffineTransform::scale (s);

    for (juce::Component* c : { static_cast<juce::Component*> (&leftView),
                                static_cast<juce::Component*> (&rightView),
                                static_cast<juce::Component*> (&frame) })
        c->setTransform (scale);
}

void Drak_MainView::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    // A negative side means the index is neither variant id, and the change is dropped.
    const auto side = ParamId::screenOf (ParamId::vuVariant, index);
    if (side < 0)
        return;

    const auto variant = (int) value;
    // Changes during a state load, or while earlier animations are still queued, are applied at
    // once without animating.
    const auto animate = ! params.isStateLoading() && animator.getTasks().isEmpty();

    // The quad variant goes to both views whatever the single-VU node entry holds.
    if (variant == ParamId::quadVuVariant)
    {
        showVuVariantOn (0, variant, animate, mVuClickScreen);
        showVuVariantOn (1, variant, animate, mVuClickScreen);
        return;
    }

    // a single cell shows the node that the zoom took from the cell
    const auto entryValue = params.getNonAutomatableValue (ParamId::singleVuNodeEntry);
    if (! juce::NodeEntry::holdsNode (entryValue))
        return;

    showVuVariantOn (side, variant, animate, mVuClickScreen);

    // A stereo node also shows the variant on the other side: if side 0 changed, 1 - side is 1.
    if (juce::NodeEntry::fromVar (entryValue).isStereo == 1)
        showVuVariantOn (1 - side, variant, animate, mVuClickScreen);
}

void Drak_MainView::showVuVariantOn (int side, int variant, bool animate, int partnerSide)
{
    getView (side).showVuVariant (variant, animate, partnerSide);
}
