/*
 * Builds the K-meter screen, its -20 dBFS mark and its settings panel. A mode reaches the screen
 * from the buttons or through parameterHook. applyMode centres the mark where -20 dBFS lies on the
 * meter's scale and sets its text, while resized sizes the mark from the stored mode. The mark's
 * switch only toggles its visibility.
 */
#include "QVTL_KmtrScr.h"

#include "QVTL_ScreenLayout.h"
#include "gui_toolkit/QVTL_Colours.h"
#include "hub/gui/meters/MeterSlotHolder.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"

namespace
{
namespace ParamId = Drak_ParamId;

// The initialisation is positional, so this order must match Ids; kMeterItur fills averaging.
QVTL_KmtrScr::Ids idsOf (int side)
{
    return { ParamId::kMeterSlot.of (side),        ParamId::kMeterMode.of (side),
             ParamId::kMeterScaleColour.of (side), ParamId::kMeterShowOvers.of (side),
             ParamId::kMeterShowPeaks.of (side),   ParamId::kMeterShowDbfs.of (side),
             ParamId::kMeterItur.of (side) };
}

// where the mark's centre lies relative to its left edge and to the screen's top
constexpr int markCentreX = QVTL_KmtrScr::markOffset + QVTL_KmtrScr::markWidth / 2;
// These come to 68 and 264.
constexpr int markCentreY = QVTL_KmtrScr::markY + QVTL_KmtrScr::markHeight / 2;
} // namespace

//==============================================================================
QVTL_KmtrScr::QVTL_KmtrScr (Drak_PluginInstance& hub, int side)
    : Drak_ScreenInterface (juce::qv::toInt (juce::qv::ScreenType::kMeter))
    , DragAndDropTarget_Meter (hub, juce::qv::meterSlotHolderOf (ParamId::kMeterSlot.of (side)))
    , rightSide (side > 0)
    , ids (idsOf (rightSide ? 1 : 0))
    , meter (hub, rightSide ? 1 : 0)
    , panel (*this, hub.getDrakParamsManager())
{
    meter.setName ("METERS");
    addAndMakeVisible (meter);
    // Starts the hover state from the screen or any child under the mouse.
    setMouseOverState (isMouseOver (true));

    modeButtons.onChosen = [this] (int mode)
    {
        // the meter hears the mode first and moves its scale; the mark follows it then
        params.setNonAutomatableValue (this, ids.mode, mode);
        applyMode (mode);
    };
    modeButtons.addTo (*this);

    addAndMakeVisible (mark);

    tab.addToScreen();
    meter.addMouseListener (this, true);

    // Only the mode and the mark's switch reach parameterHook through these registrations.
    screenRegistrations = { params.addNonAutomatableParamListener (this, ids.mode),
                            params.addNonAutomatableParamListener (this, ids.showDbfs) };
}

QVTL_KmtrScr::~QVTL_KmtrScr()
{
    for (auto& r : screenRegistrations)
        r.reset();
}

//==============================================================================
int QVTL_KmtrScr::markPosition (const K_MeterDbToDimensionTranslator& translator, int mode) noexcept
{
    // Clamps reference plus offset to -range..0, shifts it by range and scales it to the length.
    // With range 40, full scale 12, length 200 and mode 0: -12 - 8 = -20, and (-20 + 40) * 200 /
    // 40 = 100.
    const auto range = translator.getRangeDb();
    const auto reference = -translator.getFullScaleDb();
    const auto offset = mode == 0 ? -8.0f : (mode == 1 ? -6.0f : 0.0f);
    return juce::roundToInt ((juce::jlimit (-range, 0.0f, reference + offset) + range) * translator.length
                             / range);
}

juce::String QVTL_KmtrScr::markText (int mode)
{
    // The empty default lets setTextForMode keep the text it already has.
    switch (mode)
    {
        case 0:
            return "77";
        case 1:
            return "79";
        case 2:
            return "85";
        default:
            return {};
    }
}

void QVTL_KmtrScr::applyMode (int mode)
{
    // Centres the mark rather than setting its bounds, so the size set in resized stays. The
    // centre is markOffset plus the position plus half the width, which matches the left edge that
    // resized uses.
    mark.setCentrePosition (markCentreX + markPosition (meter.getTranslator(), mode), markCentreY);
    mark.setTextForMode (mode);
}

//==============================================================================
void QVTL_KmtrScr::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
}

void QVTL_KmtrScr::resized()
{
    DragAndDropTarget_Meter::resized();

    const auto w = getWidth(), h = getHeight();
    tab.layOut (w, h);
    meter.setBounds (QVTL_ScreenLayout::meterArea());
    modeButtons.layOut();

    // an id outside the table reads as -1, which places the mark as K-20 does
    const auto mode = (int) params.getNonAutomatableValue (ids.mode);
    mark.setBounds (markOffset + markPosition (meter.getTranslator(), mode), markY, markWidth, markHeight);
}

void QVTL_KmtrScr::parameterHook (int index, const juce::var& value)
{
    if (index == ids.mode)
    {
        const auto mode = (int) value;
        applyMode (mode);
        // Any mode other than 0 or 1 selects K-20, as markPosition treats it.
        modeButtons.select (mode == 0 || mode == 1 ? mode : 2);
    }
    else if (index == ids.showDbfs)
    {
        mark.setVisible ((bool) value);
    }
}

//==============================================================================
void QVTL_KmtrScr::Mark20dB::setTextForMode (int mode)
{
    if (const auto t = markText (mode); t.isNotEmpty())
        text = t;

    repaint();
}

// At the designed width of 30 the scale is 1, giving a 5 px corner and a 16 pt font; at a width of
// 60 both double.
void QVTL_KmtrScr::Mark20dB::resized() { scale = (float) getWidth() / 30.0f; }

void QVTL_KmtrScr::Mark20dB::paint (juce::Graphics& g)
{
    // Filling the background first makes the corners outside the rounded face match the screen.
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    g.setColour (juce::Colour (0xffffff00));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f * scale);
    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    g.setFont (juce::Font (16.0f * scale));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
QVTL_KmtrScr::KMeter_SettingsPanel::KMeter_SettingsPanel (QVTL_KmtrScr& screen, Drak_ParamsManager& manager)
    : QVTL_SwitchRowsPanel (screen, manager, "K-meter")
{
    const auto& ids = screen.ids;
    // The rows take their ids from the screen; ids is declared before panel, so it is set when
    // this runs.
    addRow ("Show peaks", 2.0f, ids.showPeaks, { "ok" });
    // Peak hold time uses one unsided id, so both sides share it.
    addRow ("Peak hold time", 2.0f, ParamId::kMeterPeakHoldTime, { "short", "long", "inf" });
    addRow ("Averaging", 1.5f, ids.averaging, { "ITU-R", "RMS" });
    addRow ("Show OVER counter", 1.75f, ids.showOvers, { "ok" });
    addRow ("Show -20 dBFS mark", 2.0f, ids.showDbfs, { "ok" });
    addRow ("Use standard colors", 2.0f, ids.standardColours, { "ok" });
    // Called once all six rows exist.
    followParameters();
}
