// The band meters' rulers: the fixed 30-band layout, the spectrum's row labels by its range, the
// general logarithmic grid of the base, and the dirty flags that drive rebuilds.

#include "QvGuiTestHarness.h"

#include "gui_toolkit/QvTypefaceResolver.h"
#include "hub/gui/meters/QVTL_BandRullers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using juce::qv::gui_meter::QvFftRuller;

// Draws only the ruler's outlines on a black background, so the ink checks below look for pixels
// that differ from black; the ruler must be sized first, because the drawn geometry comes from its
// size.
juce::Image paintRuler (QvFftRuller& ruler, int w, int h)
{
    return qvtest::gui::draw (
        w,
        h,
        [&] (juce::Graphics& g) { ruler.paintOutlines (g); },
        juce::Colours::black);
}

TEST (BandRuler, NamesAndRowsSitWhereTheBarsOfA770By450MeterAre)
{
    // The resolver is installed before any name or row label is measured or drawn, so the boxes
    // and glyph positions below come from its faces.
    juce::QvTypefaceResolver::install();
    // The first and last name boxes are centred at 51.5 and 718.5 for a 450-high meter. That is
    // (718.5 - 51.5) / 29 = 23 px per band, the same pitch the correlation bars use.
    EXPECT_FLOAT_EQ (QVTL_BandRuller::bandNameBox (0, 450.0f).getCentreX(), 51.5f);
    EXPECT_FLOAT_EQ (QVTL_BandRuller::bandNameBox (29, 450.0f).getCentreX(), 718.5f);
    EXPECT_STREQ (QVTL_BandRuller::bandName (0), "25");
    EXPECT_STREQ (QVTL_BandRuller::bandName (29), "20k");
    // Names alternate between two baselines, even bands at y 418 and odd bands at y 430, so
    // neighbouring names never overlap.
    for (int band = 0; band < QVTL_BandRuller::numBands; ++band)
        EXPECT_EQ (QVTL_BandRuller::bandNameBox (band, 450.0f).getY(), band % 2 == 0 ? 418.0f : 430.0f)
            << band;

    // Five rows step evenly from 9 to 418, (418 - 9) / 4 = 102.25 px apart. The bottom row shares
    // its y with the even band names.
    const float rows[] = { 9.0f, 111.25f, 213.5f, 315.75f, 418.0f };
    for (int row = 0; row < QVTL_BandRuller::numRows; ++row)
        EXPECT_FLOAT_EQ (QVTL_BandRuller::rowY (row, 450.0f), rows[row]);

    // the drawn labels: names under each band, rows at both edges, grid lines between
    QVTL_RtaRuller ruler;
    ruler.setSize (0, 0, 770, 450);
    const auto image = paintRuler (ruler, 770, 450);
    qvtest::gui::writeRender (image, "band_ruler_spectrum");
    const auto black = juce::Colours::black;
    // below the bottom row's labels, which end 2 px above the names' glyphs
    const auto firstName = qvtest::gui::inkBounds (image, black, 30, { 35, 424, 33, 14 });
    const auto lastName = qvtest::gui::inkBounds (image, black, 30, { 702, 434, 33, 16 }); // below "16k"
    // centred in their boxes, give or take the glyphs' side bearings
    EXPECT_NEAR (firstName.toFloat().getCentreX(), 51.5f, 3.0f);
    EXPECT_NEAR (lastName.toFloat().getCentreX(), 718.5f, 3.0f);
    // Row labels sit at both edges. The left labels end by x 38 and the right ones start at x 732
    // or later, leaving the middle for the grid.
    EXPECT_LE (qvtest::gui::inkBounds (image, black, 30, { 0, 0, 40, 30 }).getRight(),
               38); // "0 dB", right-justified
    EXPECT_GE (qvtest::gui::inkBounds (image, black, 30, { 730, 0, 40, 30 }).getX(), 732);
    // At each row's y a grid line crosses x 400, while 3 px below it and at x 39, just right of
    // the left labels, the background stays black.
    for (const float y : rows)
    {
        EXPECT_FALSE (qvtest::gui::sameColour (qvtest::gui::pixelAt (image, 400, (int) y), black, 5)) << y;
        EXPECT_TRUE (qvtest::gui::sameColour (qvtest::gui::pixelAt (image, 400, (int) y + 3), black)) << y;
        EXPECT_TRUE (qvtest::gui::sameColour (qvtest::gui::pixelAt (image, 39, (int) y), black)) << y;
    }
}

