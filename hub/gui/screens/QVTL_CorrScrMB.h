#pragma once

#include "Drak_ScreenInterface.h"
#include "QVTL_SettingsTab.h"
#include "QVTL_SwitchRowsPanel.h"

#include "dsp_meter/MData_Correl_WMB.h"
#include "gui_toolkit/QvVBlankComponentAnimator.h"
#include "hub/gui/meters/DragAndDropTarget_Meter.h"
#include "hub/gui/meters/QVTL_MbCorrComponent.h"
#include "hub/gui/meters/QVTL_SCorrelChart.h"
#include "hub/gui/meters/QvMeterDataSource.h"
#include "hub/gui/meters/QvMeterRefresh.h"

/** The panel of the correlation screens: "Show main phase meter", "Use standard colors" and
    "Num of bars" (30, 10 or 3: the side's correlation variant, which makes the screen view show
    the screen of that band count). */
class QVTL_CorrSettingsPanel : public QVTL_SwitchRowsPanel
{
public:
    QVTL_CorrSettingsPanel (Drak_ScreenInterface& owner, Drak_ParamsManager& params, int side);

    /** The variant choice 1 ("10") writes 1, 2 or more ("3") writes 2, anything else ("30") 0. */
    static int variantOfChoice (int choice) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_CorrSettingsPanel)
};

/** The correlation screen of one side in mode 0, 1 or 2 (types 10, 11, 12: 30, 10 or 3 bands):
    the band bars, each with the hold mark of its lowest recent value, over the main phase meter
    that the user may hide, and the settings tab with its panel. It is the side's correlation
    slot of its mode; a slot bound to the hub itself reads the hub's own measurement of the mode,
    any other binding the node updater of the slot.

    Once per display frame while visible it reads one record and hands the wide-band correlation
    to the phase meter and the bands to the bars. It writes no parameter: the unit's phase value
    has one writer, the hardware side, which computes it from the same response.

    Thread contract: message thread only.
*/
template <int Mode>
class QVTL_CorrScrMB
    : public Drak_ScreenInterface
    , public DragAndDropTarget_Meter
{
public:
    using CORR_SettingsPanel = QVTL_CorrSettingsPanel;
    using Bars = QVTL_MbCorrComponent<Mode>;
    using Record = juce::qv::dsp_meter::MData_Correl_WMB;
    using Source = juce::qv::QvMeterDataSource<Record>;

    static constexpr int numBands = Bars::numBars;

    static juce::Rectangle<int> barsArea() noexcept { return { 15, 15, 770, 370 }; }
    // tall enough for its ruler (330 to 380 of the chart), which lies below the bars
    static juce::Rectangle<int> chartArea() noexcept { return { 115, 90, 560, 380 }; }

    QVTL_CorrScrMB (Drak_PluginInstance& processor, int side);
    ~QVTL_CorrScrMB() override;

    /** The display-frame step: read, update the phase meter and the bars, repaint. The refresh
        attachment calls it while the screen is visible; tests call it directly. */
    void refresh();

    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;
    void resized() override;
    /** The drop target's own move handling does not run here. */
    void mouseMove (const juce::MouseEvent&) override {}
    void parameterHook (int index, const juce::var& value) override;

    const int side, slotId, showPhaseId;

    Source& getDataSource() noexcept { return source; }
    const Record& getRecord() const noexcept { return record; }
    bool isRefreshAttached() const noexcept { return refreshAttachment.isAttached(); }

    juce::QvVBlankComponentAnimator animator;
    Bars bars;
    QVTL_SCorrelChart chart;
    CORR_SettingsPanel panel;
    QVTL_SettingsTab tab { *this, panel, animator };

private:
    Source source;
    Record record;

    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> registrations;
    juce::qv::QvMeterRefresh refreshAttachment { *this, [this] { refresh(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_CorrScrMB)
};

extern template class QVTL_CorrScrMB<0>;
extern template class QVTL_CorrScrMB<1>;
extern template class QVTL_CorrScrMB<2>;
