/*
 * Paints one K-meter bar: faint zone colours across the whole width, then the level in up to three
 * colour bands, then a hold marker. Every position comes from the shared dB law. The gradients
 * depend on the height and on standardColours, so resized builds them and paintBar only reads
 * them.
 */
#include "KMeter_MonitorHorizontal.h"

#include "gui_toolkit/QVTL_Colours.h"

#include <limits>

namespace
{
/** Cylinder-like shading: the end colour at the edges, the band colour across the middle. */
juce::ColourGradient cylinder (juce::Colour end, juce::Colour band, float height)
{
    juce::ColourGradient gradient (end, 0.0f, 0.0f, end, 0.0f, height, false);
    gradient.addColour (0.2, band);
    gradient.addColour (0.8, band);
    return gradient;
}

// Positions from the dB law, as whole pixels.
float pixelOf (const DbToDimensionTranslator& law, float db)
{
    // Rounded so zone and band edges land on whole pixels.
    return (float) juce::roundToInt (law.dbToDimension (db));
}
} // namespace

KMeter_MonitorHorizontal::KMeter_MonitorHorizontal (const DbToDimensionTranslator& translatorToUse)
    : translator (translatorToUse)
{
}

void KMeter_MonitorHorizontal::resized()
{
    using namespace QVTL_MeterColourId;
    const auto& set = QVTL_MeterColours;
    const auto h = (float) getHeight();
    normalGradient = standardColours ? cylinder (set[meterGreenDark], set[meterGreen], h)
                                     : cylinder (set[meterDark], set[meter], h);
    redGradient = cylinder (set[meterRedDark], set[meterRed], h);
    yellowGradient = cylinder (set[meterYellowDark], set[meterYellow], h);
    markerWidth = 4.0f;
}

void KMeter_MonitorHorizontal::paintBar (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const float x4 = pixelOf (translator, 4.0f);
    const float x0 = pixelOf (translator, 0.0f);

    // A gradient fill comes with opacity 1, so the opacity is set after it.
    auto fill = [&g, h] (const juce::ColourGradient& gradient, float opacity, float x, float width)
    {
        // Zero or negative widths, such as bands the level has not reached, are skipped.
        if (width <= 0.0f)
            return;
        g.setGradientFill (gradient);
        g.setOpacity (opacity);
        g.fillRect (x, 0.0f, width, h);
    };

    constexpr float zoneOpacity = 0.08f;
    // Red zone runs from +4 to the bar's end.
    fill (redGradient, zoneOpacity, x4, w - x4);
    if (standardColours)
    {
        fill (yellowGradient, zoneOpacity, x0, x4 - x0);
        fill (normalGradient, zoneOpacity, 0.0f, x0);
    }
    else
    {
        fill (normalGradient, zoneOpacity, 0.0f, x4);
    }

    const float v = translator.dbToDimension (value);
    if (v > 0.0f)
        fill (normalGradient, 1.0f, 0.0f, std::min (x4, v));
    if (standardColours && value > 0.0f)
        fill (yellowGradient, 1.0f, x0, v - x0);
    if (value > 4.0f)
        fill (redGradient, 1.0f, x4, v - x4);

    if (showHold)
    {
        g.setColour (QVTL_MeterColours[QVTL_MeterColourId::white]);
        g.fillRect (getMarkerBounds().withHeight (h));
    }
}

juce::Rectangle<float> KMeter_MonitorHorizontal::getMarkerBounds() const noexcept
{
    const float h = translator.dbToDimension (hold);
    const float half = markerWidth / 2.0f;
    // The largest float maps to the full length because the law clamps levels above full scale.
    const float length = translator.dbToDimension (std::numeric_limits<float>::max()); // full scale
    // Keeps the marker inside the bar: with length 400 and width 4, a full-scale hold gives centre
    // 398 and left edge 396.
    const float centre = h < half ? half : std::min (h, length - half);
    return { centre - half, 0.0f, markerWidth, (float) getHeight() };
}
