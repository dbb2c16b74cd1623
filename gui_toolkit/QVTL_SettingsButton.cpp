/*
 * Draws a settings button as a dark rounded face with a gear cut from an eight-point star: resized
 * rebuilds both paths from the component's symbol units, and paintButton only hands them, with the
 * hover and press state, to the shared dark-face painter.
 */
#include "QVTL_SettingsButton.h"

#include "QVTL_Colours.h"
#include "QvDrawing.h"
#include "QvWidgetStyle.h"

using namespace juce;

QVTL_SettingsButton::QVTL_SettingsButton() : Qv_ComponentWithHint<Button> (String()) { setOpaque (false); }

void QVTL_SettingsButton::resized()
{
    const qv::SymbolUnits units (*this);
    const auto w = units.width, h = units.height, s = units.scale;
    const auto centre = units.centre;
    scale = s;

    // b is the height less a scaled 14 px margin; the star's outer and inner radii and the hole's
    // diameter (b / 2) all derive from it.
    const auto b = h - 14.0f * s;
    const auto outer = b / 1.75f;
    const auto inner = b / 3.0f;
    auto pointAt = [centre] (float radius, float angle) { return qv::pointOnCircle (centre, radius, angle); };

    // An eight-point star with its corners rounded, and a hole in the middle.
    const auto firstTooth = 0.43982297f;
    const auto eighth = MathConstants<float>::pi / 8.0f;
    Path star;
    for (int k = 0; k < 8; ++k)
    {
        const auto a = firstTooth + (float) k * MathConstants<float>::pi / 4.0f;
        if (k == 0)
            star.startNewSubPath (pointAt (outer, a));
        else
            star.lineTo (pointAt (outer, a));
        star.lineTo (pointAt (inner, a + eighth));
    }
    star.closeSubPath();

    // Each corner of the star is rounded by the inner radius.
    gearPath = star.createPathWithRoundedCorners (inner);
    gearPath.addEllipse (centre.x - b * 0.25f, centre.y - b * 0.25f, b * 0.5f, b * 0.5f);
    // Even-odd filling turns the ellipse inside the star into a hole.
    gearPath.setUsingNonZeroWinding (false);

    backgroundPath.clear();
    // Below 3 px the rectangle gets zero size, so w - 2 and h - 2 are never used when near or
    // under zero.
    const bool tiny = getWidth() < 3 || getHeight() < 3;
    backgroundPath.addRoundedRectangle (1.0f, 1.0f, tiny ? 0.0f : w - 2.0f, tiny ? 0.0f : h - 2.0f, 6.0f);
}

void QVTL_SettingsButton::paintButton (Graphics& g, bool isMouseOver, bool isButtonDown)
{
    qv::paintDarkFaceButton (g, backgroundPath, { &gearPath }, isMouseOver, isButtonDown);
}
