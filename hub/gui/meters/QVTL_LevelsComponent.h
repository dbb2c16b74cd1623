#pragma once

#include "DragAndDropTarget_Meter.h"
#include "QvMeterDataSource.h"
#include "QvScaledPicture.h"

#include "dsp_meter/MData_LEVEL.h"

#include <array>

class Drak_PluginInstance;

/** The level meter of one levels screen (0 left, 1 right): eight bar meters side by side, each a
    meter slot of its own (MeterSlot) that shows the hub's own input or the node bound to it,
    mono (one bar) or stereo (two), under a white dB scale.

    It applies no ballistics: each bar shows what its source's response carries (levels, holds,
    maxima, clip flags). Levels pass through juce::qv::finiteMeterLevel right after the read. The
    screen owns the display refresh and calls refresh() once per frame while it is visible; it
    also chooses each slot's source (setInternalMeterSlot) and passes names, colours and the
    scale range.

    Scale, value texts and badges are glyph outlines, rebuilt only when the layout, a maximum,
    the range or a badge changes.

    Thread contract: message thread only; the reads are lock-free (QvMeterDataSource).
*/
class QVTL_LevelsComponent : public juce::Component
{
public:
    using Record = juce::qv::dsp_meter::MData_LEVEL;
    using Source = juce::qv::QvMeterDataSource<Record>;
    class MeterSlot;

    static constexpr int numSlots = 8;
    static constexpr float floorDb = Record::floorLevel;
    /** Highest level taken from a source: beyond the texts' +inf limit. */
    static constexpr float ceilingDb = 120.0f;
    static constexpr int defaultRange = 84;

    QVTL_LevelsComponent (Drak_PluginInstance& processor, int screen);
    ~QVTL_LevelsComponent() override;

    void resized() override;
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;

    /** The range in dB (the absolute value of the bottom scale label); 0 and values beyond the
        int range read as the default 84. */
    void setScaleRange (int rangeDb);
    void setInternalMeterSlot (int slot, bool internal);
    void setTrackName (int slot, const juce::String& text);
    void setTrackColour (int slot, juce::Colour colour);

    /** The display-frame step: each slot reads its source and shows the record. */
    void refresh();

    /** Scale texts from the top (0 dB) down for a range. */
    static juce::StringArray scaleLabels (int rangeDb);

    MeterSlot& getSlot (int slot) noexcept;
    Source& getSource (int slot) noexcept { return sources[(size_t) slot]; }
    const Record& getValues (int slot) const noexcept { return values[(size_t) slot]; }
    const juce::Path& getScalePath() const noexcept { return scalePath; }
    float getScaleMinimum() const noexcept { return scaleMinimum; }
    bool isRightScreen() const noexcept { return rightScreen; }
    int getResetParamId (int slot) const noexcept { return resetParamIds[(size_t) slot]; }
    juce::QvParamsManager& getParams() noexcept { return params; }

private:
    void renderScale (int rangeDb);

    const bool rightScreen;
    const std::array<int, numSlots> resetParamIds;
    juce::QvParamsManager& params;
    std::array<Record, numSlots> values;
    std::vector<Source> sources;
    juce::Path scalePath;
    float scaleMinimum = -(float) defaultRange;
    std::array<std::unique_ptr<MeterSlot>, numSlots> slots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_LevelsComponent)
};

//==============================================================================
/** One bar meter of the level meter, a meter slot bound to its own slot parameter (407-422).
    A press in the 20-pixel value strip flips the slot's reset parameter; the change asks its
    source to release holds and maxima and clear the clip flags. Badges "main" and "screen" show
    that the slot reads the hub itself or the node bound to the whole screen.

    Thread contract: message thread only.
*/
class QVTL_LevelsComponent::MeterSlot : public DragAndDropTarget_Meter
{
public:
    static constexpr int valueStripHeight = 20;
    static constexpr int barWidth = 48;

