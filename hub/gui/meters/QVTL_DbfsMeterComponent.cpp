/*
 * Draws the dBFS needle face on top of QVTL_AnalogMeterInterface. layOutFace places the needles,
 * value boxes and bezel in design units. drawActivePicture paints the static white scale into the
 * pictures that renderPictures hands to the base. paintMovingParts draws the needles and texts
 * through designToComponent each time the face paints. The hold and RMS setters smooth a level and
 * turn it into an angle with the face's law, while the text setters only store a clamped value
 * that getPeakText and getRmsText format when painted. getMovingRegion adds the same optional
 * needles and boxes to the base's region.
 */
#include "QVTL_DbfsMeterComponent.h"

#include "QVTL_NeedleFaceArt.h"
#include "QvMeterFiniteLevel.h"
#include "gui_toolkit/QVTL_Colours.h"

#include <vector>

namespace
{
namespace Art = QVTL_NeedleFaceArt;

// Read when drawing: the colour set is made during static initialisation, in another unit.
juce::Colour scaleRed() { return QVTL_GuiColours[QVTL_GuiColourId::needleRed]; } // 0xffc72c22

// One scale mark: its level in dBFS, its length in u, and whether it is drawn in red; in the
// table, the marks from +1 to +6 are red.
struct Mark
{
    float levelDb;
    float lengthUnits; // how far the outer end reaches beyond the inner, in units u
    bool red;
};

// clang-format off
const Mark marks[] = {
    { -40, 19, false }, { -35, 10, false }, { -30, 19, false }, { -25, 10, false }, { -20, 19, false },
    { -15, 10, false }, { -10, 19, false }, { -9, 2.8f, false }, { -8, 2.8f, false }, { -7, 2.8f, false },
    { -6, 2.8f, false }, { -5, 10, false }, { -4, 2.8f, false }, { -3, 2.8f, false }, { -2, 2.8f, false },
    { -1, 2.8f, false }, { 0, 22, false }, { 1, 11, true }, { 2, 11, true }, { 3, 11, true },
    { 4, 11, true }, { 5, 22, true }, { 6, 10, true },
};
// clang-format on

/** The scale of the picture: marks run from an inner end that sinks towards the middle of the
    scale to an outer end by the mark's length; u is the picture's unit of length. */
struct Scale
{
    juce::Point<float> pivot; // picture pixels
    float u, innerBase, outerBase;

    // Angles come from the dBFS law that the main needle follows, so the marks line up with needle
    // positions.
    float angle (float levelDb) const noexcept { return QVTL_NeedleLaw::dbfs (levelDb); }

    // 1 - N^2 of the angle's place N in [-1, 1] between the stops: 0 at the ends, 1 in the middle.
    float bulge (float levelDb) const noexcept
    {
        return Art::scaleBulge (angle (levelDb), QVTL_NeedleLaw::dbfsStops);
    }

    // At mid-scale (bulge 1) the inner end lies 22 u below innerBase and the outer end 24 u below
    // outerBase; at the stops (bulge 0) both sit on their bases, with the outer end raised by the
    // mark's length.
    float innerY (float levelDb) const noexcept { return innerBase + 22.0f * u * bulge (levelDb); }
    float outerY (float levelDb, float lengthUnits) const noexcept
    {
        return 24.0f * u * bulge (levelDb) + outerBase - lengthUnits * u;
    }

    juce::Point<float> turned (juce::Point<float> p, float levelDb) const noexcept
    {
        return p.transformedBy (juce::AffineTransform::rotation (angle (levelDb), pivot.x, pivot.y));
    }

