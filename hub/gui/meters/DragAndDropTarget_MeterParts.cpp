/*
 * Draws and lays out the two child widgets of the meter target: the description label and the
 * remove button. Both build their paths in resized() and only fill them in paint. Setters that
 * change geometry call resized() to rebuild the paths, while setters that change only colour call
 * repaint(). The label paints in this order: an optional opaque fill, the rounded background, the
 * text (skipped while editing), and finally the stroked outline on top. The button scales a 24 x
 * 24 icon into its bounds, inside a margin.
 */
#include "DragAndDropTarget_Meter.h"

#include "gui_toolkit/QVTL_Colours.h"

//==============================================================================
DragAndDropTarget_Meter::DescLabel::DescLabel() = default;

void DragAndDropTarget_Meter::DescLabel::setFillColour (juce::Colour c)
{
    fillColour = c;
    repaint();
}

void DragAndDropTarget_Meter::DescLabel::setOutlineThickness (float t)
{
    thickness = t;
    // Thickness moves the inset of both the background and the outline, so the paths must be
    // rebuilt, not just repainted.
    resized();
}

void DragAndDropTarget_Meter::DescLabel::setCornerRadius (float r)
{
    cornerRadius = r;
    resized();
}

void DragAndDropTarget_Meter::DescLabel::setOutlineGradient (std::optional<juce::ColourGradient> gradient)
{
    outlineGradient = std::move (gradient);
    repaint();
}

void DragAndDropTarget_Meter::DescLabel::resized()
{
    // While editing, the in-place editor is kept covering the whole label.
    if (auto* textEditor = getCurrentTextEditor())
        textEditor->setBounds (getLocalBounds());

    const auto w = (float) getWidth(), h = (float) getHeight();
    // Thickness below 1 is treated as 1 for the geometry, so 0 still draws a 1 px outline.
    const auto t = juce::jmax (1.0f, thickness);
    const auto innerW = w - 2.0f * t, innerH = h - 2.0f * t;

    backgroundPath.clear();
    juce::Path outline;

    if (cornerRadius > 0.0f)
    {
        // The radius is capped at half the smaller inner side. For example, with a 60 x 20 label
        // and t = 1 the inner box is 58 x 18, so a radius of 3 stays 3 but a radius of 12 becomes
        // 9.
        const auto r = juce::jmin (cornerRadius, juce::jmin (innerW, innerH) / 2.0f);
        backgroundPath.addRoundedRectangle (t, t, innerW, innerH, r);
        // A stroke of width t centred on a path at t/2 covers the band from 0 to t, which is
        // exactly the gap left around the background. The radius grows by t/2 so the two curves
        // stay concentric.
        outline.addRoundedRectangle (t / 2.0f, t / 2.0f, w - t, h - t, r + t / 2.0f);
    }
    else
    {
        backgroundPath.addRectangle (t, t, innerW, innerH);
        outline.addRectangle (t / 2.0f, t / 2.0f, w - t, h - t);
    }

    outlinePath.clear();
    juce::PathStrokeType (t).createStrokedPath (outlinePath, outline);
    repaint();
}

void DragAndDropTarget_Meter::DescLabel::paint (juce::Graphics& g)
{
    if (isOpaque())
        g.fillAll (fillColour);

    g.setColour (findColour (backgroundColourId));
    g.fillPath (backgroundPath);

    const auto alpha = isEnabled() ? 1.0f : 0.5f;

    // While editing, the text editor draws the text, so it is skipped here to avoid drawing it
    // twice.
    if (! isBeingEdited())
    {
        const auto labelFont = getFont();
        const auto area = getBorderSize().subtractedFrom (getLocalBounds());
        g.setColour (findColour (textColourId).withMultipliedAlpha (alpha));
        g.setFont (labelFont);
        // The number of lines is the area height divided by the font height, and at least 1. For
        // example, a 20 px area with a 14 px font allows 1 line.
        g.drawFittedText (getText(),
                          area,
                          getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / labelFont.getHeight())),
                          getMinimumHorizontalScale());
    }

    // A gradient is used as given, so the 0.5 alpha of a disabled label dims only the plain
    // outline colour.
    if (outlineGradient.has_value())
        g.setGradientFill (*outlineGradient);
    else
        g.setColour (findColour (outlineColourId).withMultipliedAlpha (alpha));

    g.fillPath (outlinePath);
}

//==============================================================================
DragAndDropTarget_Meter::RemoveButton::RemoveButton() : juce::Button ("RemoveButton") {}

