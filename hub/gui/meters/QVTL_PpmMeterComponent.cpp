/*
 * Draws the PPM needle face. The constructor hands the base class the PPM stops and law, the face
 * font and the needle colours, and layOutFace places the needle pivot. renderPictures asks the
 * base to build the active picture, its darkened inactive form and the overlay, each under its own
 * code. drawActivePicture paints the dark dial with its marks and rotated numerals at the angles
 * the PPM law gives for each mark's level, and shadows the window. drawOverlayPicture paints the
 * bevelled frame and rim around that same window.
 */
#include "QVTL_PpmMeterComponent.h"

#include "QVTL_NeedleFaceArt.h"
#include "gui_toolkit/QvDrawing.h"

namespace
{
namespace Art = QVTL_NeedleFaceArt;

// One scale mark: its level, its numeral, the top of the numeral's box before rotation, and how
// far the mark reaches from the scale centre.
struct Mark
{
    float levelDb;
    const char* numeral; // null for the two end marks
    float numeralBoxY;
    float innerRadius, outerRadius;
};

// Marks are in rising level. The first lies on the lower stop (-22.5 dB), so it gets the stop
// angle itself. The last, at 5.85 dB, sits just under the 6 dB upper stop and still follows the
// straight line.
const Mark marks[] = {
    { -22.5f, nullptr, 0.0f, 306.0f, 346.0f }, { -20.0f, "1", 77.05f, 301.3f, 355.3f },
    { -16.5f, "2", 75.895f, 300.4f, 356.4f },  { -12.6f, "3", 77.05f, 299.3f, 355.3f },
    { -8.0f, "4", 79.36f, 301.0f, 353.0f },    { -3.3f, "5", 78.205f, 300.1f, 354.1f },
    { 0.3f, "6", 80.515f, 297.8f, 351.8f },    { 3.9f, "7", 81.67f, 298.7f, 350.7f },
    { 5.85f, nullptr, 0.0f, 298.0f, 338.0f },
};

// The dial window in picture coordinates. The active picture's shadows, and the overlay's frame
// ring and bevel quads, all use it as their inner edge.
const juce::Rectangle<float> window { 68.0f, 68.0f, 624.0f, 326.0f };
} // namespace

QVTL_PpmMeterComponent::QVTL_PpmMeterComponent()
    : QVTL_FramedNeedleFace (QVTL_NeedleLaw::ppmStops,
                             QVTL_NeedleLaw::ppm,
                             "MB Empire Heavy",
                             "Regular",
                             juce::Colours::white,
                             juce::Colour (0xffaaaaaa))
{
}

void QVTL_PpmMeterComponent::layOutFace()
{
    // The pivot is centred and lies below the face's bottom edge, at 1.044 of the design height.
    const float w = designWidth, h = getDesignHeight();
    placeNeedle ({ 0.5f * w, 1.044f * h }, 0.32f * h, 2.2f);
}

void QVTL_PpmMeterComponent::renderFace() { renderPictures(); }

void QVTL_PpmMeterComponent::renderPictures()
{
    // A single draw routine serves both the active and the inactive code; the overlay has its own
    // routine and image.
    renderDarkenedPictures (
        activePictureCode,
        inactivePictureCode,
        [this] (juce::Graphics& g) { drawActivePicture (g); },
        &overlayImage,
        overlayPictureCode,
        [this] (juce::Graphics& g) { drawOverlayPicture (g); });
}

void QVTL_PpmMeterComponent::drawActivePicture (juce::Graphics& g) const
{
    const auto picture = getDesignPictureBounds().toFloat();
    // The picture's coordinates are twice the pivot's, so the scale centre is the doubled pivot.
    const auto centre = pivot * 2.0f;

    {
        // The base fill is scoped, so it leaves the graphics state as it found it.
        juce::Graphics::ScopedSaveState state (g);
        g.fillAll (juce::Colour (0xff161616));
    }

    // A radial vignette: transparent at the bottom centre, reaching a faint black 380 units out.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack,
                                             picture.getCentreX(),
                                             picture.getBottom(),
                                             juce::Colour (0x14000000),
                                             picture.getCentreX() + 380.0f,
                                             picture.getBottom(),
                                             true));
    g.fillAll();

    juce::Path scale;
    const auto numeralFont = faceFont.withHeight (50.0f);
    // Every mark and numeral goes into one path, which is filled once in the scale colour.
    for (const auto& m : marks)
    {
        const float angle = QVTL_NeedleLaw::ppm (m.levelDb);
        scale.addPath (Art::makeMark (centre, angle, m.innerRadius, m.outerRadius, 4.0f, 0.0f));

        if (m.numeral == nullptr)
            continue;

        // Each numeral is laid out upright in a 137.5-wide box centred above the scale centre. It
        // is then rotated about the centre by its mark's angle, so it stands on the mark's radius.
        juce::Path numeral;
        juce::qv::addTextToPath (numeral,
                                 numeralFont,
                                 m.numeral,
                                 juce::Justification::centred,
                                 true,
                                 centre.x - 68.75f,
                                 m.numeralBoxY,
                                 137.5f,
                                 55.0f,
                                 1.0f);
        scale.addPath (numeral, juce::AffineTransform::rotation (angle, centre.x, centre.y));
    }

    g.setColour (juce::Colour (0xffc7c7c7));
    g.fillPath (scale);

    juce::Path windowPath;
    windowPath.addRectangle (window);
    // Two shadows around the window: a wide one offset downward, then a tight one all round.
    juce::qv::drawShadowForPath ({ juce::Colour (0xe6000000), { 4, 20 }, 60, 4 }, g, windowPath);
    juce::qv::drawShadowForPath ({ juce::Colour (0xf9000000), { 0, 0 }, 20, 4 }, g, windowPath);
}

