/*
 * Runs the K-meter screen: four horizontal bars (peak and average for each channel), clip diodes,
 * held-level and over-count labels, all over a ruler. The constructor styles and adds the
 * children, buffers the parts that rarely change to images, registers for six parameters and syncs
 * the refresh attachment. Each refresh reads a record from the source, clamps it, feeds the bars,
 * labels and diodes, and repaints only the bars. Parameter changes retarget the source, the scale
 * mode, the colours and what is shown. A click in the click area resets the clips here and posts a
 * reset command for this screen.
 */
#include "QVTL_KMeterComponent.h"

#include "QvMeterFiniteLevel.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "hub/processor/Drak_ScreenCommand.h"

#include <cmath>

namespace
{
namespace ParamId = Drak_ParamId;

constexpr float labelFontHeight = 13.5f;
// Held levels at or below this show as "---" rather than a number.
constexpr float heldFloorDb = -66.0f;
// Counts up to this are printed as plain digits; larger ones switch to mantissa and power of ten.
constexpr std::uint64_t largestPlainCount = 9999;

void styleLabel (juce::Label& label, const juce::String& text, juce::Colour colour, juce::Justification j)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (j);
    label.setFont (juce::Font (labelFontHeight, juce::Font::plain));
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

// Any nonzero screen index becomes 1, so the parameter ids and the per-screen pipeline are only
// ever taken for screen 0 or 1.
QVTL_KMeterComponent::QVTL_KMeterComponent (Drak_PluginInstance& processorToUse, int screenIndex)
    : processor (processorToUse)
    , params (processorToUse.getDrakParamsManager())
    , registry (processorToUse.getNodesManager())
    , screen (screenIndex != 0 ? 1 : 0)
    , ids { ParamId::kMeterSlot.of (screen),
            ParamId::kMeterMode.of (screen),
            ParamId::kMeterShowPeaks.of (screen),
            ParamId::kMeterScaleColour.of (screen),
            ParamId::kMeterShowOvers.of (screen) }
    , source (
          Source::readerOf (processorToUse.getKmtrPipeline()),
          Source::readerOf (processorToUse.getNodesManager().getKMeterPipeline (screen).getTypedUpdater()))
{
    const auto grey = QVTL_MeterColours[QVTL_MeterColourId::channelName];
    const auto cream = QVTL_GuiColours[QVTL_GuiColourId::text];
    styleLabel (leftLabel, "LEFT", grey, juce::Justification::centredRight);
    styleLabel (rightLabel, "RIGHT", grey, juce::Justification::centredRight);
    for (auto& label : overLabels)
        styleLabel (label,
                    "0",
                    QVTL_MeterColours[QVTL_MeterColourId::meterRed],
                    juce::Justification::centred);
    for (auto& label : heldLabels)
        styleLabel (label, "-inf", grey, juce::Justification::centred);
    // In top-to-bottom order of the rows (peak left, average left, average right, peak right),
    // which is how resized places them, not the bars' part order.
    const char* names[] = { "PEAK", "AVG", "AVG", "PEAK" };
    for (size_t i = 0; i < nameLabels.size(); ++i)
        styleLabel (nameLabels[i], names[i], cream, juce::Justification::centredRight);

    // The ruler lies under the whole click area, so it lets clicks through to the meter too.
    ruler.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (ruler);
    for (auto& bar : bars)
    {
        // All bars share the one translator, so a mode or length set on it reaches all four.
        bar = std::make_unique<KMeter_MonitorHorizontal> (translator);
        bar->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*bar);
    }
    for (auto& diode : diodes)
    {
        diode.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (diode);
        // Diodes start unlit.
        diode.resetClip();
    }
    for (auto* label : { &leftLabel, &rightLabel })
        addAndMakeVisible (*label);
    for (auto& label : overLabels)
        addAndMakeVisible (label);
    for (auto& label : heldLabels)
        addAndMakeVisible (label);
    for (auto& label : nameLabels)
        addAndMakeVisible (label);

    // What a refresh leaves alike is kept as pictures at the scale it is shown at: the ruler, its
    // numbers and the texts, each drawn again only when it changes.
    ruler.setBufferedToImage (true);
    ruler.getLabelStrip().setBufferedToImage (true);
    for (auto* label : { &leftLabel, &rightLabel })
        label->setBufferedToImage (true);
    for (auto& label : overLabels)
        label.setBufferedToImage (true);
    for (auto& label : heldLabels)
        label.setBufferedToImage (true);
    for (auto& label : nameLabels)
        label.setBufferedToImage (true);