// The spectrum takes the minimum rounded to a whole dB and picks a bottom row of -96, -48 or -24,
// split into quarters. For example, -95.6 rounds to -96 and gives steps of 24, while -95 does not
// reach -96 and falls to -48 in steps of 12. The correlation rows ignore the minimum.
TEST (BandRuler, SpectrumRowsFollowTheRoundedMinimumAndCorrelationRowsAreFixed)
{
    struct Case
    {
        float minimum;
        std::array<juce::String, 5> rows;
    };
    const Case cases[] = {
        { -96.0f, { "0 dB", "-24", "-48", "-72", "-96" } },
        { -95.6f, { "0 dB", "-24", "-48", "-72", "-96" } },
        { -95.0f, { "0 dB", "-12", "-24", "-36", "-48" } },
        { -48.0f, { "0 dB", "-12", "-24", "-36", "-48" } },
        { -47.0f, { "0 dB", "-6", "-12", "-18", "-24" } },
    };
    QVTL_RtaRuller spectrum;
    QVTL_MultiBandCorrelRuller correlation;
    for (const auto& c : cases)
    {
        spectrum.dbMinimum = correlation.dbMinimum = c.minimum;
        EXPECT_EQ (spectrum.rowTexts(), c.rows) << c.minimum;
        const std::array<juce::String, 5> fixed { "+1.0", "+0.5", " 0.0", "-0.5", "-1.0" };
        EXPECT_EQ (correlation.rowTexts(), fixed) << c.minimum;
    }
}

