/*
 * Draws the style 1 VU face: a white plate with tick marks joined by a curved base line, rotated
 * numerals with sign bars and a red zone, plus a black needle under a bezel. The tables give each
 * tick's level and each numeral's box, sign-bar positions and rotation; the tick angles come from
 * the vu1 needle law, and the numerals are turned about the same centre. layOutFace places the
 * needle and rebuilds the bezel path for the current size. renderFace hands drawActivePicture,
 * with both picture codes, to renderDarkenedPictures. At paint time paintMovingParts draws the
 * needle through designToComponent and paintFront draws the stored bezel over it.
 */
#include "QVTL_Vu1MeterComponent.h"

#include "QVTL_NeedleFaceArt.h"
#include "gui_toolkit/QVTL_Colours.h"
#include "gui_toolkit/QvDrawing.h"

#include <vector>

namespace
{
namespace Art = QVTL_NeedleFaceArt;

// A tick at levelDb; longMark picks the 32 unit length over 25.
struct Mark
{
    float levelDb;
    bool longMark;
};

// Kept in ascending level because the base line's points are pushed in this order, so the rounded
// polyline runs from -20 to +3 without doubling back.
const Mark marks[] = { { -20, true }, { -10, true },   { -7, true }, { -6, false }, { -5, true },
                       { -4, false }, { -3, true },    { -2, true }, { -1, true },  { -0.5f, false },
                       { 0, true },   { 0.5f, false }, { 1, true },  { 2, true },   { 3, true } };

// none adds no bar, minus adds the horizontal bar, plus adds that bar and a vertical cross bar.
enum class Sign
{
    none,
    minus,
    plus
};

// box is where the text sits before rotation; bar and crossBar are the top-left corners of the
// sign bars in that same unrotated frame; the whole numeral, signs included, is then turned by
// rotationDeg about the centre.
struct Numeral
{
    const char* text;
    juce::Rectangle<float> box;
    float extraKerning;
    juce::Point<float> bar, crossBar;
    Sign sign;
    float rotationDeg;
};

// clang-format off
const Numeral numerals[] = {
    { "20", { 355.2f, 72.33f, 80, 16.8f }, 0,      { 375.36f, 81.276f },  {},                     Sign::minus, -47.073f },
    { "10", { 355.0f, 67.40f, 80, 16.8f }, -0.031f, { 383.928f, 76.966f }, {},                     Sign::minus, -36.870f },
    { "7",  { 330.9f, 60.31f, 80, 16.8f }, -0.031f, { 373.856f, 70.903f }, {},                     Sign::minus, -25.240f },
    { "5",  { 332.9f, 57.23f, 80, 16.8f }, -0.031f, { 375.928f, 67.167f }, {},                     Sign::minus, -17.434f },
    { "3",  { 314.4f, 55.55f, 80, 16.8f }, 0,      { 357.2f, 65.256f },   {},                     Sign::minus, -4.368f },
    { "2",  { 303.8f, 55.47f, 80, 16.8f }, 0,      { 348.64f, 65.216f },  {},                     Sign::minus, 3.087f },
    { "1",  { 305.2f, 55.12f, 80, 16.8f }, 0,      { 350.8f, 65.313f },   {},                     Sign::minus, 9.486f },
    { "0",  { 311.4f, 56.63f, 80, 16.8f }, 0,      {},                    {},                     Sign::none,  16.777f },
    { "1",  { 291.1f, 60.31f, 80, 16.8f }, 0,      { 336.4f, 69.634f },   { 342.05f, 63.984f },   Sign::plus,  28.094f },
    { "2",  { 296.7f, 65.63f, 80, 16.8f }, 0,      { 341.68f, 74.425f },  { 347.33f, 68.775f },   Sign::plus,  36.647f },
    { "3",  { 310.7f, 70.30f, 80, 16.8f }, 0,      { 353.784f, 78.742f }, { 359.434f, 73.092f },  Sign::plus,  45.344f },
    { "VU", { 314.1f, -3.32f, 96, 54.96f }, 0.035f, {},                    {},                     Sign::none,  32.400f },
    { "VU", { 314.1f, -3.32f, 96, 54.96f }, 0.035f, {},                    {},                     Sign::none,  -31.680f },
};

// The inner edge runs left to right and the outer edge below runs right to left, so joining them
// end to start traces the band's outline in one direction.
const std::vector<juce::Point<float>> redBandInner { { 484.7623f, 138.2365f }, { 506.4753f, 146.7426f },
    { 530.5557f, 158.3653f }, { 578.8365f, 190.3488f }, { 622.9537f, 234.2179f } };
const std::vector<juce::Point<float>> redBandOuter { { 637.2710f, 219.9709f }, { 589.5284f, 174.8381f },
    { 538.1856f, 142.1263f }, { 512.7505f, 130.2670f }, { 489.7828f, 121.5839f } };
// clang-format on

juce::Path makeNumerals (const juce::Font& face, juce::Point<float> pivot)
{
    juce::Path all;
    for (const auto& n : numerals)
    {
        juce::Path numeral;
        // Every numeral uses height 45.8 with its own kerning and is right-justified in its box,
        // so its right edge stays at the box's right side whatever its width.
        juce::qv::addTextToPath (numeral,
                                 face.withHeight (45.8f).withExtraKerningFactor (n.extraKerning),
                                 n.text,
                                 juce::Justification::centredRight,
                                 true,
                                 n.box.getX(),
                                 n.box.getY(),
                                 n.box.getWidth(),
                                 n.box.getHeight(),
                                 1.0f);

        // Bars are 14.4 by 3.1 with corner radius 1.55, half the thickness, so their ends are
        // fully round; the cross bar is the same bar stood upright.
        if (n.sign != Sign::none)
            numeral.addRoundedRectangle (n.bar.x, n.bar.y, 14.4f, 3.1f, 1.55f);
        if (n.sign == Sign::plus)
            numeral.addRoundedRectangle (n.crossBar.x, n.crossBar.y, 3.1f, 14.4f, 1.55f);

        // Rotated after the bars are added so the sign turns together with its digits.
        numeral.applyTransform (
            juce::AffineTransform::rotation (juce::degreesToRadians (n.rotationDeg), pivot.x, pivot.y));
        all.addPath (numeral);
    }

    return all;
}

juce::Path makeRedBand()
{
    // Both edges get 40-unit corner rounding; continueWith joins the outer edge after the inner
    // one, and closing the sub-path draws the last side back to the inner edge's start.
    auto band = Art::makeRoundedPolyline (redBandInner, 40.0f);
    Art::continueWith (band, Art::makeRoundedPolyline (redBandOuter, 40.0f));
    band.closeSubPath();
    return band;
}
} // namespace