    // Six listeners: the slot, the peak hold time shared by both screens, and this screen's mode,
    // peaks, colours and overs.
    registrations = { params.addNonAutomatableParamListener (this, ids.slot),
                      params.addNonAutomatableParamListener (this, ParamId::kMeterPeakHoldTime),
                      params.addNonAutomatableParamListener (this, ids.mode),
                      params.addNonAutomatableParamListener (this, ids.showPeaks),
                      params.addNonAutomatableParamListener (this, ids.standardColours),
                      params.addNonAutomatableParamListener (this, ids.showOvers) };

    // Brings the attachment in line with the current visibility; visibilityChanged does the same
    // later on.
    refreshAttachment.update();
}

QVTL_KMeterComponent::~QVTL_KMeterComponent() = default;

//==============================================================================
void QVTL_KMeterComponent::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    if (index == ids.slot)
    {
        source.followSlot (value, registry);
    }
    else if (index == ids.mode)
    {
        const int mode = (int) value;
        shownOverCounts = {};
        translator.mode = mode;
        // The ruler and its label strip are buffered images, so they redraw in the new mode only
        // when repainted explicitly.
        ruler.mode = mode;
        ruler.repaint();
        ruler.getLabelStrip().repaint();
    }
    else if (index == ids.standardColours)
    {
        for (auto& bar : bars)
        {
            bar->standardColours = (bool) value;
            // Calls resized as well as repaint, so whatever the bar builds at layout is rebuilt
            // with the new colours.
            bar->resized();
            bar->repaint();
        }
    }
    else if (index == ids.showOvers)
    {
        // Both flags are re-read, so they match the parameters whichever of the two changes
        // arrives.
        showPeaks = (bool) params.getNonAutomatableValue (ids.showPeaks);
        showOvers = (bool) value;
        // Refills the labels before they are shown.
        showOverCounts();
        for (auto& label : overLabels)
            label.setVisible (showOvers);
    }
    else if (index == ids.showPeaks)
    {
        showPeaks = (bool) value;
        showOvers = (bool) params.getNonAutomatableValue (ids.showOvers);
        for (auto& bar : bars)
        {
            bar->showHold = showPeaks;
            bar->repaint();
        }
    }
    // The peak hold time changes nothing here: the held values are the record's.
}

void QVTL_KMeterComponent::showOverCounts()
{
    for (size_t c = 0; c < overLabels.size(); ++c)
        overLabels[c].setText (overCountText (shownOverCounts[c]), juce::dontSendNotification);
}

//==============================================================================
void QVTL_KMeterComponent::refresh()
{
    source.read (record);
    makeFinite (record);

    const float fullScale = translator.getFullScaleDb();
    for (size_t c = 0; c < 2; ++c)
    {
        // Part index mapping: channel 0 uses peak bar 0 and average bar 2, channel 1 uses bars 1
        // and 3.
        const size_t peak = c, average = 2 + c;
        bars[peak]->value = record.peak[c];
        bars[average]->value = record.rms[c];
        heldLabels[peak].setText (heldText (record.peakHold[c]), juce::dontSendNotification);
        heldLabels[average].setText (heldText (record.rmsHold[c]), juce::dontSendNotification);
        // With peaks hidden the bars' hold values are left as they were.
        if (showPeaks)
        {
            bars[peak]->hold = record.peakHold[c];
            bars[average]->hold = record.rmsHold[c];
        }

        // The count is measured from the last reset. It is compared with the previous frame even
        // when overs are hidden, so a rise is never missed. Example: 3 then 4 sets overRose.
        const auto count = overSinceReset[c].since (record.overCount[c]);
        const bool overRose = count > lastOverCounts[c];
        lastOverCounts[c] = count;
        if (showOvers)
            overLabels[c].setText (overCountText (count), juce::dontSendNotification);

        // Either bar of a channel lights on a new over; each bar also lights on its own when its
        // value reaches the translator's full scale.
        for (const auto part : { peak, average })
            if (overRose || bars[part]->value >= fullScale)
                diodes[part].lightUp();
    }

    // only what moves: the bars (the texts and diodes repaint themselves when they change)
    for (auto& bar : bars)
        bar->repaint();
}

