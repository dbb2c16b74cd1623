#pragma once

#include "Drak_ClippDiode.h"
#include "KMeter_MonitorHorizontal.h"
#include "K_MeterDbToDimensionTranslator.h"
#include "K_MeterRullerHorizontal.h"
#include "QvMeterDataSource.h"
#include "QvMeterRefresh.h"

#include "dsp_meter/MData_KMTR.h"
#include "dsp_meter/OverCountSinceReset.h"
#include "framework/core/QvParamsManager.h"

#include <array>
#include <cstdint>

class Drak_NodesManager;
class Drak_PluginInstance;

/** The K-meter of one screen (0 left, 1 right): a peak and an average bar per channel on one
    K-scale ruler (K-12, K-14 or K-20), a clip diode at the end of each bar, the held values as
    numbers and an OVER count per channel.

    Once per display frame while visible it reads its record from the hub's own K-meter or the
    node bound to its slot (QvMeterDataSource) and shows it. A diode lights when its bar reaches
    full scale or its channel's OVER count rises, and stays lit until a click inside the meter,
    which also clears the held texts and counts and posts "resetKMeterClips" for its screen, so
    the source releases its held values and counts from 0 again. Until the source has done so the
    counts are shown as their rise since the click.

    Levels from the source pass through one gate (juce::qv::finiteMeterLevel) before anything
    uses them, so a NaN reads as the floor and an infinity as the scale's end.

    Thread contract: message thread only; it reads its sources as a registered reader (the editor
    registers the message thread) and never blocks their writers.
*/
class QVTL_KMeterComponent
    : public juce::Component
    , private juce::QvParamsManager::NonAutomatableParamListener
{
public:
    using Record = juce::qv::dsp_meter::MData_KMTR<2>;
    using Source = juce::qv::QvMeterDataSource<Record>;

    /** Highest level taken from a source (K-scale dB): above any reading a K-20 meter can give. */
    static constexpr float ceilingDb = 60.0f;

    QVTL_KMeterComponent (Drak_PluginInstance& processor, int screen);
    ~QVTL_KMeterComponent() override;

    /** The display-frame step: read, show, repaint. The refresh attachment calls it while the
        meter is visible; tests call it directly. */
    void refresh();

    void visibilityChanged() override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** "---" at or below -66, else one decimal. */
    static juce::String heldText (float levelDb);
    /** Plain digits up to 9999; above, "m*10^e" with the mantissa to three decimals. */
    static juce::String overCountText (std::uint64_t count);
    /** Every level of the record made finite and held to the meter's range. */
    static void makeFinite (Record& record) noexcept;

    //==============================================================================
    // Parts, for the screen and for tests. Bars, diodes and held labels: peak left, peak right,
    // average left, average right.
    enum Part
    {
        peakLeft,
        peakRight,
        averageLeft,
        averageRight
    };

    KMeter_MonitorHorizontal& getBar (int part) noexcept { return *bars[(size_t) part]; }
    Drak_ClippDiode& getDiode (int part) noexcept { return diodes[(size_t) part]; }
    juce::Label& getHeldLabel (int part) noexcept { return heldLabels[(size_t) part]; }
    juce::Label& getOverLabel (int channel) noexcept { return overLabels[(size_t) channel]; }
    K_MeterRullerHorizontal& getRuler() noexcept { return ruler; }
    const K_MeterDbToDimensionTranslator& getTranslator() const noexcept { return translator; }
    Source& getDataSource() noexcept { return source; }
    const Record& getRecord() const noexcept { return record; }
    juce::Rectangle<int> getClickArea() const noexcept { return clickArea; }
    bool isRefreshAttached() const noexcept { return refreshAttachment.isAttached(); }

private:
    struct Ids
    {
        int slot, mode, showPeaks, standardColours, showOvers;
    };

    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;
    void showOverCounts();
    void resetClips();

    Drak_PluginInstance& processor;
    juce::QvParamsManager& params;
    Drak_NodesManager& registry;
    const int screen;
    const Ids ids;

    Record record;
    Source source;
    K_MeterDbToDimensionTranslator translator;

    juce::Label leftLabel, rightLabel;
    std::array<juce::Label, 2> overLabels;
    std::array<std::uint64_t, 2> shownOverCounts {};
    std::array<juce::qv::dsp_meter::OverCountSinceReset, 2> overSinceReset;
    std::array<std::uint64_t, 2> lastOverCounts {}; // as shown by the previous frame
    std::array<Drak_ClippDiode, 4> diodes;
    std::array<std::unique_ptr<KMeter_MonitorHorizontal>, 4> bars;
    std::array<juce::Label, 4> heldLabels;
    std::array<juce::Label, 4> nameLabels; // "PEAK", "AVG", "AVG", "PEAK" from the top
    K_MeterRullerHorizontal ruler { translator };
    bool showOvers = true, showPeaks = true;
    juce::Rectangle<int> clickArea;

    juce::qv::QvMeterRefresh refreshAttachment { *this, [this] { refresh(); } };
    std::array<juce::QvParamsManager::NonAutomatableListenerHandle, 6> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_KMeterComponent)
};
