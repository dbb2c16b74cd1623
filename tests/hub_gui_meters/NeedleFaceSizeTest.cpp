// Needle faces at the sizes and display scales the editor gives them: a face of any width draws
// what a 380-wide face shows scaled to that width, also after a resize and beside a face of the
// same style at another size, with its pictures made once per picture size and drawn pixel for
// pixel.

#include "NeedleFaceSupport.h"
#include "ScaleRenderSupport.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "gui_toolkit/QvDrawing.h"

using namespace juce;
using namespace qvtest::faces;
using namespace qvtest::gui;
using qvtest::scales::renderAt;

namespace
{
struct NeedleFaceSize : FreshImageCache
{
};

/** Sized in proportion to the face's design (380 x getDesignHeight), so that its pixels are those of
    a 380-wide face drawn at the scale width / 380. */
std::unique_ptr<QVTL_AnalogMeterInterface> makeFaceOfWidth (vu::StyleId style, int width)
{
    auto face = makeFace (style);
    face->setSize (width, roundToInt (face->getDesignHeight() * (float) width / 380.0f));
    face->renderFace();
    face->setFaceVariant (true);
    return face;
}

/** A face 380 wide drawn at the scale that makes it the given width: the reference picture of
    a face of that width. */
Image referenceOfWidth (vu::StyleId style, int width)
{
    auto face = makeFaceOfWidth (style, 380);
    return renderAt (*face, (float) width / 380.0f);
}

/** Pixels of a that match no pixel of b within one pixel of the same place: what two drawings of
    one design differ by beyond edges that round to the neighbouring pixel. */
int visibleDifferences (const Image& a, const Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto seen = pixelAt (a, x, y);
            bool matched = false;
            for (int dy = -1; dy <= 1 && ! matched; ++dy)
                for (int dx = -1; dx <= 1 && ! matched; ++dx)
                    matched = sameColour (seen, pixelAt (b, x + dx, y + dy), 24);
            differing += matched ? 0 : 1;
        }
    return differing;
}

/** Half a percent of the pixels: edges that the reference, squeezed by its own rounding of the
    height, puts half a pixel away. A part in another place differs over far more. */
int allowedDifferences (const Image& image) { return image.getWidth() * image.getHeight() / 200; }

constexpr int widths[] = { 190, 285, 380, 570, 760 };
} // namespace

TEST_F (NeedleFaceSize, EveryWidthDrawsTheFaceScaled)
{
    for (auto style : allStyles)
    {
        for (int width : widths)
        {
            auto face = makeFaceOfWidth (style, width);
            const auto drawn = render (*face);
            const auto expected = referenceOfWidth (style, width);
            ASSERT_EQ (drawn.getBounds(), expected.getBounds()) << styleName (style) << " " << width;

            EXPECT_LE (visibleDifferences (drawn, expected), allowedDifferences (drawn))
                << styleName (style) << " at " << width << " px";

            if (width == 760)
                writeRender (drawn, String ("needle_face_") + styleName (style) + "_760");
        }
    }
}

// The dBFS red band (0 to +6) and the VU1 "VU" legends where the design puts them
// on a face 760 wide: the parts that came out misplaced or missing.
TEST_F (NeedleFaceSize, ScaleLandmarksAtTwiceTheSize)
{
    for (auto style : { vu::dbfs, vu::vu1 })
    {
        auto face = makeFaceOfWidth (style, 760);
        const auto drawn = render (*face);
        // a 760 face at scale 1 has the pixels of the design picture (a 380 face at scale 2)
        const Point<float> pivot { 380.0f, 478.8f };

        if (style == vu::dbfs)
        {
            const Colour red { 0xffc72c22 };
            // half way along the band, between its inner and outer edges, at +3 dB
            const auto p = qv::pointOnCircle (pivot, 363.0f, degreesToRadians (43.58f + 1.0f));
            EXPECT_TRUE (sameColour (pixelAt (drawn, (int) p.x, (int) p.y), red, 12))
                << pixelAt (drawn, (int) p.x, (int) p.y).toDisplayString (true);
        }
        else
        {
            // the two "VU" legends, turned +32.4 and -31.68 degrees about the pivot
            for (float degrees : { 32.4f, -31.68f })
            {
                const auto centre =
                    Point<float> (362.1f, 24.16f)
                        .transformedBy (
                            AffineTransform::rotation (degreesToRadians (degrees), pivot.x, pivot.y));
                const auto box = Rectangle<int> (50, 40).withCentre (centre.toInt());
                EXPECT_GT (countColour (drawn, box, Colour (0xff494949), 40), 120) << degrees;
            }
        }
    }
}

