/*
 * Builds and paints a settings tab that can sit along any of the four edges of a screen. resized
 * builds every path once for the current size and side. It draws the tab as if it sat at the left
 * edge, then maps the outline and the chevrons onto the chosen side with fixed transforms.
 * paintButton only fills those cached paths and picks the chevron set by the toggle state. A new
 * value of side shows only after the next resize.
 */
#include "SettingsSideButton.h"

#include "QvDrawing.h"

using namespace juce;

SettingsSideButton::SettingsSideButton() : Qv_ComponentWithHint<Button> ("Settings button")
{
    // A click flips the toggle state, which paintButton reads to choose between the two chevron
    // sets.
    setClickingTogglesState (true);
    setToggleable (true);
}

void SettingsSideButton::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto m = (float) jmin (w, h);
    const auto L = (float) jmax (w, h);
    // Integer halves: a width of 31 gives cx 15, not 15.5.
    const auto cx = (float) (w / 2), cy = (float) (h / 2);
    const auto fw = (float) w, fh = (float) h;
    const Font font (22.0f, Font::bold);
    const auto minScale = Font::getDefaultMinimumHorizontalScaleFactor();

    // For the left and right edges the text box gets the swapped size, h wide and w tall, centred
    // on the same point, so after the quarter turn it runs along the tall tab. Example: w 30 and h
    // 200 give a box at x -85, y 85, 200 wide and 30 tall, centred on (15, 100).
    if (side == 0 || side == 2)
    {
        // laid out across the tab, then turned to read from bottom to top
        qv::addTextToPath (textPath,
                           font,
                           "settings",
                           Justification::centredTop,
                           true,
                           (float) ((w - h) / 2),
                           (float) ((h - w) / 2),
                           fh,
                           fw,
                           minScale);
        textPath.applyTransform (AffineTransform::rotation (-MathConstants<float>::halfPi, cx, cy));
    }
    else
    {
        qv::addTextToPath (textPath,
                           font,
                           "settings",
                           side == 1 ? Justification::centred : Justification::centredTop,
                           true,
                           0.0f,
                           0.0f,
                           fw,
                           fh,
                           minScale);
    }

    // A single chevron pointing right, stroked 1.5 wide into an outline so it can be filled like
    // the other paths.
    Path unit;
    unit.startNewSubPath (9.0f, 8.0f);
    unit.lineTo (15.0f, 15.0f);
    unit.lineTo (9.0f, 22.0f);
    PathStrokeType (1.5f, PathStrokeType::mitered, PathStrokeType::butt).createStrokedPath (unit, unit);

    offChevrons.clear();
    // Two chevrons 4 units apart at each end of the tab's long side. The far pair starts L - 30
    // along it, so a long side of 200 puts it at 170.
    for (auto offset :
         { Point<float> (0.0f, 0.0f), { 4.0f, 0.0f }, { 4.0f, L - 30.0f }, { 0.0f, L - 30.0f } })
        offChevrons.addPath (unit, AffineTransform::translation (offset));

    // The open set is the closed set mirrored about its own centre: the same place, pointing the
    // other way.
    onChevrons = offChevrons;
    onChevrons.applyTransform (
        AffineTransform::scale (-1.0f, 1.0f, offChevrons.getBounds().getCentreX(), 0.0f));

    // Maps the left-edge chevron layout onto each side, indexed by side. Entry 2 is a half turn
    // about the centre. Entries 1 and 3 swap x and y with one of them negated, so the long axis
    // runs along the width.
    const AffineTransform chevronPlacement[] = {
        {},
        AffineTransform (0.0f, -1.0f, m, 1.0f, 0.0f, 0.0f).translated (L - 30.0f, 0.0f),
        AffineTransform (-1.0f, 0.0f, 2.0f * cx, 0.0f, -1.0f, 2.0f * cy),
        AffineTransform (0.0f, 1.0f, 0.0f, -1.0f, 0.0f, m),
    };
    // The same mappings for the outline, built from the full width and height instead of m and the
    // chevron offset.
    const AffineTransform tabPlacement[] = {
        {},
        AffineTransform (0.0f, -1.0f, fw, 1.0f, 0.0f, 0.0f),
        AffineTransform (-1.0f, 0.0f, 2.0f * cx, 0.0f, 1.0f, 0.0f),
        AffineTransform (0.0f, 1.0f, 0.0f, -1.0f, 0.0f, fh),
    };
    // A side outside 0 to 3 takes the nearest entry, so neither table is read past its ends.
    const auto placed = jlimit (0, 3, side);
    offChevrons.applyTransform (chevronPlacement[placed]);
    onChevrons.applyTransform (chevronPlacement[placed]);

    // The tab as seen at the left edge: open at x = 0, rounded at its two far corners.
    Path outline;
    // The lines sit 1 unit inside the edges, so the 1-wide edge stroke stays within the bounds.
    // The two far corners are rounded with radius 10.
    outline.startNewSubPath (0.0f, 1.0f);
    outline.lineTo (m - 11.0f, 1.0f);
    qv::lineToAlongArc (outline, { m - 11.0f, 11.0f }, 10.0f, 0.0f, MathConstants<float>::halfPi);
    outline.lineTo (m - 1.0f, L - 11.0f);
    qv::lineToAlongArc (outline,
                        { m - 11.0f, L - 11.0f },
                        10.0f,
                        MathConstants<float>::halfPi,
                        MathConstants<float>::pi);
    outline.lineTo (0.0f, L - 1.0f);

    // The edge is the unclosed outline stroked, so no line is drawn along the open side at x = 0.
    // The fill uses a closed copy.
    PathStrokeType (1.0f, PathStrokeType::mitered, PathStrokeType::butt)
        .createStrokedPath (edgePath, outline);
    tabPath = outline;
    tabPath.closeSubPath();

    edgePath.applyTransform (tabPlacement[placed]);
    tabPath.applyTransform (tabPlacement[placed]);
}

void SettingsSideButton::paintButton (Graphics& g, bool isMouseOver, bool isButtonDown)
{
    g.setColour (Colour (0xcc585656));
    g.fillPath (tabPath);
    g.setColour (Colour (0xff000000));
    g.fillPath (edgePath);
    g.setColour (Colour (0xaaffffff));
    g.fillPath (textPath);
    g.fillPath (getToggleState() ? onChevrons : offChevrons);
    // The shade covers the whole tab, text and chevrons included.
    qv::fillPressShade (g, tabPath, isMouseOver, isButtonDown, Colour (0x66ffffff), Colour (0x22ffffff));
}