QVTL_Vu1MeterComponent::QVTL_Vu1MeterComponent()
    : QVTL_AnalogMeterInterface (QVTL_NeedleLaw::vu1Stops, QVTL_NeedleLaw::vu1, "Futura", "Medium")
{
}

void QVTL_Vu1MeterComponent::layOutFace()
{
    const float w = designWidth, h = getDesignHeight(), s = faceScale;
    // The needle's pivot sits at the middle of the width, 5% of the height below the design's
    // bottom edge.
    placeNeedle ({ 0.5f * w, 1.05f * h }, 0.2f * h + 5.0f * s, 1.925f * s);
    // Rebuilt on every layout because its shape depends on width, height and faceScale; paintFront
    // only draws the stored path.
    bezelPath = Art::makeBezel (w, h, s);
}

void QVTL_Vu1MeterComponent::renderFace() { renderPictures(); }

void QVTL_Vu1MeterComponent::renderPictures()
{
    // Only the active picture is drawn by this class; the callback is passed along with both
    // codes.
    renderDarkenedPictures (activePictureCode,
                            inactivePictureCode,
                            [this] (juce::Graphics& g) { drawActivePicture (g); });
}

void QVTL_Vu1MeterComponent::drawActivePicture (juce::Graphics& g) const
{
    Art::drawWhitePlate (g, getDesignPictureBounds(), 12);

    // Ticks, base line and numerals all use pivot * 2 as their centre, the same point makeNumerals
    // rotates about.
    const auto centre = pivot * 2.0f;
    const float innerBase = 0.72f * centre.y;

    g.setColour (QVTL_RoleColours[QVTL_RoleColourId::needleScale]);
    std::vector<juce::Point<float>> arc;
    for (const auto& m : marks)
    {
        const float angle = QVTL_NeedleLaw::vu1 (m.levelDb);
        const float q = Art::scaleBulge (angle, stops);
        // The bulge pushes the tick's inner end outward and shortens it: with q 0 a long tick
        // spans innerBase to innerBase + 32, with q 1 it spans innerBase + 13.2 to innerBase + 42.
        const float inner = innerBase + 13.2f * q;
        const float outer = inner + (m.longMark ? 32.0f : 25.0f) - 3.2f * q;
        g.fillPath (Art::makeMark (centre, angle, inner, outer, 2.0f, 2.0f));
        // The base-line point lies 2.4 units out from the tick's inner end, so the 4 unit stroke
        // overlaps the tick feet.
        arc.push_back (juce::qv::pointOnCircle (centre, inner + 2.4f, angle));
    }

    g.strokePath (Art::makeRoundedPolyline (arc, 40.0f),
                  juce::PathStrokeType (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // Numerals are filled in the scale colour still set from above.
    g.fillPath (makeNumerals (faceFont, centre));

    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::needleRed]);
    // The red zone is drawn last so it lies over any tick or numeral it overlaps.
    g.fillPath (makeRedBand());
}

void QVTL_Vu1MeterComponent::paintMovingParts (juce::Graphics& g)
{
    // Restores the transform on exit so paintFront does not inherit it.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (designToComponent);
    fillNeedle (g, needlePath, needleAngle, juce::Colours::black);
}

void QVTL_Vu1MeterComponent::paintFront (juce::Graphics& g) { paintBezel (g, bezelPath); }