TEST_F (NeedleFaceSize, TwoSizesOfOneStyleEachDrawTheirOwn)
{
    for (auto style : allStyles)
    {
        auto small = makeFaceOfWidth (style, 380);
        auto large = makeFaceOfWidth (style, 760);

        const auto largeDrawn = render (*large), smallDrawn = render (*small);
        EXPECT_LE (visibleDifferences (largeDrawn, referenceOfWidth (style, 760)),
                   allowedDifferences (largeDrawn))
            << styleName (style);
        EXPECT_LE (visibleDifferences (smallDrawn, referenceOfWidth (style, 380)),
                   allowedDifferences (smallDrawn))
            << styleName (style);
        EXPECT_NE (small->getActiveFace().getPixelData(), large->getActiveFace().getPixelData());
    }
}

TEST_F (NeedleFaceSize, AResizedFaceDrawsItsNewSize)
{
    for (auto style : allStyles)
    {
        auto face = makeFaceOfWidth (style, 380);
        render (*face);

        // the screen sizes it again; its next paint finds the pictures stale
        face->setSize (570, roundToInt (face->getDesignHeight() * 1.5f));
        const auto drawn = render (*face);
        EXPECT_EQ (face->getActiveFace().getBounds(), drawn.getBounds()) << styleName (style);
        EXPECT_LE (visibleDifferences (drawn, referenceOfWidth (style, 570)), allowedDifferences (drawn))
            << styleName (style);
    }
}

TEST_F (NeedleFaceSize, PicturesFollowTheDisplayScaleAndAreMadeOncePerPictureSize)
{
    for (auto style : allStyles)
    {
        auto face = makeFaceOfWidth (style, 380);
        const int height = face->getHeight();

        for (float scale : { 1.0f, 2.0f, 0.5f, 1.25f })
        {
            renderAt (*face, scale);
            EXPECT_EQ (face->getActiveFace().getBounds(),
                       Rectangle<int> (roundToInt (380.0f * scale), roundToInt ((float) height * scale)))
                << styleName (style) << " at " << scale;
        }

        // a second face of the style drawn at a scale already seen takes the cached pictures
        auto second = makeFaceOfWidth (style, 380);
        renderAt (*second, 1.25f);
        EXPECT_EQ (second->getActiveFace().getPixelData(), face->getActiveFace().getPixelData())
            << styleName (style);

        // repainting at the same scale draws nothing again
        const auto* before = face->getActiveFace().getPixelData();
        renderAt (*face, 1.25f);
        EXPECT_EQ (face->getActiveFace().getPixelData(), before) << styleName (style);
    }
}

// A sheet to look at: every face at 190, 380 and 760 wide (renders/needle_faces_sizes.png).
TEST_F (NeedleFaceSize, SheetOfSizes)
{
    const int sheetWidth = 190 + 380 + 760 + 40;
    Image sheet (Image::ARGB, sheetWidth, 4 * 470, true);
    Graphics g (sheet);
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);

    for (auto style : allStyles)
    {
        int x = 10;
        for (int width : { 190, 380, 760 })
        {
            auto face = makeFaceOfWidth (style, width);
            feed (*face, -3.0f, 30);
            g.drawImageAt (render (*face), x, 10 + (int) style * 470);
            x += width + 10;
        }
    }

    writeRender (sheet, "needle_faces_sizes");
}
