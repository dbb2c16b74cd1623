/*
 * Tests how needle faces make and share their active, inactive and overlay pictures. renderFace
 * draws the pictures at twice the face size. For ppm, vu1 and dbfs it stores them in the
 * process-wide ImageCache under each class's picture codes, so a second face of the style picks up
 * the same pixel data; vu2 draws its pictures again on each call. Further tests check that an
 * unsized face makes no pictures and that the inactive picture is the active one under a dark
 * cover. Others sample colours along the scales at given angles and radii from the doubled pivot.
 */
#include "NeedleFaceSupport.h"

#include "gui_toolkit/QvDrawing.h"

using namespace juce;
using namespace qvtest::faces;
using namespace qvtest::gui;

namespace
{
// SetUp releases unused cached images. This lets the check that a style's picture code is absent
// from the cache hold even after earlier tests rendered faces.
struct NeedleFacePicture : FreshImageCache
{
};

// Compares images by their pixel buffer, so equal pointers mean one shared picture, not two
// equal-looking copies.
const ImagePixelData* dataOf (const Image& image) { return image.getPixelData(); }

// The 0x99 alpha is 153 of 255: the sixty percent black the inactive picture is expected to carry.
Colour darkenedByInactiveCover (Colour active) { return active.overlaidWith (Colour (0x99000000)); }

/** The picture pixel at a distance from the picture's pivot along an angle in degrees. */
Colour alongAngle (const Image& picture, Point<float> pivot, float degrees, float radius)
{
    // The point is truncated to whole pixels, so a probe reads the pixel that contains it.
    const auto p = qv::pointOnCircle (pivot, radius, degreesToRadians (degrees));
    return pixelAt (picture, (int) p.x, (int) p.y);
}
} // namespace

TEST_F (NeedleFacePicture, SecondFaceOfAStyleSharesThePicturesAndRendersNothing)
{
    // The cache codes of a style's pictures; 0 marks a style whose overlay is not checked.
    struct Codes
    {
        vu::StyleId style;
        int64 active, inactive, overlay;
    };

    const Codes codes[] = {
        { vu::ppm,
          QVTL_PpmMeterComponent::activePictureCode,
          QVTL_PpmMeterComponent::inactivePictureCode,
          QVTL_PpmMeterComponent::overlayPictureCode },
        { vu::vu1,
          QVTL_Vu1MeterComponent::activePictureCode,
          QVTL_Vu1MeterComponent::inactivePictureCode,
          0 },
        { vu::dbfs,
          QVTL_DbfsMeterComponent::activePictureCode,
          QVTL_DbfsMeterComponent::inactivePictureCode,
          0 },
    };

    for (const auto& c : codes)
    {
        // Stops early if the cache already holds this style's active picture, since sharing could
        // then not be told apart from an earlier render.
        ASSERT_FALSE (ImageCache::getFromHashCode (c.active).isValid()) << styleName (c.style);

        auto first = makeRenderedFace (c.style); // another plug-in instance's face, say
        auto second = makeRenderedFace (c.style);

        ASSERT_TRUE (first->getActiveFace().isValid());
        // Pictures are twice the face in each direction: a vu1 face of 380 × 228 gets a 760 × 456
        // picture.
        EXPECT_EQ (first->getActiveFace().getBounds(), Rectangle<int> (760, 2 * second->getHeight()));
        EXPECT_EQ (dataOf (second->getActiveFace()), dataOf (first->getActiveFace())) << styleName (c.style);
        EXPECT_EQ (dataOf (second->getInactiveFace()), dataOf (first->getInactiveFace()))
            << styleName (c.style);
        EXPECT_EQ (dataOf (ImageCache::getFromHashCode (c.active)), dataOf (first->getActiveFace()));
        EXPECT_EQ (dataOf (ImageCache::getFromHashCode (c.inactive)), dataOf (first->getInactiveFace()));

        // Only the ppm entry has an overlay to compare; the cast yields null for the other styles.
        if (auto* ppm = dynamic_cast<QVTL_PpmMeterComponent*> (second.get()))
        {
            EXPECT_TRUE (ppm->getOverlayImage().isValid());
            EXPECT_EQ (dataOf (ppm->getOverlayImage()),
                       dataOf (dynamic_cast<QVTL_PpmMeterComponent&> (*first).getOverlayImage()));
            EXPECT_EQ (dataOf (ImageCache::getFromHashCode (c.overlay)), dataOf (ppm->getOverlayImage()));
        }
    }
}