    MeterSlot (QVTL_LevelsComponent& owner, Drak_PluginInstance& processor, int slotIndex);
    ~MeterSlot() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isOverOwnControl (juce::Point<int> point) override;
    void fitDescriptionLabel() override {}
    /** The first 9 characters. */
    juce::String getDisplayName (const juce::String& text) override;
    void parameterHook (int index, const juce::var& value) override;

    /** "-inf" / "+inf" beyond 90 dB in magnitude, else one decimal. */
    static juce::String valueText (float valueDb);

    /** The channel's number from a value, bold at or above 0 dB. */
    void setValueText (int channel, float valueDb);
    void updateBadges (bool showMain, bool showScreen);
    /** Takes one record's channel values; rebuilds a text only for a new maximum. */
    void show (const Record& record);
    void setScaleMinimum (float minimumDb) noexcept { scaleMinimum = minimumDb; }
    void setTrackColour (juce::Colour colour);
    void setTrackName (const juce::String& text);

    bool isStereo() const noexcept { return stereo; }
    juce::Rectangle<float> getBar (int channel) const noexcept { return bars[(size_t) channel]; }
    juce::Rectangle<float> getValueLabel (int channel) const noexcept
    {
        return valueLabels[(size_t) channel];
    }
    const juce::Path& getValueTextPath (int channel) const noexcept { return valueTexts[(size_t) channel]; }
    /** How often a value text was built, for tests of the refresh. */
    int getValueTextBuilds() const noexcept { return valueTextBuilds; }
    bool showsMain() const noexcept { return main; }
    bool showsScreen() const noexcept { return screen; }
    const juce::Path& getBadgeFill (bool mainBadge) const noexcept
    {
        return mainBadge ? mainFill : screenFill;
    }
    const juce::String& getTrackName() const noexcept { return trackName; }
    juce::Colour getTrackColour() const noexcept { return colour; }
    juce::Colour getLabelTextColour() const noexcept { return labelTextColour; }
    float getLevel (int channel) const noexcept { return levels[(size_t) channel]; }
    float getHold (int channel) const noexcept { return holds[(size_t) channel]; }
    float getMaximum (int channel) const noexcept { return maxima[(size_t) channel]; }
    bool isClipped (int channel) const noexcept { return clips[(size_t) channel]; }

private:
    void makeGradients();
    void paintBar (juce::Graphics& g, int channel);

    QVTL_LevelsComponent& owner;
    const int nodeEntryParamId;
    const int slotIndex;
    bool stereo = false;
    std::array<float, 2> levels { floorDb, floorDb }, holds { floorDb, floorDb }, maxima { floorDb, floorDb };
    std::array<bool, 2> clips {};
    std::array<juce::Path, 2> valueTexts;
    std::array<juce::Rectangle<float>, 2> valueLabels, bars;
    float scaleMinimum = -(float) defaultRange;
    juce::Colour colour { 0x00000000 };
    juce::Colour labelTextColour { 0xffffffff };
    std::array<juce::ColourGradient, 2> litGradients, backgroundGradients;
    // each bar's two gradients as pictures at the scale they are shown at: a frame blits them
    // rather than working each gradient out again for every pixel
    std::array<juce::qv::QvScaledPicture, 2> litPictures, backgroundPictures;
    juce::String trackName { placeholderText };
    juce::Label trackNameLabel; // keeps the name; never shown
    juce::Path mainFill, mainOutline, mainText;
    bool main = false;
    juce::Path screenFill, screenOutline, screenText;
    bool screen = false;
    int valueTextBuilds = 0;

    std::array<juce::QvParamsManager::NonAutomatableListenerHandle, 4> slotRegistrations;

    JUCE_DECLARE_NON_COPYABLE (MeterSlot)
};

inline QVTL_LevelsComponent::MeterSlot& QVTL_LevelsComponent::getSlot (int slot) noexcept
{
    return *slots[(size_t) slot];
}
