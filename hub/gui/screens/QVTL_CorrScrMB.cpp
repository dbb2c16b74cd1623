/*
 * Builds the three correlation screens and their settings panel. Parameter callbacks show or hide
 * the phase chart, or move the data source to the slot's binding. While attached, refresh reads
 * one record per frame into the chart and the bars, and visibilityChanged sizes the record's bands
 * before the attachment is updated.
 */
#include "QVTL_CorrScrMB.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "hub/gui/meters/MeterSlotHolder.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/node_link/ShmPipelines.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"

namespace
{
namespace ParamId = Drak_ParamId;

// Indexed by Mode: 0 is the 30-band slot, 1 the 10-band slot and 2 the 3-band slot.
constexpr ParamId::Pair slotIds[] = { ParamId::correlation30Slot,
                                      ParamId::correlation10Slot,
                                      ParamId::correlation3Slot };
} // namespace

//==============================================================================
QVTL_CorrSettingsPanel::QVTL_CorrSettingsPanel (Drak_ScreenInterface& screen,
                                                Drak_ParamsManager& manager,
                                                int side)
    : QVTL_SwitchRowsPanel (screen, manager, "Correlation")
{
    addRow ("Show main phase meter", 2.0f, ParamId::correlationShowPhase.of (side), { "ok" });
    addRow ("Use standard colors", 2.0f, ParamId::correlationScaleColour.of (side), { "ok" });
    // The variant row converts both ways: the writer maps the selected index through
    // variantOfChoice, and the reader keeps a stored 1 or 2 and shows anything else, such as 5, as
    // "30".
    addRow (
        "Num of bars",
        2.0f,
        ParamId::correlationVariant.of (side),
        { "30", "10", "3" },
        [] (const QVTL_SettingsSwitch& s) { return juce::var (variantOfChoice (s.getSelectedIndex())); },
        [] (const juce::var& value, const QVTL_SettingsSwitch&) -> std::optional<int>
        {
            const auto variant = (int) value;
            return variant == 1 || variant == 2 ? variant : 0;
        });
    // Called once all three rows exist.
    followParameters();
}

int QVTL_CorrSettingsPanel::variantOfChoice (int choice) noexcept
{
    // Choice 3 gives 2, and a choice of -1 gives 0.
    return choice == 1 ? 1 : (choice >= 2 ? 2 : 0);
}

//==============================================================================
template <int Mode>
QVTL_CorrScrMB<Mode>::QVTL_CorrScrMB (Drak_PluginInstance& hub, int screenSide)
    : Drak_ScreenInterface (juce::qv::toInt (juce::qv::ScreenType::correlation30) + Mode)
    , DragAndDropTarget_Meter (hub, juce::qv::meterSlotHolderOf (slotIds[Mode].of (screenSide)))
    , side (screenSide != 0 ? 1 : 0)
    , slotId (slotIds[Mode].of (side))
    , showPhaseId (ParamId::correlationShowPhase.of (side))
    , bars (hub, side)
    , chart (hub, side)
    , panel (*this, hub.getDrakParamsManager(), side)
    , source (Source::readerOf (hub.getCorrelPipeline (Mode)),
              Source::readerOf (hub.getNodesManager().getCorrelationPipeline (side, Mode).getTypedUpdater()))
{
    // The screen type is correlation30 plus Mode, and any non-zero side counts as side 1 for the
    // ids, the panel and the pipelines.
    setName ("CORR window");

    addAndMakeVisible (chart);
    // Clicks pass through the chart, and the bars take them; the screen also hears the mouse
    // events of the bars and of their children.
    chart.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (bars);
    bars.setInterceptsMouseClicks (true, false);
    bars.addMouseListener (this, true);

    tab.addToScreen();

    // the first calls choose the source and show or hide the phase meter
    registrations.push_back (params.addNonAutomatableParamListener (this, slotId));
    registrations.push_back (params.addNonAutomatableParamListener (this, showPhaseId));
}

template <int Mode>
QVTL_CorrScrMB<Mode>::~QVTL_CorrScrMB()
{
    // Dropping the handles in the body ends them before any member, the refresh attachment
    // included, is destroyed.
    registrations.clear();
}

template <int Mode>
void QVTL_CorrScrMB<Mode>::parameterHook (int index, const juce::var& value)
{
    if (index == showPhaseId)
        chart.setVisible ((bool) value);
    else if (index == slotId)
        source.followSlot (value, registry);
}

template <int Mode>
void QVTL_CorrScrMB<Mode>::refresh()
{
    // One read serves both updates, so the chart and the bars show the same record.
    source.read (record);
    chart.updatePhase (record.mainPhase);
    bars.updateBands (record);
    repaint();
}

template <int Mode>
void QVTL_CorrScrMB<Mode>::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
}

// The bands are resized only while detached, so never while a refresh is running.
template <int Mode>
void QVTL_CorrScrMB<Mode>::visibilityChanged()
{
    // the readers fill as many bands as the record holds
    if (isVisible() && ! refreshAttachment.isAttached() && (int) record.bands.size() != numBands)
        record.bands.resize ((size_t) numBands);

    refreshAttachment.update();
}

template <int Mode>
void QVTL_CorrScrMB<Mode>::resized()
{
    DragAndDropTarget_Meter::resized();
    tab.layOut (getWidth(), getHeight());
    chart.setBounds (chartArea());
    bars.setBounds (barsArea());

    // While detached, each layout retries the visibility step, so the attachment can start once
    // the screen has been sized.
    if (! refreshAttachment.isAttached())
        visibilityChanged();
}

// Explicit instantiations for the three modes, matching the extern declarations in the header.
template class QVTL_CorrScrMB<0>;
template class QVTL_CorrScrMB<1>;
template class QVTL_CorrScrMB<2>;