TEST_F (NeedleFacePicture, AFaceWithoutASizeRendersNothing)
{
    for (auto style : allStyles)
    {
        auto face = makeFace (style);
        // Without setSize the face has no area, so renderFace leaves both pictures invalid.
        face->renderFace();
        EXPECT_FALSE (face->getActiveFace().isValid()) << styleName (style);
        EXPECT_FALSE (face->getInactiveFace().isValid()) << styleName (style);
    }
}

TEST_F (NeedleFacePicture, Vu2RendersItsPicturesAfreshOnEveryCall)
{
    auto first = makeRenderedFace (vu::vu2);
    auto& vu2 = dynamic_cast<QVTL_Vu2MeterComponent&> (*first);
    const auto* active = dataOf (vu2.getActiveFace());
    const auto* overlay = dataOf (vu2.getOverlayImage());
    ASSERT_NE (active, nullptr);
    ASSERT_NE (overlay, nullptr);

    // A second render must replace both pixel buffers, unlike the cached styles, yet leave all
    // three codes present in the cache.
    vu2.renderFace();
    EXPECT_NE (dataOf (vu2.getActiveFace()), active);
    EXPECT_NE (dataOf (vu2.getOverlayImage()), overlay);
    for (auto code : { QVTL_Vu2MeterComponent::activePictureCode,
                       QVTL_Vu2MeterComponent::inactivePictureCode,
                       QVTL_Vu2MeterComponent::overlayPictureCode })
        EXPECT_TRUE (ImageCache::getFromHashCode (code).isValid());

    // a fresh render draws the same picture
    EXPECT_EQ (countDifferences (vu2.getActiveFace(), makeRenderedFace (vu::vu2)->getActiveFace()), 0);
}

TEST_F (NeedleFacePicture, InactiveIsTheActiveUnderSixtyPercentBlackTransparentPixelsIncluded)
{
    // vu2 is left out here; its inactive picture gets a further shade, tested below.
    for (auto style : { vu::ppm, vu::vu1, vu::dbfs })
    {
        auto face = makeRenderedFace (style);
        const auto& active = face->getActiveFace();
        const auto& inactive = face->getInactiveFace();
        ASSERT_EQ (active.getBounds(), inactive.getBounds());

        int probes = 0;
        // A grid with steps of 23 and 29 over a 760 × 456 picture gives 20 rows of 27 probes, 540
        // in all, hence the floor of 400.
        for (int y = 0; y < active.getHeight(); y += 23)
        {
            for (int x = 0; x < active.getWidth(); x += 29, ++probes)
            {
                const auto expected = darkenedByInactiveCover (pixelAt (active, x, y));
                EXPECT_TRUE (sameColour (pixelAt (inactive, x, y), expected, 2))
                    << styleName (style) << " at " << x << ", " << y;
            }
        }
        EXPECT_GT (probes, 400);

        if (style != vu::ppm) // the white faces leave their corners transparent
        {
            const int bottom = active.getHeight() - 1;
            ASSERT_EQ (pixelAt (active, 0, bottom).getAlpha(), 0) << styleName (style);
            // A transparent active pixel under the cover becomes the cover itself, 0x99000000.
            EXPECT_TRUE (sameColour (pixelAt (inactive, 0, bottom), Colour (0x99000000), 1))
                << styleName (style);
        }
    }
}

TEST_F (NeedleFacePicture, Vu2InactiveHasItsDarkColoursUnderAFurtherShade)
{
    auto face = makeRenderedFace (vu::vu2);
    const auto& active = face->getActiveFace();
    const auto& inactive = face->getInactiveFace();
    // The vu2 pivot (190, 220.5) doubled into picture coordinates.
    const Point<float> pivot { 380.0f, 441.0f };
    const Colour extraShade { 0x22000000 };

    // Ink is drawn alike into both pictures: the inactive one differs only by the extra shade.
    const auto dot = qv::pointOnCircle (pivot, 330.8f, degreesToRadians (-41.68f));
    // The ink pixel must be dark in the active picture, and the inactive pixel at the same spot
    // must equal it with 0x22 black laid over.
    const auto inkActive = pixelAt (active, (int) dot.x, (int) dot.y);
    EXPECT_LT (inkActive.getPerceivedBrightness(), 0.3f) << inkActive.toDisplayString (true);
    EXPECT_TRUE (
        sameColour (pixelAt (inactive, (int) dot.x, (int) dot.y), inkActive.overlaidWith (extraShade), 2));

    // Near the background gradient's centre each picture shows its first colour (with the faint
    // red tint of the later layers), the inactive one under the extra shade.
    EXPECT_TRUE (sameColour (pixelAt (active, 380, 380), Colour (0xffffe749), 16))
        << pixelAt (active, 380, 380).toDisplayString (true);
    EXPECT_TRUE (sameColour (pixelAt (inactive, 380, 380), Colour (0xff805324).overlaidWith (extraShade), 16))
        << pixelAt (inactive, 380, 380).toDisplayString (true);

    // The red zone is a darker red on the inactive picture.
    const auto redActive = alongAngle (active, pivot, 48.39f, 339.0f);
    const auto redInactive = alongAngle (inactive, pivot, 48.39f, 339.0f);
    EXPECT_GT (redActive.getRed(), 2 * redActive.getGreen());
    EXPECT_GT (redInactive.getRed(), 2 * redInactive.getGreen());
    // The inactive red must be more than 20 below the active red, while both stay at least twice
    // their green.
    EXPECT_LT (redInactive.getRed() + 20, redActive.getRed());
}