void QVTL_KMeterComponent::makeFinite (Record& r) noexcept
{
    // Every level, held ones included, passes through finiteMeterLevel between the record's floor
    // and ceilingDb before any bar or label sees it.
    for (int c = 0; c < 2; ++c)
        for (float* level : { &r.peak[c], &r.peakHold[c], &r.rms[c], &r.rmsHold[c] })
            *level = juce::qv::finiteMeterLevel (*level, Record::floorLevel, ceilingDb);
}

juce::String QVTL_KMeterComponent::heldText (float levelDb)
{
    // For example, -70 gives "---" and -12.5 gives "-12.5".
    if (levelDb <= heldFloorDb)
        return "---";
    return juce::String (levelDb, 1);
}

juce::String QVTL_KMeterComponent::overCountText (std::uint64_t count)
{
    if (count <= largestPlainCount)
        return juce::String ((juce::uint64) count);

    // For example, 25000 gives exponent 4 and mantissa 2.5, printed with three decimals followed
    // by "*10^4".
    const int exponent = (int) std::floor (std::log10 ((double) count));
    const double mantissa = (double) count / std::pow (10.0, exponent);
    return juce::String (mantissa, 3) + "*10^" + juce::String (exponent);
}

//==============================================================================
void QVTL_KMeterComponent::visibilityChanged() { refreshAttachment.update(); }

void QVTL_KMeterComponent::resized()
{
    constexpr int barX = 50, barWidth = 660, barHeight = 30;
    constexpr int peakLeftY = 25, averageLeftY = 85;
    // Derived rows: average right at 85+30+70 = 185, peak right at 85+30+130 = 245.
    constexpr int averageRightY = averageLeftY + barHeight + 70, peakRightY = averageLeftY + barHeight + 130;
    // Listed in part order, to match the bars' indexes.
    const int rows[] = { peakLeftY, peakRightY, averageLeftY, averageRightY }; // by part

    for (size_t part = 0; part < 4; ++part)
    {
        const int y = rows[part];
        bars[part]->setBounds (barX, y, barWidth, barHeight);
        diodes[part].setBounds (712, y, 10, barHeight);
        heldLabels[part].setBounds (715, y, 50, barHeight);
    }

    nameLabels[0].setBounds (-3, peakLeftY, 50, barHeight);
    nameLabels[1].setBounds (-3, averageLeftY, 50, barHeight);
    nameLabels[2].setBounds (-3, averageRightY, 50, barHeight);
    nameLabels[3].setBounds (-3, peakRightY, 50, barHeight);
    leftLabel.setBounds (-3, 55, 50, barHeight);
    rightLabel.setBounds (-3, 215, 50, barHeight);
    overLabels[0].setBounds (675, 55, 90, barHeight);
    overLabels[1].setBounds (675, 215, 90, barHeight);
    // Height 252 runs from y 25 to 277, covering every row down to the bottom of peak right
    // (245+30).
    ruler.setBounds (barX, peakLeftY, barWidth, 252);

    const auto& topName = nameLabels[0];
    // Spans from the name labels' left edge (x -3) to the right edge of the held labels (715+50),
    // across the ruler's full height.
    clickArea = { topName.getX(),
                  ruler.getY(),
                  heldLabels[peakLeft].getRight() - topName.getX(),
                  ruler.getHeight() };
    // The translator maps levels onto the bar's 660 pixels.
    translator.length = (float) barWidth;

    for (auto& bar : bars)
        bar->repaint();
    ruler.repaint();
}

void QVTL_KMeterComponent::mouseDown (const juce::MouseEvent& e)
{
    // Clicks outside the meter's area are ignored.
    if (! clickArea.contains (e.getPosition()))
        return;

    // Resets the display at once, then posts a command so the processor side resets this screen's
    // clips as well.
    resetClips();
    processor.postCommand (
        std::make_unique<Drak_ScreenCommand> (juce::QvCommandIds::resetKMeterClips, screen));
}

void QVTL_KMeterComponent::resetClips()
{
    for (auto& label : heldLabels)
        label.setText ("-inf", juce::dontSendNotification);
    for (auto& diode : diodes)
        diode.resetClip();

    shownOverCounts = {};
    showOverCounts();
    for (size_t c = 0; c < 2; ++c)
    {
        // Until the source has restarted its counts, they are shown as their rise since now.
        overSinceReset[c].restartFrom (record.overCount[c]);
        lastOverCounts[c] = 0;
    }
}