juce::Path DragAndDropTarget_Meter::RemoveButton::makeIcon()
{
    juce::Path p;
    // The body runs clockwise on screen and its inside runs the other way, so under non-zero
    // winding the inside becomes a hole. The two slots run the same way as the body and are filled
    // again.
    p.setUsingNonZeroWinding (true);

    // lid and handle
    p.startNewSubPath (4.5f, 6.0f);
    p.lineTo (9.0f, 6.0f);
    p.lineTo (9.0f, 3.0f);
    p.quadraticTo (9.0f, 2.0f, 10.0f, 2.0f);
    p.lineTo (14.0f, 2.0f);
    p.quadraticTo (15.0f, 2.0f, 15.0f, 3.0f);
    p.lineTo (15.0f, 6.0f);
    p.lineTo (19.5f, 6.0f);
    p.quadraticTo (20.5f, 6.0f, 20.5f, 7.0f);
    p.quadraticTo (20.5f, 8.0f, 19.5f, 8.0f);
    p.lineTo (4.5f, 8.0f);
    p.quadraticTo (3.5f, 8.0f, 3.5f, 7.0f);
    p.quadraticTo (3.5f, 6.0f, 4.5f, 6.0f);
    p.closeSubPath();

    p.startNewSubPath (11.0f, 4.0f);
    p.lineTo (11.0f, 6.0f);
    p.lineTo (13.0f, 6.0f);
    p.lineTo (13.0f, 4.0f);
    p.closeSubPath();

    // body, its inside and the two slots
    p.startNewSubPath (5.0f, 10.0f);
    p.lineTo (19.0f, 10.0f);
    p.lineTo (18.167f, 20.0f);
    p.quadraticTo (18.0f, 22.0f, 16.0f, 22.0f);
    p.lineTo (8.0f, 22.0f);
    p.quadraticTo (6.0f, 22.0f, 5.833f, 20.0f);
    p.closeSubPath();

    p.startNewSubPath (7.167f, 12.0f);
    p.lineTo (7.75f, 19.0f);
    p.quadraticTo (7.833f, 20.0f, 8.833f, 20.0f);
    p.lineTo (15.167f, 20.0f);
    p.quadraticTo (16.167f, 20.0f, 16.25f, 19.0f);
    p.lineTo (16.833f, 12.0f);
    p.closeSubPath();

    p.startNewSubPath (9.0f, 14.0f);
    p.lineTo (11.0f, 14.0f);
    p.lineTo (11.0f, 18.0f);
    p.lineTo (9.0f, 18.0f);
    p.closeSubPath();

    p.startNewSubPath (13.0f, 14.0f);
    p.lineTo (15.0f, 14.0f);
    p.lineTo (15.0f, 18.0f);
    p.lineTo (13.0f, 18.0f);
    p.closeSubPath();

    return p;
}

void DragAndDropTarget_Meter::RemoveButton::setHasBackground (bool b, juce::Colour colour)
{
    background = b;
    backgroundColour = colour;
    resized();
}

void DragAndDropTarget_Meter::RemoveButton::setHasOutline (bool b)
{
    outline = b;
    resized();
}

void DragAndDropTarget_Meter::RemoveButton::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // A background gets a wider margin so the icon sits inside the rounded fill. For example, a 24
    // px button with a background fits the icon into 16 x 16 at (4, 4).
    const auto margin = background ? 4.0f : 1.0f;
    const juce::Rectangle<float> area (margin, margin, w - 2.0f * margin, h - 2.0f * margin);

    iconPath = icon;
    // If the button is no larger than twice the margin, the area is empty and the icon stays in
    // its design coordinates.
    if (! area.isEmpty())
        iconPath.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                     .getTransformToFit ({ 0.0f, 0.0f, 24.0f, 24.0f }, area));

    // The corner is 15% of the width and at least 1, so a 20 px button gets a 3 px corner.
    const auto corner = juce::jmax (1.0f, 0.15f * w);
    backgroundPath.clear();
    if (background)
        backgroundPath.addRoundedRectangle (0.0f, 0.0f, w, h, corner);

    outlinePath.clear();
    if (outline)
    {
        juce::Path frame;
        // The frame is inset by half a pixel so the 1 px stroke stays inside the bounds.
        frame.addRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, corner - 0.5f);
        juce::PathStrokeType (1.0f).createStrokedPath (outlinePath, frame);
    }

    repaint();
}

void DragAndDropTarget_Meter::RemoveButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (background)
    {
        g.setColour (backgroundColour);
        g.fillPath (backgroundPath);
    }

    // The pressed colour takes precedence over hover, and one colour serves both the outline and
    // the icon.
    g.setColour (
        down ? QVTL_RoleColours[QVTL_RoleColourId::crossButtonTouched]
             : (highlighted ? juce::Colour (0xddddcccc) : QVTL_RoleColours[QVTL_RoleColourId::crossButton]));
    if (outline)
        g.fillPath (outlinePath);
    g.fillPath (iconPath);
}
