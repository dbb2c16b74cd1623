/*
 * Base for content screens without a meter slot: it sets up a tooltip window with its own look,
 * runs the derived layout after each resize and forwards parameter callbacks to
 * widgetParamChanged.
 */
#include "QVTL_WidgetBaseDropTargetComponent.h"

QVTL_WidgetBaseDropTargetComponent::QVTL_WidgetBaseDropTargetComponent (Drak_PluginInstance& hub)
    : DragAndDropTarget_Meter (hub, -1, -1, -1, -1)
{
    // Set in the body because tooltipLook is declared, and so built, after tooltipWindow.
    tooltipWindow.setLookAndFeel (&tooltipLook);
    // Non-opaque so the area outside the rounded corners shows what lies behind.
    tooltipWindow.setOpaque (false);
}

// Members are destroyed in reverse order, so tooltipLook goes before tooltipWindow; that is why
// the look is removed here first.
QVTL_WidgetBaseDropTargetComponent::~QVTL_WidgetBaseDropTargetComponent()
{
    // the window must not paint with a look that is already gone
    tooltipWindow.setLookAndFeel (nullptr);
}

void QVTL_WidgetBaseDropTargetComponent::widgetParamChanged (int, juce::var) {}

void QVTL_WidgetBaseDropTargetComponent::resized()
{
    // Base layout first, so layoutWidgets sees the final bounds.
    DragAndDropTarget_Meter::resized();
    layoutWidgets();
}

void QVTL_WidgetBaseDropTargetComponent::parameterHook (int index, const juce::var& value)
{
    widgetParamChanged (index, value);
}
