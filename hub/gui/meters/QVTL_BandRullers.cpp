/*
 * Draws the rulers and the shared painting of the 30-band meters: fixed band names and label
 * boxes, five value rows and grid lines placed from the ruler's height, and the bar area, slots
 * and gradient taken from the meter's size. paintBandMeter keeps the background, slots and labels
 * in one cached picture and the bar gradient in another, redraws each only when stale, then draws
 * the bars, any extra layer and the grid on top. The two concrete rulers differ only in their row
 * texts.
 */
#include "QVTL_BandRullers.h"

#include "gui_toolkit/QVTL_Colours.h"

#include <cmath>

namespace
{
constexpr float labelHeight = 14.0f;
constexpr float edgeBoxWidth = 38.0f;
// Matches the bar area's 40-pixel margins on both sides, so grid lines span the bars exactly.
constexpr float gridInset = 40.0f;

const char* const bandNames[] = { "25",  "32",  "40",  "50",  "63",  "80",  "100", "125", "160", "200",
                                  "250", "315", "400", "500", "630", "800", "1k",  "1k2", "1k6", "2k",
                                  "2k5", "3k2", "4k",  "5k",  "6k3", "8k",  "10k", "12k", "16k", "20k" };
// Keeps the name table and numBands the same length.
static_assert (sizeof (bandNames) / sizeof (bandNames[0]) == QVTL_BandRuller::numBands);
} // namespace

QVTL_BandRuller::QVTL_BandRuller()
{
    lowestFrequency = 25.0f;
    highestFrequency = 20000.0f;
    labelColour = QVTL_MeterColours[QVTL_MeterColourId::scaleText];
    // The grid is the label colour at alpha 0x40.
    gridColour = labelColour.withAlpha ((juce::uint8) 0x40);
    // The raised flags make the first paint build the labels and grid.
    markDirty();
}

const char* QVTL_BandRuller::bandName (int band) noexcept
{
    // Out-of-range bands clamp to an end: -1 reads "25" and 30 reads "20k".
    return bandNames[juce::jlimit (0, numBands - 1, band)];
}

juce::Rectangle<float> QVTL_BandRuller::bandNameBox (int band, float rulerHeight) noexcept
{
    // Even bands sit 32 above the bottom and odd ones 20, so neighbouring 33-wide boxes on a 23
    // pitch do not collide. Example: height 300 gives tops 268 and 280; band 29 starts at x 702.
    const float top = std::round (rulerHeight - (band % 2 == 0 ? 32.0f : 20.0f));
    return { std::round (35.0f + 23.0f * (float) band), top, 33.0f, 20.0f };
}

float QVTL_BandRuller::rowY (int row, float rulerHeight) noexcept
{
    // Rows run from y 9 to round(height - 32) in four gaps: height 300 gives a spacing of 64.75
    // and rows 9 to 268.
    const float spacing = (std::round (rulerHeight - 32.0f) - 9.0f) / 4.0f;
    return 9.0f + (float) row * spacing;
}

void QVTL_BandRuller::createLabelsPath (juce::Path& path)
{
    path.clear();
    const juce::Font font (labelHeight, juce::Font::plain);
    auto addText = [&] (const juce::String& text, juce::Rectangle<float> box, juce::Justification j)
    { addLabelText (path, font, text, box, j); };

    for (int band = 0; band < numBands; ++band)
        addText (bandNames[band], bandNameBox (band, height), juce::Justification::centred);

    const auto texts = rowTexts();
    // The left labels end at x 38, right-justified, just short of the bar area at 40.
    for (int row = 0; row < numRows; ++row)
        addText (texts[(size_t) row],
                 { 0.0f, rowY (row, height) - 10.0f, edgeBoxWidth, 20.0f },
                 juce::Justification::centredRight);
    // The right labels start 38 from the right edge, mirroring the left ones.
    for (int row = 0; row < numRows; ++row)
        addText (texts[(size_t) row],
                 { width - edgeBoxWidth, rowY (row, height) - 10.0f, edgeBoxWidth, 20.0f },
                 juce::Justification::centredLeft);
}

void QVTL_BandRuller::createGridPath (juce::Path& path)
{
    path.clear();
    for (int row = 0; row < numRows; ++row)
    {
        const float y = rowY (row, height);
        path.addLineSegment ({ gridInset, y, width - gridInset, y }, 1.0f);
    }
}

//==============================================================================
juce::Rectangle<float> QVTL_BandRuller::barAreaFor (int w, int h) noexcept
{
    // Example: 770 x 300 gives (40, 8, 690, 262), so the bars end 30 above the bottom, over the
    // name rows.
    return { 40.0f, 8.0f, (float) w - 80.0f, (float) h - 38.0f };
}

juce::Rectangle<float> QVTL_BandRuller::bandSlot (juce::Rectangle<float> area,
                                                  int numBars,
                                                  int band,
                                                  float top,
                                                  float slotHeight) noexcept
{
    // Example: 690 / 30 = 23, so band 0 spans x 40.575 to 62.425, leaving 2.5 % of the pitch each
    // side.
    const float pitch = area.getWidth() / (float) numBars;
    return { (float) band * pitch + area.getX() + 0.025f * pitch, top, 0.95f * pitch, slotHeight };
}

