/*
 * Draws the style 2 VU face as three cached pictures: an active scale, an inactive scale and a
 * frame-and-glass overlay. drawPictures makes fresh images at the current picture bounds, draws
 * them all through the design-to-picture transform and stores them under codes derived from those
 * bounds. renderFace always redraws; renderPictures first asks the cache for all three and draws
 * only when the lookup fails. The two scale pictures come from the same drawScalePicture and
 * differ only in the Palette passed in. Layout sets this face's own faceScale before placing the
 * needle, so needle sizes depend on it.
 */
#include "QVTL_Vu2MeterComponent.h"

#include "QVTL_NeedleFaceArt.h"
#include "gui_toolkit/QvDrawing.h"
#include "gui_toolkit/QvEmbeddedFaces.h"

namespace
{
namespace Art = QVTL_NeedleFaceArt;

const juce::Colour ink { 0xff1b1b1b };
// Written into faceScale by layOutFace, replacing whatever value the base class held.
constexpr float vu2FaceScale = 0.9195402f;

struct Mark
{
    float levelDb;
    bool longMark;
};

// Every tick is long except the one at -6.
const Mark marks[] = { { -20, true }, { -10, true }, { -7, true }, { -6, false }, { -5, true },
                       { -4, true },  { -3, true },  { -2, true }, { -1, true },  { 0, true },
                       { 1, true },   { 2, true },   { 3, true } };

struct Numeral
{
    const char* text;
    juce::Rectangle<float> box;
    // red draws the numeral with the red zone's gradient instead of ink.
    bool red;
};

// Boxes are in design units with no rotation; text is centred at the bottom of each box.
const Numeral numerals[] = { { "20", { 65, 136, 70, 40 }, false }, { "10", { 125, 107, 70, 40 }, false },
                             { "7", { 192, 91, 48, 40 }, false },  { "5", { 238, 80, 48, 40 }, false },
                             { "3", { 300, 68, 48, 40 }, false },  { "2", { 343, 64, 48, 40 }, false },
                             { "1", { 390, 66, 48, 40 }, false },  { "0", { 452, 73, 48, 40 }, false },
                             { "1", { 506, 86, 48, 40 }, true },   { "2", { 574, 112, 48, 40 }, true },
                             { "3", { 649, 150, 48, 40 }, true } };

struct Dot
{
    // Position in polar form about the scale centre, with angleDeg converted to radians when
    // drawn.
    float angleDeg, radius, diameter;
};

// The first nine are drawn in ink, the rest in the red zone's gradient.
const Dot dots[] = { { -41.68f, 330.8f, 14.32f }, { -37.36f, 323.7f, 14.53f }, { -30.73f, 314.2f, 14.68f },
                     { -24.20f, 306.6f, 14.64f }, { -17.57f, 300.7f, 14.41f }, { -9.29f, 295.8f, 13.85f },
                     { -1.06f, 293.7f, 13.00f },  { 6.73f, 294.3f, 13.61f },   { 14.26f, 297.2f, 14.22f },
                     { 18.97f, 300.1f, 14.48f },  { 23.97f, 304.3f, 14.64f },  { 29.26f, 309.8f, 14.69f },
                     { 34.86f, 316.8f, 14.61f },  { 39.58f, 323.8f, 14.43f },  { 43.90f, 330.9f, 14.19f } };
constexpr size_t numInkDots = 9;

// shadowHole is slightly larger than frameHole, so after fillFrame a thin white ring between the
// two stays visible; outerHole, larger still, is used only by the overlay.
const juce::Rectangle<float> frameHole { 10.7954f, 10.7954f, 738.4092f, 398.4092f };
const juce::Rectangle<float> shadowHole { 10.5747f, 10.5747f, 738.8506f, 398.8506f };
const juce::Rectangle<float> outerHole { 7.3563f, 7.3563f, 745.2874f, 405.2874f };
constexpr float frameCorner = 3.2184f;

/** The white frame ring with the dark ring inside it that leaves a white hairline at the
    window's edge. */
void fillFrame (juce::Graphics& g, juce::Rectangle<float> all)
{
    // White ring first, then the dark ring with the smaller hole over it; swapping the order would
    // hide the white line.
    g.setColour (juce::Colours::white);
    g.fillPath (Art::makeFrameRing (all, shadowHole, frameCorner));
    g.setGradientFill (Art::makeGradient ({ 0.0f, 0.0f },
                                          { 760.0f, -36.782f },
                                          false,
                                          { { 0.0, 0xe3000000 }, { 0.8, 0xe3000000 }, { 1.0, 0xb2000000 } }));
    g.fillPath (Art::makeFrameRing (all, frameHole, frameCorner));
}
} // namespace

/** The colours in which the active and the inactive picture differ. */
struct QVTL_Vu2MeterComponent::Palette
{
    juce::ColourGradient background, red;
    bool darkened;

