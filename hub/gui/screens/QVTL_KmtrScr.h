#pragma once

#include "Drak_ScreenInterface.h"
#include "QVTL_ScreenModeButtons.h"
#include "QVTL_SettingsTab.h"
#include "QVTL_SwitchRowsPanel.h"

#include "hub/gui/meters/DragAndDropTarget_Meter.h"
#include "hub/gui/meters/QVTL_KMeterComponent.h"

#include <array>

class Drak_ParamsManager;

/** The K-meter screen (type 3) of one side: the K-meter with its bars, diodes and ruler, a yellow
    mark where -20 dBFS lies on the ruler, the buttons "K-12", "K-14" and "K-20", and the settings
    tab that slides in the panel with the meter's six switches.

    The whole screen is the drop target of the side's K-meter slot (405 or 406); the meter follows
    the slot, choosing the hub's own measurement or the bound node's by itself. The screen writes
    only the K mode; it follows the mode and the mark's switch from wherever they change.

    Thread contract: message thread only.
*/
class QVTL_KmtrScr
    : public Drak_ScreenInterface
    , public DragAndDropTarget_Meter
{
public:
    /** The yellow badge under the ruler that marks -20 dBFS: the K-meter reading that level ("77",
        "79" or "85") drawn dark on a rounded yellow face, scaled with its width (designed 30 wide).
        A mode outside 0..2 leaves its text as it is. Message thread only. */
    class Mark20dB : public juce::Component
    {
    public:
        Mark20dB() = default;

        void setTextForMode (int mode);
        const juce::String& getText() const noexcept { return text; }

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::String text { "77" };
        float scale = 1.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mark20dB)
    };

    /** The K-meter's settings: "Show peaks", "Peak hold time" (short, long, inf; one value for both
        screens), "Averaging" (ITU-R, RMS), "Show OVER counter", "Show -20 dBFS mark" and "Use
        standard colors", each a switch row bound to its parameter (a one-position switch writes
        1 on and 0 off, the others their index).

        Thread contract: message thread only.
    */
    class KMeter_SettingsPanel : public QVTL_SwitchRowsPanel
    {
    public:
        KMeter_SettingsPanel (QVTL_KmtrScr& screen, Drak_ParamsManager& params);

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KMeter_SettingsPanel)
    };

    static constexpr int markY = 254, markWidth = 30, markHeight = 20;
    /** The mark's left edge lies this far right of the screen's edge plus its position. */
    static constexpr int markOffset = 53;

    QVTL_KmtrScr (Drak_PluginInstance& processor, int side);
    ~QVTL_KmtrScr() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parameterHook (int index, const juce::var& value) override;

    /** Where -20 dBFS lies along the scale (pixels from its start) on the translator's scale,
        with the offset from the reference taken from the mode being applied (any mode outside
        0..2 counts as K-20). */
    static int markPosition (const K_MeterDbToDimensionTranslator& translator, int mode) noexcept;

    /** "77", "79", "85" for K-12, K-14, K-20; empty for any other mode. */
    static juce::String markText (int mode);

    struct Ids
    {
        int slot, mode, standardColours, showOvers, showPeaks, showDbfs, averaging;
    };

    const bool rightSide;
    const Ids ids;
    QVTL_KMeterComponent meter;
    static constexpr int modeRadioGroup = 444;
    QVTL_ScreenModeButtons modeButtons { { "K-12", "K-14", "K-20" }, modeRadioGroup };
    Mark20dB mark;
    juce::QvVBlankComponentAnimator animator;
    KMeter_SettingsPanel panel;
    QVTL_SettingsTab tab { *this, panel, animator };

private:
    void applyMode (int mode);

    std::array<juce::QvParamsManager::NonAutomatableListenerHandle, 2> screenRegistrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_KmtrScr)
};
