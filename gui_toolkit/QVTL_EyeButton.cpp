/*
 * Draws eye symbols. The base eye builds lid, pupil and strike paths from its size in resized and
 * fills them in paintButton. RtaEyeButton sets that eye on a dark rounded face. QVTL_RtaEyeButton2
 * is a tab holding one such eye at its right; its drop shadow is rendered into an image at each
 * layout and drawn under the tab in paint.
 */
#include "QVTL_EyeButton.h"

#include "QVTL_Colours.h"
#include "QvDrawing.h"
#include "QvWidgetStyle.h"

using namespace juce;

// Not opaque: it draws only its symbol, and an opaque component that leaves pixels unpainted shows
// whatever was in the window's buffer behind them.
QVTL_EyeButton::QVTL_EyeButton() : Qv_ComponentWithHint<Button> (String()) { setOpaque (false); }

void QVTL_EyeButton::resized()
{
    const qv::SymbolUnits units (*this);
    const auto s = units.scale;
    const auto centre = units.centre;
    const auto radius = 16.0f * s;

    scale = s;
    frame.setSize (units.width, units.height, s);
    pupilPath.clear();
    outlinePath.clear();
    strikePath.clear();

    // Two lids, arcs of one radius about centres above and below the eye, meeting at its corners.
    Path lids;
    // The arc about the centre below the eye traces the upper lid, and lineToAlongArc about the
    // centre above adds the lower lid, both with radius 16 x scale.
    lids.addCentredArc (centre.x, centre.y + 9.525f * s, radius, radius, 0.0f, -0.933053f, 0.933053f, true);
    qv::lineToAlongArc (lids, centre.translated (0.0f, -9.525f * s), radius, 2.2085397f, 4.074646f);
    lids.closeSubPath();
    PathStrokeType (1.5f * s, PathStrokeType::mitered, PathStrokeType::butt)
        .createStrokedPath (outlinePath, lids, {}, 2.0f);

    pupilPath.addEllipse (centre.x - 3.7f * s, centre.y - 3.7f * s, 7.4f * s, 7.4f * s);

    // The "off" stroke runs corner to corner over the lids, as wide as the eye.
    const Line<float> strike (centre.translated (-12.0f * s, 9.0f * s),
                              centre.translated (12.0f * s, -9.0f * s));
    Path line;
    line.addLineSegment (strike, 0.0f);
    PathStrokeType (2.0f * s, PathStrokeType::mitered, PathStrokeType::rounded)
        .createStrokedPath (strikePath, line);
}

void QVTL_EyeButton::paintButton (Graphics& g, bool, bool)
{
    const auto off = showsOffLook();
    // In the off look the pupil and outline fade to alpha 0.4 while the strike stays at full
    // alpha, so it reads over the faded eye.
    const auto alpha = off ? 0.4f : 1.0f;

    g.setColour (frame.colour.withMultipliedAlpha (alpha));
    g.fillPath (pupilPath);
    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::text].withMultipliedAlpha (alpha));
    g.fillPath (outlinePath);

    if (off)
    {
        g.setColour (QVTL_GuiColours[QVTL_GuiColourId::text]);
        g.fillPath (strikePath);
    }
}

void QVTL_RtaEyeButton2::RtaEyeButton::resized()
{
    QVTL_EyeButton::resized();

    const auto w = jmax ((float) getWidth(), 2.0f) - 2.0f;
    const auto h = jmax ((float) getHeight(), 2.0f) - 2.0f;
    backgroundPath.clear();
    backgroundPath.addRoundedRectangle (1.0f, 1.0f, w, h, jmin (6.0f, w * 0.5f), jmin (6.0f, h * 0.5f));
}

void QVTL_RtaEyeButton2::RtaEyeButton::paintButton (Graphics& g, bool isMouseOver, bool isButtonDown)
{
    qv::paintDarkFaceButton (g, backgroundPath, { &pupilPath, &outlinePath }, isMouseOver, isButtonDown);
}

QVTL_RtaEyeButton2::QVTL_RtaEyeButton2()
{
    eye.setOpaque (false);
    eye.setClickingTogglesState (true);
    eye.setToggleable (true);
    // The eye toggles itself before this runs, so onClick sees the new state. The check covers an
    // onClick that was set to an empty function.
    eye.onClick = [this]
    {
        if (onClick)
            onClick();
    };
    addAndMakeVisible (eye);
}

void QVTL_RtaEyeButton2::resized()
{
    const int w = getWidth(), h = getHeight();
    const int size = roundToInt (0.75f * (float) h);
    // For h = 40: size = 30 and m = 5, so the eye is a 30 px square 5 px from the top and right
    // edges.
    const int m = roundToInt ((float) (h - size) * 0.5f);
    eye.setBounds (w - size - m, m, size, size);

    // Square on the left, rounded by the margin on the right.
    const auto r = (float) m;
    const auto fw = (float) w, fh = (float) h;
    tabPath.clear();
    // Edges run r/2 inside the bounds. With r = 5 and w = 100 the top ends at x = 92.5, then
    // curves round (92.5, 7.5) down to x = 97.5.
    tabPath.startNewSubPath (0.0f, r * 0.5f);
    tabPath.lineTo (fw - 1.5f * r, r * 0.5f);
    // With a zero margin the arcs are skipped and the tab is a plain rectangle.
    if (m > 0)
        qv::lineToAlongArc (tabPath, { fw - 1.5f * r, 1.5f * r }, r, 0.0f, MathConstants<float>::halfPi);
    tabPath.lineTo (fw - r * 0.5f, fh - 1.5f * r);
    if (m > 0)
        qv::lineToAlongArc (tabPath,
                            { fw - 1.5f * r, fh - 1.5f * r },
                            r,
                            MathConstants<float>::halfPi,
                            MathConstants<float>::pi);
    tabPath.lineTo (0.0f, fh - r * 0.5f);
    tabPath.closeSubPath();

    // The shadow is rendered at twice the size and drawn down, for a smoother edge.
    shadowRadius = jmax (1, roundToInt (1.15f * (float) m));
    Image large (Image::ARGB, jmax (1, 2 * w), jmax (1, 2 * h), true);
    {
        Graphics lg (large);
        auto doubled = tabPath;
        doubled.applyTransform (AffineTransform::scale (2.0f));
        qv::drawShadowForPathWithMode (
            { QVTL_GuiColours[QVTL_GuiColourId::screenBackground], {}, shadowRadius, 0 },
            lg,
            doubled,
            true);
    }

    shadowImage = Image (Image::ARGB, jmax (1, w), jmax (1, h), true);
    Graphics sg (shadowImage);
    // Drawing the doubled image at half scale resamples it into the component-sized image that
    // paint uses.
    sg.drawImageTransformed (large, AffineTransform::scale (0.5f));
}

void QVTL_RtaEyeButton2::paint (Graphics& g)
{
    // The tab is filled over its own shadow, so only the shadow outside the tab stays visible.
    g.drawImageAt (shadowImage, 0, 0);
    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    g.fillPath (tabPath);
}
