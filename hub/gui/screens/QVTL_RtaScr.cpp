/*
 * Builds the spectrum screen and its settings panel. The panel's range row converts between a
 * switch choice and the 9-byte block of marks stored in the side's spectrumScale parameter:
 * scaleMarksOf writes the block, choiceOfScaleMarks reads it back. The screen puts the spectrum in
 * the shared display area and adds the settings tab, laying both out on every resize.
 */
#include "QVTL_RtaScr.h"

#include "QVTL_ScreenLayout.h"
#include "gui_toolkit/QVTL_Colours.h"
#include "hub/gui/meters/MeterSlotHolder.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"

namespace
{
namespace ParamId = Drak_ParamId;

constexpr int numMarks = 9;
constexpr int rangesDb[] = { 96, 48, 24 };
} // namespace

//==============================================================================
QVTL_RtaScr::RTA_SettingsPanel::RTA_SettingsPanel (QVTL_RtaScr& screen)
    : QVTL_SwitchRowsPanel (screen, screen.processor.getDrakParamsManager(), "RTA")
{
    const auto s = screen.side;
    // The two lambdas turn the selected index into the stored value and a stored value back into
    // an index.
    addRow (
        "Return rate [dB/s]",
        2.0f,
        ParamId::spectrumScale.of (s),
        { "96", "48", "24" },
        [] (const QVTL_SettingsSwitch& sw) { return scaleMarksOf (sw.getSelectedIndex()); },
        [] (const juce::var& value, const QVTL_SettingsSwitch&) { return choiceOfScaleMarks (value); });
    addRow ("Use standard colors", 2.0f, ParamId::spectrumScaleColour.of (s), { "ok" });
    addRow ("Show peaks", 1.5f, ParamId::spectrumShowPeaks.of (s), { "ok" });
    followParameters();
}

juce::var QVTL_RtaScr::RTA_SettingsPanel::scaleMarksOf (int choice)
{
    // Choices out of range are clamped: -1 gives 96 dB, 5 gives 24 dB.
    const auto rangeDb = rangesDb[juce::jlimit (0, 2, choice)];

    juce::MemoryBlock marks ((size_t) numMarks);
    for (int i = 0; i < numMarks; ++i)
        marks[(size_t) i] = (char) (juce::int8) (-(rangeDb / (numMarks - 1)) * i);

    return marks;
}

std::optional<int> QVTL_RtaScr::RTA_SettingsPanel::choiceOfScaleMarks (const juce::var& value)
{
    const auto* block = value.getBinaryData();
    // A value that is not a binary block, or has the wrong size, selects nothing.
    if (block == nullptr || block->getSize() != (size_t) numMarks)
        return std::nullopt;

    const auto last = (juce::int8) (*block)[(size_t) numMarks - 1];
    // Only the last mark is checked, so a 9-byte block ending in anything but -48 or -24 reads as
    // choice 0.
    return last == -48 ? 1 : (last == -24 ? 2 : 0);
}

//==============================================================================
QVTL_RtaScr::QVTL_RtaScr (Drak_PluginInstance& hub, int screenSide)
    : Drak_ScreenInterface (juce::qv::toInt (juce::qv::ScreenType::spectrum))
    , DragAndDropTarget_Meter (hub, juce::qv::meterSlotHolderOf (ParamId::spectrumSlot.of (screenSide)))
    , side (screenSide != 0 ? 1 : 0)
    , spectrum (hub, side)
{
    setName ("RTA window");

    addAndMakeVisible (spectrum);
    // The spectrum takes clicks but its children do not, and the screen hears its mouse events as
    // well.
    spectrum.setInterceptsMouseClicks (true, false);
    spectrum.addMouseListener (this, true);

    // Added after the spectrum, so the panel and tab lie above it.
    tab.addToScreen();
}

QVTL_RtaScr::~QVTL_RtaScr() = default;

void QVTL_RtaScr::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
}

void QVTL_RtaScr::resized()
{
    // The drop target's own layout runs first, then the tab and panel at their positions for the
    // current size.
    DragAndDropTarget_Meter::resized();
    tab.layOut (getWidth(), getHeight());
    spectrum.setBounds (QVTL_ScreenLayout::displayArea());
}
