#pragma once

#include "QVTL_LufsBasicComponent.h"
#include "QvMeterDataSource.h"
#include "QvMeterRefresh.h"
#include "QvScaledPicture.h"

#include "dsp_meter/MData_LUFS.h"
#include "framework/core/QvParamsManager.h"

#include <array>
#include <cstdint>

class Drak_NodesManager;
class Drak_PluginInstance;

/** The loudness meter of a loudness screen (0 left, 1 right), laid out for the screen's 800 x 480:
    the momentary loudness as a bar on an LU scale around the target, the true peak as a bar on a
    dBTP scale, both maxima as numbers beside the bars (a click on one resets it), and, through
    three readout groups that the screen owns, the integrated loudness with its extremes (A), the
    short-term loudness with the limit counts (B) and the loudness range (C).

    Once per display frame while visible it reads its record from the hub's own loudness
    measurement or the node bound to its slot (QvMeterDataSource). Every level passes
    makeFinite before it is compared or shown. The groups change only once the record says the
    measurement has run for its integration time. Every show or hide resets the readouts.

    Bar 1 always shows momentary minus target (LU) over the bar range the screen sets from the EBU
    scale; the scale labels read LU while relative values are shown, else LUFS (LU plus the
    target). The target is the screen's "LUFS TARGET" parameter, followed here.

    Thread contract: message thread only; it reads its sources as a registered reader and never
    blocks their writers.
*/
class QVTL_LufsComponent
    : public juce::Component
    , private juce::QvParamsManager::NonAutomatableParamListener
{
public:
    using Record = juce::qv::dsp_meter::MData_LUFS;
    using Source = juce::qv::QvMeterDataSource<Record>;

    static constexpr float floorLevel = Record::floorLevel;
    /** Highest level taken from a source; a maximum at or above it prints as "+INF". */
    static constexpr float ceilingLevel = 120.0f;
    static constexpr int barX = 60, barHeight = 20, barLength = 680, bar1Y = 112, bar2Y = 192;

    QVTL_LufsComponent (int screen,
                        Drak_PluginInstance& processor,
                        QVTL_LufsBasicComponent& integratedGroup,
                        QVTL_LufsBasicComponent& shortTermGroup,
                        QVTL_LufsBasicComponent& rangeGroup);
    ~QVTL_LufsComponent() override;

    /** The display-frame step: read, show, repaint. The refresh attachment calls it while the
        component is visible; tests call it directly. */
    void refresh();

    void resetAll();
    /** Integrated value and extremes (group A), clearing its warning. */
    void resetBasicA();
    /** Short-term value and limit counts (group B), and both maxima. */
    void resetBasicB();
    /** Loudness range (group C). */
    void resetBasicC();

    /** Redraws the static scale for the current size, target, EBU scale and relative setting,
        at the display scale the component was last painted at (2 before its first paint). */
    void renderBackground();

    /** The LU span of bar 1 around the target (the screen's EBU scale). */
    void setBarRange (float minimumLu, float maximumLu) noexcept;
    /** The measurement reset one maximum: clears the shown value with it. */
    void clearTruePeakMaximum();
    void clearMomentaryMaximum();

    void visibilityChanged() override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    //==============================================================================
    // Pure rules, for tests.

    /** "+INF" / "-INF" at 120 or more in magnitude, else two decimals with "+" above 0. */
    static juce::String maximumText (float value);
    /** Length in pixels of bar 1 for a momentary loudness, target and LU range. */
    static float
        momentaryBarLength (float momentary, float target, float minimumLu, float maximumLu) noexcept;
    static float truePeakBarLength (double truePeak) noexcept;
    /** Label under tick i (odd, 1 to 27) of the momentary scale. */
    static juce::String momentaryLabel (int tick, int ebuScale, bool relative, float target);
    /** Label above tick i of the true-peak scale, or empty where the scale has none. */
    static juce::String truePeakLabel (int tick);
    /** Every level of the record made finite and held to the meter's range; a range that is no
        number reads as "none yet" (-1). */
    static void makeFinite (Record& record) noexcept;

    //==============================================================================
    Source& getDataSource() noexcept { return source; }
    const Record& getRecord() const noexcept { return record; }
    bool isRefreshAttached() const noexcept { return refreshAttachment.isAttached(); }
    float getBar1Length() const noexcept;
    float getBar2Length() const noexcept { return truePeakBarLength (shownTruePeak); }
    float getTarget() const noexcept { return target; }
    juce::Rectangle<int> getMomentaryMaximumBox() const noexcept { return momentaryMaxBox; }
    juce::Rectangle<int> getTruePeakMaximumBox() const noexcept { return truePeakMaxBox; }
    float getShownMomentaryMaximum() const noexcept { return shownMomentaryMax; }
    float getShownTruePeakMaximum() const noexcept { return shownTruePeakMax; }
    const juce::Image& getBackground() const noexcept { return background.getImage(); }

private:
    struct Ids
    {
        int slot, truePeakReset, momentaryReset, ebuScale, showRelative, target;
    };

    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;
    void toggleTrigger (int id);
    void drawBackground (juce::Graphics& g) const;

    juce::QvParamsManager& params;
    Drak_NodesManager& registry;
    const int screen;
    const Ids ids;

    Record record;
    Source source;

    double shownTruePeak = floorLevel;
    float shownMomentary = floorLevel, shownShortTerm = floorLevel, shownIntegrated = floorLevel,
          shownRange = -1.0f;
    std::uint32_t shownUnderLimit = 0, shownOverLimit = 0;
    float shownTruePeakMax = floorLevel, shownMomentaryMax = floorLevel;
    float shownIntegratedMin = ceilingLevel, shownIntegratedMax = floorLevel;
    bool shownWarning = false;

    QVTL_LufsBasicComponent &groupA, &groupB, &groupC;
    juce::qv::QvScaledPicture background;
    float backgroundScale = 2.0f;
    // Bar 1 in LU around the target; -36 to +18 is -59 to -5 LUFS at the default target.
    float bar1Min = -36.0f, bar1Max = 18.0f;
    float target = -23.0f;
    float textFontHeight = 12.0f;
    juce::Rectangle<int> momentaryMaxBox { 745, 112, 50, 20 }, truePeakMaxBox { 745, 192, 50, 20 };

    juce::qv::QvMeterRefresh refreshAttachment { *this, [this] { refresh(); } };
    std::array<juce::QvParamsManager::NonAutomatableListenerHandle, 2> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_LufsComponent)
};