juce::ColourGradient QVTL_BandRuller::barGradient (juce::Rectangle<float> area)
{
    juce::ColourGradient gradient (QVTL_MeterColours[QVTL_MeterColourId::meterRed],
                                   0.0f,
                                   area.getY(),
                                   QVTL_MeterColours[QVTL_MeterColourId::meterGreen],
                                   0.0f,
                                   area.getBottom(),
                                   false);
    // Two stops of the same yellow hold it flat from a quarter to half way down.
    gradient.addColour (0.25, QVTL_MeterColours[QVTL_MeterColourId::meterYellow]);
    gradient.addColour (0.5, QVTL_MeterColours[QVTL_MeterColourId::meterYellow]);
    return gradient;
}

void QVTL_BandRuller::makeBandBackgrounds (juce::Path& path, juce::Rectangle<float> area, int numBars)
{
    path.clear();
    for (int band = 0; band < numBars; ++band)
        path.addRectangle (bandSlot (area, numBars, band, area.getY(), area.getHeight()));
}

void QVTL_BandRuller::paintBands (juce::Graphics& g,
                                  const juce::Path& backgrounds,
                                  const juce::Path& bars,
                                  bool useGradient,
                                  const juce::ColourGradient& gradient)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    g.setColour (QVTL_MeterColours[QVTL_MeterColourId::meterDark].withAlpha ((juce::uint8) 0x40));
    fillIfVisible (g, backgrounds);
    if (useGradient)
        g.setGradientFill (gradient);
    else
        g.setColour (QVTL_MeterColours[QVTL_MeterColourId::meter]);
    fillIfVisible (g, bars);
}

void QVTL_BandRuller::paintBandMeter (juce::Graphics& g,
                                      juce::Rectangle<int> area,
                                      Pictures& pictures,
                                      QVTL_BandRuller& ruler,
                                      const juce::Path& backgrounds,
                                      const juce::Path& bars,
                                      bool useGradient,
                                      const juce::ColourGradient& gradient,
                                      const std::function<void (juce::Graphics&)>& overBars)
{
    auto& staticLayer = pictures.staticLayer;
    const auto scale = juce::qv::QvScaledPicture::scaleOf (g);
    // The static layer is drawn without bars, so one picture serves every refresh until the
    // labels, size or scale change.
    if (ruler.labelsStale() || ! staticLayer.fits (area, scale))
        staticLayer.render (
            area,
            scale,
            [&] (juce::Graphics& sg)
            {
                paintBands (sg, backgrounds, {}, useGradient, gradient);
                ruler.paintLabels (sg);
            },
            true);
    staticLayer.draw (g, area);

    if (useGradient && ! bars.isEmpty())
    {
        // the gradient runs down the bar area, alike across it: one opaque picture of it, shown
        // through the bars
        const auto pictureArea = area.withTop ((int) std::floor (gradient.point1.y))
                                     .withBottom ((int) std::ceil (gradient.point2.y));
        if (! pictures.gradient.fits (pictureArea, scale))
            pictures.gradient.render (
                pictureArea,
                scale,
                [&] (juce::Graphics& pg)
                {
                    // The fill uses face coordinates; the shift moves pictureArea's top-left to
                    // the picture's origin.
                    pg.addTransform (juce::AffineTransform::translation ((float) -pictureArea.getX(),
                                                                         (float) -pictureArea.getY()));
                    pg.setGradientFill (gradient);
                    pg.fillRect (pictureArea);
                },
                true);
        juce::Graphics::ScopedSaveState state (g);
        // The clip to the bars lets the gradient show only through them.
        g.reduceClipRegion (bars);
        pictures.gradient.draw (g, pictureArea);
    }
    else
    {
        g.setColour (QVTL_MeterColours[QVTL_MeterColourId::meter]);
        fillIfVisible (g, bars);
    }

    // Drawn over the bars but under the grid.
    if (overBars)
        overBars (g);
    // Last, so the grid lines cross the bars.
    ruler.paintGrid (g);
}

//==============================================================================
std::array<juce::String, QVTL_BandRuller::numRows> QVTL_RtaRuller::rowTexts() const
{
    // Rounded before comparing: -100 picks the -96 rows, -50 the -48 rows, -30 the -24 rows.
    const long bottom = std::lround (dbMinimum);
    if (bottom <= -96)
        return { "0 dB", "-24", "-48", "-72", "-96" };
    if (bottom <= -48)
        return { "0 dB", "-12", "-24", "-36", "-48" };
    return { "0 dB", "-6", "-12", "-18", "-24" };
}

std::array<juce::String, QVTL_BandRuller::numRows> QVTL_MultiBandCorrelRuller::rowTexts() const
{
    // Fixed texts, whatever range the ruler's values cover.
    return { "+1.0", "+0.5", " 0.0", "-0.5", "-1.0" };
}
