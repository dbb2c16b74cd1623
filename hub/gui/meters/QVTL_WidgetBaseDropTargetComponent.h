#pragma once

#include "DragAndDropTarget_Meter.h"
#include "QVTL_ToolTipWindow_LAF.h"

/** Base of screen content that lives among the meter screens without a meter slot: a drop
    target built without any parameter (it accepts no drag and shows no label or button), with a
    tooltip window of its own (300 ms delay) in the QVTL_ToolTipWindow_LAF look, a layout hook
    run after every resize and a parameter hook. A derived screen registers the parameters it
    needs for the base's listener; each callback reaches widgetParamChanged.

    Thread contract: message thread only.
*/
class QVTL_WidgetBaseDropTargetComponent : public DragAndDropTarget_Meter
{
public:
    static constexpr int tooltipDelayMs = 300;

    explicit QVTL_WidgetBaseDropTargetComponent (Drak_PluginInstance& processor);
    ~QVTL_WidgetBaseDropTargetComponent() override;

    /** The derived screen lays out its widgets. */
    virtual void layoutWidgets() = 0;
    virtual void widgetParamChanged (int index, juce::var value);

    void visibilityChanged() override {}
    void resized() override;
    void parameterHook (int index, const juce::var& value) override;

    juce::TooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }
    QVTL_ToolTipWindow_LAF& getTooltipLook() noexcept { return tooltipLook; }

private:
    juce::TooltipWindow tooltipWindow { this, tooltipDelayMs };
    QVTL_ToolTipWindow_LAF tooltipLook;

    JUCE_DECLARE_NON_COPYABLE (QVTL_WidgetBaseDropTargetComponent)
};
