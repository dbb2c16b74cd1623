/*
 * Draws a close button from its height alone. resized rebuilds the box, its outline and a rotated
 * cross. paintButton fills the box in a colour chosen by press and hover, then the outline and the
 * cross in black.
 */
#include "CloseButton.h"

#include "gui_toolkit/QVTL_Colours.h"

CloseButton::CloseButton() : juce::Button ("CloseButton") {}

void CloseButton::resized()
{
    const auto h = (float) getHeight();
    // Example: h 25 gives an inset c of 3, a box side b of 19, an arm length e of 9.5, an offset g
    // of 7.75 and a half thickness t of 0.95. The full thickness is 0.2 e, but at least 1.
    const auto c = 0.12f * h;
    const auto b = h - 2.0f * c;

    box.clear();
    boxOutline.clear();
    cross.clear();
    textPath.clear();

    box.addRectangle (c, c, b, b);
    juce::PathStrokeType (1.0f).createStrokedPath (boxOutline, box);

    const auto e = b * 0.5f;
    const auto g = (h - e) * 0.5f;
    const auto t = juce::jmax (0.2f * e, 1.0f) * 0.5f;
    const auto m = h * 0.5f;

    // A plus sign traced as one twelve-corner outline around the centre m, then turned 45 degrees
    // about that point.
    cross.startNewSubPath (g, m - t);
    cross.lineTo (m - t, m - t);
    cross.lineTo (m - t, g);
    cross.lineTo (m + t, g);
    cross.lineTo (m + t, m - t);
    cross.lineTo (g + e, m - t);
    cross.lineTo (g + e, m + t);
    cross.lineTo (m + t, m + t);
    cross.lineTo (m + t, g + e);
    cross.lineTo (m - t, g + e);
    cross.lineTo (m - t, m + t);
    cross.lineTo (g, m + t);
    cross.closeSubPath();
    cross.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi / 4.0f, m, m));
}

void CloseButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // Press wins over hover.
    g.setColour (isButtonDown  ? juce::Colour (0x99776666)
                 : isMouseOver ? QVTL_RoleColours[QVTL_RoleColourId::crossButtonTouched]
                               : QVTL_RoleColours[QVTL_RoleColourId::crossButton]);
    g.fillPath (box);

    g.setColour (juce::Colours::black);
    g.fillPath (boxOutline);
    g.fillPath (cross);
}