    // The inactive palette uses darker stops for both gradients and sets darkened, which adds a
    // final dark wash over the whole picture.
    static Palette make (bool active)
    {
        const juce::Point<float> backgroundCentre { 380.0f, 399.0f }, backgroundEdge { -66.207f, 0.0f };
        const juce::Point<float> redCentre { 380.0f, 210.0f }, redEdge { -45.977f, 210.0f };

        if (active)
            return {
                Art::makeGradient (backgroundCentre,
                                   backgroundEdge,
                                   true,
                                   { { 0.0, 0xffffe749 }, { 0.44, 0xffffe749 }, { 1.0, 0xff70521a } }),
                Art::makeGradient (redCentre, redEdge, true, { { 0.0, 0xffd60300 }, { 1.0, 0xff970701 } }),
                false
            };

        return { Art::makeGradient (backgroundCentre,
                                    backgroundEdge,
                                    true,
                                    { { 0.0, 0xff805324 }, { 0.44, 0xff8f8129 }, { 1.0, 0xff453310 } }),
                 Art::makeGradient (redCentre, redEdge, true, { { 0.0, 0xffa00200 }, { 1.0, 0xff710501 } }),
                 true };
    }
};

QVTL_Vu2MeterComponent::QVTL_Vu2MeterComponent()
    : QVTL_FramedNeedleFace (QVTL_NeedleLaw::vu2Stops,
                             QVTL_NeedleLaw::vu2,
                             "Eurostile Next LT Pro SemiBold",
                             "Regular",
                             juce::Colour (0xffff0000),
                             juce::Colour (0xff990000))
{
}

void QVTL_Vu2MeterComponent::layOutFace()
{
    // Must come before s is read, or the needle would be sized with the previous scale.
    faceScale = vu2FaceScale;
    const float w = designWidth, h = getDesignHeight(), s = faceScale;
    placeNeedle ({ 0.5f * w, 1.05f * h }, 0.2f * h + 5.0f * s, 1.925f * s);
}

void QVTL_Vu2MeterComponent::renderFace() { drawPictures (false); }

void QVTL_Vu2MeterComponent::renderPictures() { drawPictures (true); }

void QVTL_Vu2MeterComponent::drawPictures (bool fromCacheWhenThere)
{
    // With empty bounds nothing is drawn or cached and rendered keeps its old value.
    const auto bounds = getPictureBounds();
    if (bounds.isEmpty())
        return;

    // Set before the cache lookup, so a cache hit also counts as rendered.
    rendered = true;
    // Each code is combined with the bounds, so pictures at another size get separate cache
    // entries.
    const auto activeCode = pictureCodeFor (activePictureCode, bounds);
    const auto inactiveCode = pictureCodeFor (inactivePictureCode, bounds);
    const auto overlayCode = pictureCodeFor (overlayPictureCode, bounds);
    // Passes all three codes and images; drawing is skipped only when the lookup succeeds.
    if (fromCacheWhenThere
        && Art::findInCache (
            { { activeCode, activeFace }, { inactiveCode, inactiveFace }, { overlayCode, overlayImage } }))
        return;

    // The legend face is loaded afresh on every redraw and used only for the "VU" text.
    const juce::Font legendFont =
        juce::Font (juce::qv::EmbeddedFaces::createTypeface ("Eurostile Extended", "Regular"))
            .withHeight (74.65f);

    // Fresh images each time, so earlier cached images are not drawn over.
    activeFace = Art::makePicture (bounds);
    inactiveFace = Art::makePicture (bounds);
    overlayImage = Art::makePicture (bounds);
    {
        juce::Graphics active (activeFace), inactive (inactiveFace), overlay (overlayImage);
        for (auto* g : { &active, &inactive, &overlay })
            g->addTransform (getDesignToPicture());
        drawScalePicture (active, Palette::make (true), legendFont);
        drawScalePicture (inactive, Palette::make (false), legendFont);
        drawOverlayPicture (overlay);
    }

    Art::addToCache (
        { { activeCode, activeFace }, { inactiveCode, inactiveFace }, { overlayCode, overlayImage } });
}

