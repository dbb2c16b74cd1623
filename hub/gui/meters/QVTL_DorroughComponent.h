#pragma once

#include "QvMeterDataSource.h"
#include "QvMeterRefresh.h"
#include "QvScaledPicture.h"

#include "dsp_meter/MData_Dorr.h"
#include "framework/core/QvParamsManager.h"

#include <array>
#include <vector>

class Drak_NodesManager;
class Drak_PluginInstance;

/** The LED-bar meter of one screen (0 left, 1 right): 40 LEDs in green, yellow and red zones, lit
    from the left in proportion to the level, over a printed scale in a bezel. The meter type
    chooses the range, the zones and the scale: type 3 shows two straight bars (one per channel),
    every other type one bar bent along a wide arc.

    Once per display frame while visible it reads its record from the hub's own LED-bar meter or
    the node bound to its slot (QvMeterDataSource), smooths the level of each bar half way toward
    the reading (a mono node, or type 3 fed by one, shows its one channel on both bars; channel
    roles 2 and 3 pick the first or second channel; a stereo node on one bar shows the louder) and
    turns it into a count of lit LEDs. Only the lit outlines of zones whose count changed are
    rebuilt; the bezel, LEDs and scale are built on layout, the bezel as an image at twice the size.

    Readings pass the non-finite gate: NaN and the infinities read as the floor, so they light
    nothing.

    Thread contract: message thread only; it reads its sources as a registered reader (the editor
    registers the message thread) and never blocks their writers.
*/
class QVTL_DorroughComponent
    : public juce::Component
    , private juce::QvParamsManager::NonAutomatableParamListener
{
public:
    using Record = juce::qv::dsp_meter::MData_Dorr<2>;
    using Source = juce::qv::QvMeterDataSource<Record>;

    static constexpr int numLeds = 40;
    static constexpr int numZones = 3;
    static constexpr int twoBarType = 3;
    /** Highest level taken from a source: far above the top of every type's scale. */
    static constexpr float ceilingDb = 60.0f;

    /** The level range of a type and its zone boundaries (LED indexes B1 to B5). */
    struct TypeTable
    {
        float bottom, middle, top;
        std::array<int, 5> boundaries;
    };

    QVTL_DorroughComponent (Drak_PluginInstance& processor, int screen);
    ~QVTL_DorroughComponent() override;

    /** Chooses the source and how the record's two levels feed the bars (channel role: 0 one
        channel, 1 both, 2 the first, 3 the second). */
    void setIsInternalMeasurement (bool internal, int type, int channelRole);

    /** Lights the LEDs of a bar (0 or 1) for a level in dB. */
    void updateLeds (int bar, float levelDb);

    /** The display-frame step: read, smooth, light, repaint. The refresh attachment calls it
        while the meter is visible; tests call it directly. */
    void refresh();

    void visibilityChanged() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** The LEDs lit for a level under a table. */
    static int litCountFor (float levelDb, const TypeTable& table) noexcept;
    /** The zone (0 green, 1 yellow, 2 red) of an LED under a table's boundaries. */
    static int zoneOf (int led, const TypeTable& table) noexcept;

    //==============================================================================
    // State, for the screen and for tests.
    Source& getDataSource() noexcept { return source; }
    const TypeTable& getTable() const noexcept { return table; }
    int getType() const noexcept { return type; }
    int getLitCount (int bar) const noexcept { return numLeds - unlitCounts[(size_t) bar]; }
    int getZoneLitCount (int bar, int zone) const noexcept
    {
        return zoneLitCounts[(size_t) bar][(size_t) zone];
    }
    const juce::Path& getLitPath (int bar, int zone) const noexcept
    {
        return litPaths[(size_t) bar][(size_t) zone];
    }
    const juce::Path& getLedOutline (int bar, int led) const noexcept
    {
        return ledOutlines[(size_t) bar][(size_t) led];
    }
    float getSmoothed (int bar) const noexcept { return smoothed[(size_t) bar]; }
    /** The scale labels' outlines, one per label from the bottom of the scale up. */
    const std::vector<juce::Path>& getLabelOutlines() const noexcept { return labelOutlines; }
    /** Lit zone paths rebuilt so far. */
    int getLitPathRebuilds() const noexcept { return litPathRebuilds; }
    bool isRefreshAttached() const noexcept { return refreshAttachment.isAttached(); }

private:
    struct Ids
    {
        int slot, name, colour, type;
    };
    using ZonePaths = std::array<juce::Path, numZones>;

    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;
    void applyType (int newType);
    void followSlot (const juce::var& slotValue);
    void invalidateCounts() noexcept;
    void drawBezel (juce::Graphics& g, int w) const;
    /** Bezel, unlit LEDs with their borders, scale lines and labels: all that a refresh leaves
        as it is, drawn at the scale it is shown at. */
    void drawStaticLayer (juce::Graphics& g) const;
    void layOutTwoBars (float w);
    void layOutArc (float w);
    void addLabel (const juce::String& text,
                   juce::Rectangle<float> box,
                   int led,
                   const juce::AffineTransform& t);
    bool isNormalRange (int led) const noexcept;

    juce::QvParamsManager& params;
    Drak_NodesManager& registry;
    const int screen;
    const Ids ids;

    Record record;
    Source source;
    int type = 0, channelRole = 0;

    juce::qv::QvScaledPicture staticLayer;
    std::array<juce::ColourGradient, numZones> unlitGradients, litGradients;
    juce::Path normalLabels, hotLabels;
    std::vector<juce::Path> labelOutlines;
    std::array<std::array<juce::Path, numLeds>, 2> ledOutlines;
    std::array<ZonePaths, 2> unlitPaths, litPaths;
    juce::Path borderPath, normalLines, hotLines;
    std::array<std::array<juce::Path, numLeds>, 2> ledBorders; // each LED's stroked outline
    std::array<juce::Path, 2> litBorders; // the borders of the lit LEDs, drawn over them
    juce::Rectangle<int> ledArea; // all the LEDs, with their borders

    TypeTable table { -25.0f, -6.0f, 14.0f, { 8, 18, 21, 31, 40 } };
    std::array<std::array<int, numZones>, 2> zoneLitCounts {};
    std::array<int, 2> unlitCounts { numLeds, numLeds };
    std::array<float, 2> smoothed {};
    int litPathRebuilds = 0;

    juce::qv::QvMeterRefresh refreshAttachment { *this, [this] { refresh(); } };
    std::array<juce::QvParamsManager::NonAutomatableListenerHandle, 4> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_DorroughComponent)
};