void QVTL_PpmMeterComponent::drawOverlayPicture (juce::Graphics& g) const
{
    // Frame geometry: the whole 760 by 462 picture, a rim 10 units in, and a bevel 46 units in
    // whose quads slope inward to the window at 68.
    const juce::Rectangle<float> all { 0.0f, 0.0f, 760.0f, 462.0f };
    const auto rim = all.reduced (10.0f);
    const juce::Rectangle<float> bevel { 46.0f, 46.0f, 668.0f, 370.0f };

    {
        juce::Graphics::ScopedSaveState state (g);
        // Fills only the ring between the rim and the window, which is the frame's face.
        g.reduceClipRegion (Art::makeFrameRing (rim, window));
        g.fillAll (juce::Colour (0xff232323));
    }

    const juce::Point<float> tl = bevel.getTopLeft(), tr = bevel.getTopRight(), bl = bevel.getBottomLeft(),
                             br = bevel.getBottomRight();
    const juce::Point<float> wtl = window.getTopLeft(), wtr = window.getTopRight(),
                             wbl = window.getBottomLeft(), wbr = window.getBottomRight();
    // The four bevel sides, each a quad from a bevel edge to the matching window edge (top, left,
    // bottom, right), each with its own faint gradient.
    g.setGradientFill (
        Art::makeGradient (tl,
                           tr,
                           false,
                           { { 0.0, 0x57000000 }, { 0.38, 0x2a000000 }, { 1.0, 0x5c000000 } }));
    g.fillPath (Art::makeQuad (tl, tr, wtr, wtl));
    g.setGradientFill (
        Art::makeGradient (tl,
                           bl,
                           false,
                           { { 0.0, 0x13ffffff }, { 0.42, 0x0effffff }, { 1.0, 0x18ffffff } }));
    g.fillPath (Art::makeQuad (tl, wtl, wbl, bl));
    g.setGradientFill (
        Art::makeGradient (tl,
                           tr,
                           false,
                           { { 0.0, 0x1bffffff }, { 0.51, 0x14ffffff }, { 1.0, 0x17ffffff } }));
    g.fillPath (Art::makeQuad (br, bl, wbl, wbr));
    g.setGradientFill (
        Art::makeGradient (tl, bl, false, { { 0.0, 0x0affffff }, { 0.5, 0x0effffff }, { 1.0, 0x04ffffff } }));
    g.fillPath (Art::makeQuad (br, wbr, wtr, tr));

    // The outer rim is the ring between the picture's edge and the rim. It is filled grey, then
    // given an inner shadow clipped to itself.
    const auto outerRim = Art::makeFrameRing (all, rim);
    g.setColour (juce::Colour (0xff9c9c9c));
    g.fillPath (outerRim);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (outerRim);
        juce::Path rimEdge;
        rimEdge.addRectangle (rim);
        juce::qv::drawShadowForPathWithMode ({ juce::Colours::black, { 0, 0 }, 6, 0 }, g, rimEdge, true);
    }

    // The bottom lip of the outer rim gets a horizontal darkening that is lighter at both ends. A
    // vertical highlight then covers its 10 units, from 452 to 462.
    const auto lip =
        Art::makeQuad (all.getBottomRight(), all.getBottomLeft(), rim.getBottomLeft(), rim.getBottomRight());
    g.setGradientFill (Art::makeGradient (
        { 0.0f, 0.0f },
        { 760.0f, 0.0f },
        false,
        { { 0.0, 0x59000000 }, { 0.12, 0xeb000000 }, { 0.88, 0xeb000000 }, { 1.0, 0x59000000 } }));
    g.fillPath (lip);
    g.setGradientFill (Art::makeGradient (
        { 0.0f, 452.0f },
        { 0.0f, 462.0f },
        false,
        { { 0.0, 0x2bffffff }, { 0.425, 0x00ffffff }, { 0.575, 0x00ffffff }, { 1.0, 0x26ffffff } }));
    g.fillPath (lip);
}
