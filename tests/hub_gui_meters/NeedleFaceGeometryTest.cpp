/*
 * Checks the four needle-face styles against fixed geometry: each style's aspect ratio, the height
 * a 380-wide face gets from it, its face scale and pivot, and the bounds of its needle path at
 * rest. A second test feeds each face a level, renders it, and looks for needle colour just inside
 * the tip and none just beyond it, both turned by the face's needle angle. A third checks the dBFS
 * face's value and caption boxes and which points its bezel path covers.
 */
#include "NeedleFaceSupport.h"

using namespace juce;
using namespace qvtest::faces;
using namespace qvtest::gui;

namespace
{
// Expected values for one style. halfWidth is half the width of the needle path's bounds, which
// are centred on pivot.x. tipY is the top of the upright needle path.
struct FaceGeometry
{
    vu::StyleId style;
    float aspectRatio;
    int height;
    Point<float> pivot;
    float tipY, halfWidth, faceScale;
};

// Heights are 380 times the ratio, rounded: 380 × 0.6075 = 230.85 → 231, 380 × 0.5525 = 209.95 →
// 210, 380 × 0.6 = 228. Each pivot lies below the face's bottom edge, e.g. 241.164 against a
// height of 231.
const FaceGeometry geometries[] = {
    { vu::ppm, 0.6075f, 231, { 190.0f, 241.164f }, 73.92f, 2.2f, 1.0f },
    { vu::vu1, 0.6f, 228, { 190.0f, 239.4f }, 50.6f, 1.925f, 1.0f },
    { vu::vu2, 0.5525f, 210, { 190.0f, 220.5f }, 46.59770f, 1.770115f, 0.9195402f },
    { vu::dbfs, 0.6f, 228, { 190.0f, 239.4f }, 50.6f, 1.925f, 1.0f },
};
} // namespace

TEST (NeedleFaceGeometry, SizesPivotsAndUprightNeedles)
{
    for (const auto& g : geometries)
    {
        auto face = makeFace (g.style);
        EXPECT_FLOAT_EQ (face->getAspectRatio(), g.aspectRatio) << styleName (g.style);

        // Sizes the face as makeRenderedFace does, so the height is checked after its rounding.
        face->setSize (380, roundToInt (380.0f * face->getAspectRatio()));
        EXPECT_EQ (face->getHeight(), g.height) << styleName (g.style);
        EXPECT_FLOAT_EQ (face->getFaceScale(), g.faceScale) << styleName (g.style);
        EXPECT_NEAR (face->getPivot().x, g.pivot.x, 1.0e-4f) << styleName (g.style);
        EXPECT_NEAR (face->getPivot().y, g.pivot.y, 1.0e-4f) << styleName (g.style);

        // At rest the needle path stands upright: its bounds run from tipY down to the pivot and
        // lie evenly about pivot.x.
        const auto needle = face->getNeedlePath().getBounds();
        EXPECT_NEAR (needle.getX(), g.pivot.x - g.halfWidth, 1.0e-4f) << styleName (g.style);
        EXPECT_NEAR (needle.getRight(), g.pivot.x + g.halfWidth, 1.0e-4f) << styleName (g.style);
        EXPECT_NEAR (needle.getY(), g.tipY, 1.0e-4f) << styleName (g.style);
        EXPECT_NEAR (needle.getBottom(), g.pivot.y, 1.0e-4f) << styleName (g.style);
    }
}

TEST (NeedleFaceGeometry, DrawnNeedleTipsStandWhereTheLawTurnsThem)
{
    // Levels whose needles end between two scale marks, so the face around the tip is plain.
    const std::pair<vu::StyleId, float> levels[] = { { vu::ppm, -10.0f },
                                                     { vu::vu1, -8.0f },
                                                     { vu::vu2, -8.0f },
                                                     { vu::dbfs, -12.5f } };
    // This array is indexed by style below, so its order must follow the StyleId values ppm, vu1,
    // vu2, dbfs.
    const Colour needleColours[] = { Colours::white,
                                     Colours::black,
                                     Colour (0xffff0000),
                                     Colours::black }; // by style

    for (const auto& [style, level] : levels)
    {
        auto face = makeRenderedFace (style);
        face->setFaceVariant (true);
        // Feeds the same level for sixty refreshes before the needle angle and tip are read.
        feed (*face, level, 60);

        const auto pivot = face->getPivot();
        const float tipY = face->getNeedlePath().getBounds().getY();
        const auto image = render (*face);
        writeRender (image, String ("needle_tip_") + styleName (style));

        // These are points 4 px below and 4 px above the upright tip, turned with the needle about
        // the pivot. The first must show needle colour within 8; the second must differ from it by
        // more than 60.
        const auto inside = turnedAbout (pivot, { pivot.x, tipY + 4.0f }, face->getNeedleAngle());
        const auto beyond = turnedAbout (pivot, { pivot.x, tipY - 4.0f }, face->getNeedleAngle());
        const auto colour = needleColours[style];

        EXPECT_TRUE (sameColour (pixelAt (image, (int) inside.x, (int) inside.y), colour, 8))
            << styleName (style) << " "
            << pixelAt (image, (int) inside.x, (int) inside.y).toDisplayString (true);
        EXPECT_FALSE (sameColour (pixelAt (image, (int) beyond.x, (int) beyond.y), colour, 60))
            << styleName (style) << " "
            << pixelAt (image, (int) beyond.x, (int) beyond.y).toDisplayString (true);
    }
}

TEST (NeedleFaceGeometry, DbfsValueBoxesAndTheBezelHood)
{
    // The face is built directly rather than through makeFace; 228 is 380 × 0.6, the dBFS ratio.
    QVTL_DbfsMeterComponent face;
    face.setSize (380, 228);

    EXPECT_EQ (face.getRmsValueArea(), Rectangle<int> (28, 158, 84, 32));
    EXPECT_EQ (face.getPeakValueArea(), Rectangle<int> (274, 158, 84, 32));
    // each caption sits on top of its value box, not under it
    EXPECT_EQ (face.getRmsCaptionArea(), Rectangle<int> (40, 136, 60, 22));
    EXPECT_EQ (face.getPeakCaptionArea(), Rectangle<int> (286, 136, 60, 22));

    // A point, and whether the bezel path must contain it.
    struct Probe
    {
        Point<float> at;
        bool black;
    };

    // Outside the window and over the pivot's hood the bezel is black; the hood's top stands
    // about 192 px down, squashed from a bump of radius 33.17 over (190, 221).
    const Probe probes[] = { { { 5, 5 }, true },      { { 12, 8 }, true },    { { 190, 100 }, false },
                             { { 190, 188 }, false }, { { 190, 195 }, true }, { { 100, 218 }, false },
                             { { 100, 224 }, true },  { { 375, 120 }, true }, { { 250, 215 }, false } };

    for (const auto& p : probes)
        EXPECT_EQ (face.getBezelPath().contains (p.at), p.black) << p.at.toString();
}