// The grid walks each decade in whole multiples, passing a counter per line. Counters 1, 4 and 0
// mark the 2x, 5x and next-decade multiples, which gives the labels 20, 50, 100 and so on. Lines
// start at 20 and stop below 30 kHz.
TEST (FftRuler, BaseGridWalksDecadesAndLabelsTheTwoFiveAndTenMultiples)
{
    juce::QvTypefaceResolver::install();
    QvFftRuller ruler;
    std::vector<float> lines, labelled;
    ruler.forEachGridFrequency (
        [&] (float f, int counter)
        {
            lines.push_back (f);
            if (counter == 1 || counter == 4 || counter == 0)
                labelled.push_back (f);
        });
    ASSERT_EQ (lines.size(), 8u + 9u + 9u + 2u); // 20..90, 100..900, 1k..9k, then 10k and 20k below 30k
    EXPECT_FLOAT_EQ (lines.front(), 20.0f);
    EXPECT_FLOAT_EQ (lines[8], 100.0f);
    const std::vector<float> expectedLabels { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
    ASSERT_EQ (labelled.size(), expectedLabels.size());
    for (size_t i = 0; i < labelled.size(); ++i)
        EXPECT_NEAR (labelled[i], expectedLabels[i], expectedLabels[i] * 1e-5f);

    struct Text
    {
        float f;
        const char* text;
    };
    // Below 1000 the text is the plain number; from 1000 up it is in k, with no decimal when
    // whole: 1500 gives "1.5k" and 2000 gives "2k".
    for (const auto& t :
         { Text { 20.0f, "20" }, Text { 500.0f, "500" }, Text { 1500.0f, "1.5k" }, Text { 2000.0f, "2k" } })
        EXPECT_EQ (QvFftRuller::frequencyText (t.f), t.text);

    // With the ruler's defaults, 0 dB maps to y 0, -90 dB to y 200, 10 Hz to x 0 and 30 kHz to x
    // 1000.
    EXPECT_FLOAT_EQ (ruler.dbToY (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (ruler.dbToY (-90.0f), 200.0f);
    EXPECT_FLOAT_EQ (ruler.frequencyToX (10.0f), 0.0f);
    EXPECT_NEAR (ruler.frequencyToX (30000.0f), 1000.0f, 1e-3f);

    // with the highest frequency not above twice the lowest there are no frequency lines or labels
    ruler.setSize (0, 0, 1000, 200);
    // Over 200 px for 90 dB, -40 dB lies at about y 88.9 and -50 dB at about y 111.1, so row 100
    // gets ink only from frequency lines. The label row starts at x 60, right of the 40-wide dB
    // label box.
    ruler.dbLabelBox = { 0.0f, -10.0f, 40.0f, 20.0f };
    ruler.frequencyLabelBox = { -20.0f, 180.0f, 40.0f, 20.0f };
    ruler.lowestFrequency = 1000.0f;
    // row 100 lies between the -40 and -50 dB lines: only vertical lines can ink it
    const juce::Rectangle<int> betweenRows { 0, 100, 1000, 1 }, labelRow { 60, 180, 940, 20 };
    for (const float highest : { 2000.0f, 1500.0f })
    {
        ruler.highestFrequency = highest;
        // Without markDirty the next paint would reuse the paths built for the previous frequency
        // range.
        ruler.markDirty();
        const auto image = paintRuler (ruler, 1000, 200);
        EXPECT_TRUE (qvtest::gui::inkBounds (image, juce::Colours::black, 0, betweenRows).isEmpty())
            << highest;
        EXPECT_TRUE (qvtest::gui::inkBounds (image, juce::Colours::black, 0, labelRow).isEmpty()) << highest;
    }
    ruler.highestFrequency = 20000.0f;
    ruler.markDirty();
    const auto withGrid = paintRuler (ruler, 1000, 200);
    qvtest::gui::writeRender (withGrid, "fft_ruler_base");
    EXPECT_FALSE (qvtest::gui::inkBounds (withGrid, juce::Colours::black, 0, betweenRows).isEmpty());
    EXPECT_FALSE (qvtest::gui::inkBounds (withGrid, juce::Colours::black, 0, labelRow).isEmpty());
}

/** A ruler whose label rebuild sees a raise arrive while it runs. */
struct RaisingRuler : QVTL_MultiBandCorrelRuller
{
    // Counts each rebuild and, when asked, raises labelsDirty after the base rebuild has run, as a
    // markDirty arriving mid-rebuild would.
    void createLabelsPath (juce::Path& path) override
    {
        ++rebuilds;
        QVTL_MultiBandCorrelRuller::createLabelsPath (path);
        if (raiseDuringRebuild)
        {
            raiseDuringRebuild = false;
            labelsDirty.exchange (true);
        }
    }
    int rebuilds = 0;
    bool raiseDuringRebuild = false;
};

TEST (BandRuler, RebuildsOnlyWhenDirtyAndKeepsARaiseThatArrivesDuringARebuild)
{
    juce::QvTypefaceResolver::install();
    RaisingRuler ruler;
    ruler.setSize (0, 0, 770, 370);
    paintRuler (ruler, 770, 370);
    // A second paint with nothing marked dirty reuses the built labels.
    EXPECT_EQ (ruler.rebuilds, 1);
    paintRuler (ruler, 770, 370);
    EXPECT_EQ (ruler.rebuilds, 1);

    ruler.raiseDuringRebuild = true;
    ruler.markDirty();
    paintRuler (ruler, 770, 370);
    EXPECT_EQ (ruler.rebuilds, 2);
    // The raise made during rebuild 2 is still set afterwards, so the ruler must clear the flag
    // before it rebuilds, not after. The next paint then rebuilds once more and clears it.
    EXPECT_TRUE (ruler.labelsDirty.load());
    paintRuler (ruler, 770, 370);
    EXPECT_EQ (ruler.rebuilds, 3);
    EXPECT_FALSE (ruler.labelsDirty.load());

    // an empty clip fills nothing, an empty path is never filled
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    g.reduceClipRegion (juce::Rectangle<int>());
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    QvFftRuller::fillIfVisible (g, square);
    EXPECT_TRUE (qvtest::gui::inkBounds (image).isEmpty());
}
} // namespace