    // makeMark receives each end as pivot.y minus that end's y, together with the mark's angle.
    juce::Path mark (const Mark& m) const
    {
        return Art::makeMark (pivot,
                              angle (m.levelDb),
                              pivot.y - innerY (m.levelDb),
                              pivot.y - outerY (m.levelDb, m.lengthUnits),
                              u,
                              u);
    }
};

/** Line to the midpoint of the first two points, quadratic segments with each further point as
    control point and the next midpoint as end, then a line to the last point. */
void continueSmoothed (juce::Path& path, const std::vector<juce::Point<float>>& points)
{
    // Needs at least two points. With seven, a line runs to the midpoint of points 0 and 1, five
    // quadratic segments with controls 1 to 5 end at the following midpoints up to that of points
    // 5 and 6, and a line reaches point 6.
    auto mid = [&points] (size_t i) { return (points[i] + points[i + 1]) * 0.5f; };

    path.lineTo (mid (0));
    for (size_t i = 1; i + 1 < points.size(); ++i)
        path.quadraticTo (points[i], mid (i));
    path.lineTo (points.back());
}

juce::Path makeRedBand (const Scale& scale)
{
    std::vector<juce::Point<float>> inner, outer;
    // One point per whole dB from 0 to +6 on each edge: the inner edge follows the marks' inner
    // ends, and the outer edge follows outer ends of length 3.8 u, each point turned to its
    // level's angle.
    for (int level = 0; level <= 6; ++level)
    {
        const float a = (float) level;
        // At 0 dB the inner point is moved u to the right before it is turned.
        const float innerX = scale.pivot.x + (level == 0 ? scale.u : 0.0f);
        inner.push_back (scale.turned ({ innerX, scale.innerY (a) }, a));
        outer.push_back (scale.turned ({ scale.pivot.x, scale.outerY (a, 3.8f) }, a));
    }

    juce::Path band;
    // The outline runs along the inner edge from 0 to +6 dB, crosses to the outer edge at +6,
    // comes back along it reversed, and closes at 0 dB.
    band.startNewSubPath (inner.front());
    continueSmoothed (band, inner);
    band.lineTo (outer.back());
    continueSmoothed (band, { outer.rbegin(), outer.rend() });
    band.lineTo (outer.front());
    band.closeSubPath();
    return band;
}

juce::String valueText (float valueDb, float limitDb)
{
    // With limit 39.9, -12.34 reads "-12.3" and 45 reads "+inf"; with limit 170, -200 reads
    // "-inf".
    const auto magnitude = std::abs (valueDb);
    return juce::String (valueDb > 0.0f ? "+" : "-")
           + (magnitude > limitDb ? juce::String ("inf") : juce::String (magnitude, 1));
}
} // namespace

QVTL_DbfsMeterComponent::QVTL_DbfsMeterComponent()
    : QVTL_AnalogMeterInterface (QVTL_NeedleLaw::dbfsStops,
                                 QVTL_NeedleLaw::dbfs,
                                 "DIN Alternate Bold",
                                 "Regular")
    , holdAngle (minAngle)
    , rmsAngle (minAngle)
{
}

void QVTL_DbfsMeterComponent::resetPeak()
{
    peakText = floorLevelDb;
    rmsText = floorLevelDb;
}

void QVTL_DbfsMeterComponent::setHoldLevel (float levelDb)
{
    // The base's smoothTowards moves holdLevel toward the new level and returns it; the law turns
    // that into the angle paintMovingParts uses.
    holdAngle = law (smoothTowards (holdLevel, levelDb));
}

void QVTL_DbfsMeterComponent::setRmsLevel (float levelDb)
{
    rmsAngle = law (smoothTowards (rmsLevel, levelDb));
}

void QVTL_DbfsMeterComponent::setPeakText (float valueDb)
{
    // The value is limited to the floor and ceiling when stored; the "inf" limits apply only when
    // it is formatted.
    peakText = juce::qv::finiteMeterLevel (valueDb, floorLevelDb, ceilingLevelDb);
}

void QVTL_DbfsMeterComponent::setRmsText (float valueDb)
{
    rmsText = juce::qv::finiteMeterLevel (valueDb, floorLevelDb, ceilingLevelDb);
}

juce::String QVTL_DbfsMeterComponent::formatValue (float valueDb, float limitDb)
{
    return valueText (valueDb, limitDb);
}

void QVTL_DbfsMeterComponent::layOutFace()
{
    const float w = designWidth, h = getDesignHeight(), s = faceScale;
    const float tipY = 0.2f * h + 5.0f;

    // The pivot is centred horizontally, below the face's bottom edge at 1.05 times its height.
    placeNeedle ({ 0.5f * w, 1.05f * h }, tipY, 1.925f * s);
    rmsNeedlePath = Art::makeNeedle (pivot, tipY, 1.25f);
    holdNeedlePath = Art::makeNeedle (pivot, tipY, 1.0f * s);
    bezelPath = Art::makeBezel (w, h, s);

    // Scales a box by 1.37 about its centre and rounds outward: the RMS label {40, 163, 60, 22},
    // centred at (70, 174), becomes {28, 158, 84, 32}.
    auto enlarged = [] (juce::Rectangle<int> area)
    {
        const auto centre = area.getCentre();
        return area.toFloat()
            .transformedBy (juce::AffineTransform::scale (1.37f, 1.37f, (float) centre.x, (float) centre.y))
            .getSmallestIntegerContainer();
    };
    rmsValueArea = enlarged (rmsLabelArea);
    peakValueArea = enlarged (peakLabelArea);

    // A value box shares its label's centre; the caption sits on top of the value instead of
    // under it, where both would be drawn over each other.
    rmsCaptionArea = rmsLabelArea.withY (rmsValueArea.getY() - rmsLabelArea.getHeight());
    peakCaptionArea = peakLabelArea.withY (peakValueArea.getY() - peakLabelArea.getHeight());

    // Caption and value sizes follow faceScale: at faceScale 1 they are 16.5 and 20 high.
    captionFont = faceFont.withHeight (16.5f * s);
    valueFontHeight = 20.0f * s;
}

