/*
 * Renders every face style at rest in both variants, at 0 dB and past the top of its scale. It
 * checks the active at-rest renders against goldens and lays all sixteen renders out on one sheet
 * image. A second test drives the dBFS face's hold needle, RMS needle and value texts, switches
 * each off, and checks which colours remain along the needles and in the text boxes. It also
 * paints a dBFS face whose renderFace was never called.
 */
#include "NeedleFaceSupport.h"

#include "gui_toolkit/QVTL_Colours.h"

using namespace juce;
using namespace qvtest::faces;
using namespace qvtest::gui;

namespace
{
// Starts each test with unused cached pictures released.
struct NeedleFaceSheet : FreshImageCache
{
};

/** A face fed like the VU screen feeds it, for a number of refreshes. */
void feedAll (QVTL_AnalogMeterInterface& face,
              float level,
              float hold,
              float rms,
              float peakText,
              float rmsText)
{
    // Sixty rounds of every setter, so the hold, RMS and text values see repeated input alongside
    // the main level.
    for (int i = 0; i < 60; ++i)
    {
        face.setLevel (level);
        face.setHoldLevel (hold);
        face.setPeakText (peakText);
        face.setRmsLevel (rms);
        face.setRmsText (rmsText);
    }
}

int countNear (const Image& image, Rectangle<int> area, Colour colour)
{
    // Counts the pixels within 10 of the colour in the area.
    return countColour (image, area, colour, 10);
}
} // namespace

// Every face inactive and active with its needle at rest, at 0 and past the top, for a person to
// look at (gui_renders/hub_gui_meters/needle_faces.png); the at-rest faces are goldens, since
// their pictures come from constants alone.
TEST_F (NeedleFaceSheet, FacesAtRestAtZeroAndPastTheTop)
{
    // Each 380-wide face sits in a 390 × 240 cell at a 5 px inset. The columns hold the four
    // states, the rows the styles.
    const int cellWidth = 390, cellHeight = 240;
    Image sheet (Image::ARGB, 4 * cellWidth, 4 * cellHeight, true);
    Graphics g (sheet);
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);

    for (auto style : allStyles)
    {
        auto face = makeRenderedFace (style);
        // Rendered before setFaceVariant(true), so this is the default variant.
        const auto rest = render (*face);
        face->setFaceVariant (true);
        const auto activeRest = render (*face);
        EXPECT_TRUE (
            matchesGolden (activeRest, String ("needle_face_") + styleName (style) + "_active_rest", 2));

        feedAll (*face, 0.0f, 0.0f, -9.0f, 0.0f, -9.4f);
        const auto atZero = render (*face);
        // 20 dB lies beyond every scale here, so the needle must stop at exactly its maxAngle.
        feedAll (*face, 20.0f, 20.0f, 20.0f, 20.0f, 20.0f);
        const auto pastTop = render (*face);
        EXPECT_EQ (face->getNeedleAngle(), face->getStops().maxAngle) << styleName (style);

        const Image row[] = { rest, activeRest, atZero, pastTop };
        // The row is placed by style value, which must run from 0 to 3 to fit the four-row sheet.
        for (int column = 0; column < 4; ++column)
            g.drawImageAt (row[column], column * cellWidth + 5, style * cellHeight + 5);

        // The two at-rest variants must differ in more than 10000 pixels.
        EXPECT_GT (countDifferences (rest, activeRest), 10000)
            << styleName (style) << ": the variants differ";
    }

    writeRender (sheet, "needle_faces");
}

TEST_F (NeedleFaceSheet, DbfsExtraNeedlesAndTextsCanBeSwitchedOff)
{
    auto face = makeRenderedFace (vu::dbfs);
    face->setFaceVariant (true);
    // Level -20, hold -2, RMS -30, peak text -1 and RMS text -27 dB.
    feedAll (*face, -20.0f, -2.0f, -30.0f, -1.0f, -27.0f);

    auto& dbfs = dynamic_cast<QVTL_DbfsMeterComponent&> (*face);
    const Colour holdGrey { 0xff555555 }, red { 0xffc72c22 }, captionGrey { 0xff808080 };
    const auto pivot = face->getPivot();

    // A stretch of each needle well inside the window, clear of the bezel and the scale.
    auto alongNeedle = [pivot] (float angle)
    {
        // A 7 × 7 box 120 px out from the pivot along the needle at that angle.
        const auto p = turnedAbout (pivot, { pivot.x, pivot.y - 120.0f }, angle);
        return Rectangle<int> (7, 7).withCentre (p.toInt());
    };

    const auto withAll = render (*face);
    EXPECT_GT (countNear (withAll, alongNeedle (dbfs.getHoldAngle()), holdGrey), 0);
    EXPECT_GT (countNear (withAll, alongNeedle (dbfs.getRmsAngle()), red), 0);
    EXPECT_GT (countNear (withAll, dbfs.getRmsValueArea(), red), 20);
    EXPECT_GT (countNear (withAll, dbfs.getPeakCaptionArea(), captionGrey), 20);

    // Switches off the hold and RMS needles and both texts, while the main needle and the bezel
    // stay.
    face->setShowHoldNeedle (false);
    face->setShowRmsNeedle (false);
    face->setShowTextValues (false);
    const auto plain = render (*face);
    EXPECT_EQ (countNear (plain, alongNeedle (dbfs.getHoldAngle()), holdGrey), 0);
    EXPECT_EQ (countNear (plain, alongNeedle (dbfs.getRmsAngle()), red), 0);
    EXPECT_EQ (countNear (plain, dbfs.getRmsValueArea(), red), 0);
    EXPECT_EQ (countNear (plain, dbfs.getPeakValueArea().getUnion (dbfs.getPeakCaptionArea()), captionGrey),
               0);
    EXPECT_TRUE (sameColour (pixelAt (plain, 2, 2), Colours::black)) << "the bezel is still drawn";

    // Before renderFace a face has no picture: paint draws the needles and the bezel alone.
    QVTL_DbfsMeterComponent bare;
    bare.setSize (380, 228);
    const auto withoutPicture = render (bare);
    // (190, 120) lies inside the window, so zero alpha there shows that no face picture was drawn.
    EXPECT_EQ (pixelAt (withoutPicture, 190, 120).getAlpha(), 0);
    EXPECT_TRUE (sameColour (pixelAt (withoutPicture, 2, 2), Colours::black));
    EXPECT_GT (countNear (withoutPicture, alongNeedle (bare.getNeedleAngle()), Colours::black), 0);

    // Two cells side by side: the face with its extras and the face without them.
    Image sheet (Image::ARGB, 2 * 390, 240, true);
    Graphics g (sheet);
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    g.drawImageAt (withAll, 5, 5);
    g.drawImageAt (plain, 395, 5);
    writeRender (sheet, "dbfs_extras_on_off");
}