void QVTL_Vu2MeterComponent::drawScalePicture (juce::Graphics& g,
                                               const Palette& palette,
                                               const juce::Font& legendFont) const
{
    const auto centre = pivot * 2.0f;

    // Layers are drawn back to front: background, numerals, signs, ticks, dots, legend, tint and
    // vignette, frame shadow, glow, frame, then the optional darkening; each later layer covers
    // the earlier ones.
    g.setGradientFill (palette.background);
    g.fillAll();

    g.setFont (faceFont.withHeight (36.0f));
    for (const auto& n : numerals)
    {
        if (n.red)
            g.setGradientFill (palette.red);
        else
            g.setColour (ink);
        g.drawText (n.text, n.box, juce::Justification::centredBottom, false);
    }

    const float signCorner = 1.8391f;
    g.setColour (ink);
    // The ink bar is the minus before 20; the two red bars crossing near 636, 66 form the plus
    // before +3.
    g.fillRoundedRectangle (106.6667f, 62.5287f, 36.7816f, 6.4368f, signCorner);
    g.setGradientFill (palette.red);
    g.fillRoundedRectangle (622.5287f, 63.8161f, 27.954f, 5.5172f, signCorner);
    g.fillRoundedRectangle (634.1149f, 52.7816f, 5.5172f, 27.954f, signCorner);

    for (const auto& m : marks)
    {
        const float angle = QVTL_NeedleLaw::vu2 (m.levelDb);
        const float q = Art::scaleBulge (angle, stops);
        // Here the bulge pulls the tick inward and lengthens it: q 0 gives a long tick from 350.6
        // to 380.9, q 1 one from 304.6 to 338.6.
        const float inner = 350.6f - 46.0f * q;
        const float outer = inner + (m.longMark ? 30.3f : 20.3f) + 3.7f * q;

        // Only ticks above 0 are red; the 0 tick stays in ink.
        if (m.levelDb > 0.0f)
            g.setGradientFill (palette.red);
        else
            g.setColour (ink);
        g.fillPath (Art::makeMark (centre, angle, inner, outer, 2.76f, 2.76f));
    }

    for (size_t i = 0; i < std::size (dots); ++i)
    {
        // Index order matters: the first numInkDots entries are ink, every later one red.
        if (i < numInkDots)
            g.setColour (ink);
        else
            g.setGradientFill (palette.red);

        const auto& d = dots[i];
        const auto at = juce::qv::pointOnCircle (centre, d.radius, juce::degreesToRadians (d.angleDeg));
        g.fillEllipse (juce::Rectangle<float> (d.diameter, d.diameter).withCentre (at));
    }

    g.setGradientFill (palette.red);
    g.fillPath (Art::makeQuad ({ 631.960f, 204.300f },
                               { 647.458f, 212.057f },
                               { 633.021f, 224.880f },
                               { 617.522f, 217.123f }));

    g.setColour (ink);
    g.setFont (legendFont.withExtraKerningFactor (0.04f));
    g.drawText ("VU",
                juce::Rectangle<float> (300.0f, 245.0f, 147.0f, 83.0f),
                juce::Justification::centredBottom,
                false);

    // Both fills cover the whole picture; stops with zero alpha leave the centre untouched, so the
    // red tint and the darkening build up only toward the edges.
    g.setGradientFill (Art::makeGradient ({ 380.0f, 399.0f },
                                          { 110.345f, 399.0f },
                                          true,
                                          { { 0.0, 0x00ff0000 }, { 1.0, 0x24ff0000 } }));
    g.fillAll();
    g.setGradientFill (
        Art::makeGradient ({ 380.0f, 69.034f },
                           { -257.766f, 69.034f },
                           true,
                           { { 0.0, 0x00000000 }, { 0.53, 0x00000000 }, { 1.0, 0xff000000 } }));
    g.fillAll();

    const auto all = getDesignPictureBounds().toFloat();
    const auto frameRing = Art::makeFrameRing (all, shadowHole, frameCorner);
    // The frame's shadow is cast onto the face before the frame itself is filled, so the frame
    // covers the shadow's inner part.
    juce::qv::drawShadowForPathWithMode ({ juce::Colour (0xa6000000), { 0, -4 }, 15, 0 }, g, frameRing, true);

    g.setGradientFill (Art::makeGradient ({ 380.0f, 430.69f },
                                          { -119.54f, 430.69f },
                                          true,
                                          { { 0.0, 0x00ff0000 }, { 0.4, 0x25ff0000 }, { 1.0, 0x00ff0000 } }));
    g.fillAll();

    fillFrame (g, all);

    // Darkens after the frame, so the frame on the inactive picture is darkened as well.
    if (palette.darkened)
        g.fillAll (juce::Colour (0x22000000));
}

void QVTL_Vu2MeterComponent::drawOverlayPicture (juce::Graphics& g) const
{
    const auto all = getDesignPictureBounds().toFloat();

    // Same frame as the scale pictures, so it lies over the needle at paint time.
    fillFrame (g, all);

    auto outerRing = Art::makeFrameRing (all, outerHole, 3.6782f);
    g.setColour (juce::Colours::white);
    g.fillPath (outerRing);

    // The copy is scaled by under 0.1% and shifted by under a tenth of a unit, so a sliver of the
    // white ring stays uncovered along its edges.
    outerRing.applyTransform (juce::AffineTransform (0.9998f, 0.0f, 0.07599f, 0.0f, 0.9996f, 0.084f));
    g.setGradientFill (Art::makeGradient ({ 0.0f, 420.0f },
                                          { 9.195f, 0.0f },
                                          false,
                                          { { 0.0, 0xfc000000 }, { 1.0, 0xcc000000 } }));
    g.fillPath (outerRing);

    g.setGradientFill (Art::makeGradient ({ 492.874f, 202.874f },
                                          { 692.874f, 202.874f },
                                          true,
                                          { { 0.0, 0x22ffffff }, { 1.0, 0x00ffffff } }));
    // A translucent white quad over the right part of the window, fading out from its gradient's
    // centre.
    g.fillPath (Art::makeQuad ({ 432.874f, 12.874f },
                               { 352.874f, 407.126f },
                               { 744.126f, 407.126f },
                               { 744.126f, 12.874f }));
}