void QVTL_DbfsMeterComponent::renderFace() { renderPictures(); }

void QVTL_DbfsMeterComponent::renderPictures()
{
    // The base receives both picture codes and a callback that draws the lit face.
    renderDarkenedPictures (activePictureCode,
                            inactivePictureCode,
                            [this] (juce::Graphics& g) { drawActivePicture (g); });
}

void QVTL_DbfsMeterComponent::drawActivePicture (juce::Graphics& g) const
{
    Art::drawWhitePlate (g, getDesignPictureBounds(), 11);

    // The Scale works in picture pixels, so the pivot and both bases are doubled; at faceScale 1,
    // u = 2 x 800 / 840, about 1.905.
    const float u = 2.0f * faceScale * 800.0f / 840.0f;
    const Scale scale { pivot * 2.0f,
                        u,
                        0.25f * 2.0f * pivot.y,
                        2.0f * (0.19f * getDesignHeight() + 5.0f * faceScale) };

    // Each number is centred in an 82 by 82 box whose top-left corner is given in picture pixels.
    auto drawNumber = [&g] (const char* text, float x, float y)
    { g.drawText (text, juce::Rectangle<float> (x, y, 82.0f, 82.0f), juce::Justification::centred, true); };

    g.setColour (QVTL_RoleColours[QVTL_RoleColourId::needleScale]);
    g.setFont (faceFont.withHeight (24.0f * u));
    drawNumber ("-40", 40.0f, 111.0f);
    drawNumber ("-30", 169.0f, 60.0f);
    drawNumber ("-20", 297.0f, 39.0f);
    drawNumber ("-10", 434.0f, 45.0f);

    // Grey marks come first, then one colour change for the red marks; the 0 and +5 numerals and
    // the band are drawn after that change, so they are red too.
    for (const auto& m : marks)
        if (! m.red)
            g.fillPath (scale.mark (m));

    g.setColour (scaleRed());
    for (const auto& m : marks)
        if (m.red)
            g.fillPath (scale.mark (m));

    drawNumber ("0", 571.0f, 81.0f);
    drawNumber ("+5", 643.0f, 111.0f);
    g.fillPath (makeRedBand (scale));
}

void QVTL_DbfsMeterComponent::paintMovingParts (juce::Graphics& g)
{
    // The state is restored when this goes out of scope, so the base's later drawing is back in
    // component space.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (designToComponent);

    // Hold, then RMS, then the main needle, so the main needle lies on top.
    if (showHoldNeedle)
        fillNeedle (g, holdNeedlePath, holdAngle, juce::Colour (0xff555555));
    if (showRmsNeedle)
        fillNeedle (g, rmsNeedlePath, rmsAngle, scaleRed());

    fillNeedle (g, needlePath, needleAngle, juce::Colours::black);

    if (showTextValues)
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (captionFont);
        g.drawText ("RMS", rmsCaptionArea, juce::Justification::centred, true);
        g.drawText ("PEAK", peakCaptionArea, juce::Justification::centred, true);

        g.setFont (captionFont.withHeight (valueFontHeight));
        // The peak value keeps the grey caption colour; only the RMS value is red.
        g.drawText (getPeakText(), peakValueArea, juce::Justification::centred, true);
        g.setColour (scaleRed());
        g.drawText (getRmsText(), rmsValueArea, juce::Justification::centred, true);
    }
}

void QVTL_DbfsMeterComponent::paintFront (juce::Graphics& g) { paintBezel (g, bezelPath); }

juce::RectangleList<int> QVTL_DbfsMeterComponent::getMovingRegion() const
{
    auto region = QVTL_AnalogMeterInterface::getMovingRegion();
    if (showHoldNeedle)
        addNeedleRegion (region, holdNeedlePath, holdAngle);
    if (showRmsNeedle)
        addNeedleRegion (region, rmsNeedlePath, rmsAngle);

    if (showTextValues)
        for (const auto area : { rmsCaptionArea, peakCaptionArea, rmsValueArea, peakValueArea })
            region.add (
                area.toFloat().transformedBy (designToComponent).getSmallestIntegerContainer().expanded (1));

    return region;
}