TEST_F (NeedleFacePicture, ProbesAlongTheScales)
{
    // An expected colour at a given angle and radius from the pivot. equal chooses whether the
    // seen colour must match it within 6 or must not.
    struct Probe
    {
        vu::StyleId style;
        float degrees, radius;
        Colour expected;
        bool equal; // false: anything but the expected colour
    };

    const Colour grey { 0xff494949 }, red { 0xffc72c22 }, ppmInk { 0xffc7c7c7 };

    // dBFS: the -40 and +6 marks start 359.1 from the pivot, the -15 mark (the shortest reach) at
    // 317.5; PPM: the -8 dB mark at 1.62 degrees; VU2: the end block beyond the +3 mark.
    const Probe probes[] = {
        { vu::dbfs, -48.96f, 361.5f, grey, true }, { vu::dbfs, -48.96f, 356.5f, grey, false },
        { vu::dbfs, 50.04f, 361.5f, red, true },   { vu::dbfs, 50.04f, 356.5f, red, false },
        { vu::dbfs, 4.84f, 320.0f, grey, true },   { vu::dbfs, 4.84f, 315.0f, grey, false },
        { vu::ppm, 1.62f, 327.0f, ppmInk, true },  { vu::ppm, 1.62f, 295.0f, ppmInk, false },
        { vu::ppm, 9.0f, 327.0f, ppmInk, false },
    };

    for (auto style : { vu::ppm, vu::vu2, vu::dbfs })
    {
        auto face = makeRenderedFace (style);
        const auto& picture = face->getActiveFace();
        writeRender (picture, String ("picture_") + styleName (style) + "_active");
        // Probes use picture coordinates, twice the face's: a dbfs pivot of (190, 239.4) becomes
        // (380, 478.8).
        const auto pivot = face->getPivot() * 2.0f;

        for (const auto& p : probes)
        {
            if (p.style != style)
                continue;

            // Only this style's probes are read. Each pair checks one radius that must show the
            // colour and one that must not, at the same angle.
            const auto seen = alongAngle (picture, pivot, p.degrees, p.radius);
            EXPECT_EQ (sameColour (seen, p.expected, 6), p.equal)
                << styleName (style) << " at " << p.degrees << " deg, r " << p.radius << ": "
                << seen.toDisplayString (true);
        }

        if (style == vu::ppm)
        {
            // the numeral "4" turned with its mark: ink (dimmed by the window's shadow) around
            // the middle of its box, none half-way to the "5"
            const auto four =
                qv::pointOnCircle (pivot, 482.328f - (79.36f + 27.5f), degreesToRadians (1.62f));
            const auto between =
                qv::pointOnCircle (pivot, 482.328f - (79.36f + 27.5f), degreesToRadians (9.2f));
            // Counts pixels brighter than 0.4 in a 30 × 30 box centred on the point. The box
            // around the "4" must hold more than 60 and the box between numerals none.
            auto inkAround = [&picture] (Point<float> c)
            {
                return countPixels (picture,
                                    Rectangle<int> (30, 30).withCentre (c.toInt()),
                                    [] (Colour colour) { return colour.getPerceivedBrightness() > 0.4f; });
            };
            EXPECT_GT (inkAround (four), 60);
            EXPECT_EQ (inkAround (between), 0);
        }

        if (style == vu::vu2)
        {
            const auto block = alongAngle (picture, pivot, 48.39f, 339.0f);
            // This point is 2.21 degrees further on at the same radius and must show the yellow
            // background, with green above 100.
            const auto past = alongAngle (picture, pivot, 50.6f, 339.0f);
            EXPECT_GT (block.getRed(), 2 * block.getGreen()) << block.toDisplayString (true);
            EXPECT_GT (past.getGreen(), 100)
                << "yellow background beyond the block: " << past.toDisplayString (true);
        }
    }
}
