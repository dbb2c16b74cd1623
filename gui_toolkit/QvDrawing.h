#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce::qv
{
/** A soft shadow of a path: colour (alpha included), displacement, blur radius (0 or less: no
    blur) and growth of the shape before blurring, all in pixels. */
struct ShadowStyle
{
    Colour colour;
    Point<int> offset;
    int radius = 0;
    int spread = 0;
};

/** Appends the glyph outlines of text, laid out on one line in the rectangle (fitted, with the
    justification and the minimum horizontal scale), to path; with clear set the path is emptied
    first. Message thread only, like every function here. */
void addTextToPath (Path& path,
                    const Font& font,
                    const String& text,
                    Justification justification,
                    bool clear,
                    float x,
                    float y,
                    float width,
                    float height,
                    float minimumHorizontalScale);

/** Paints a shadow inside the shape of the path, clipped to the path. A spread below 2 does not
    widen it. */
void drawShadowForPath (const ShadowStyle& style, Graphics& g, const Path& path);

/** Paints a shadow around the shape of the path. With underShape set it is painted under the
    shape as well (and g's colour stays the shadow colour afterwards); without, only outside the
    shape, so a translucent shape drawn over it shows no shadow through it. */
void drawShadowForPathWithMode (const ShadowStyle& style, Graphics& g, const Path& path, bool underShape);

/** The point of a circle at an angle measured clockwise from 12 o'clock. */
Point<float> pointOnCircle (Point<float> centre, float radius, float angleRadians) noexcept;

/** Continues path along a circular arc as straight segments every stepRadians, ending exactly at
    toRadians. Angles run clockwise from 12 o'clock, as in juce::Path::addCentredArc; the arc
    turns whichever way leads from fromRadians to toRadians. */
void lineToAlongArc (Path& path,
                     Point<float> centre,
                     float radius,
                     float fromRadians,
                     float toRadians,
                     float stepRadians = 0.05f);

/** The shade a pressed (down) or hovered (over) drawn button lays over its face. Nothing when
    neither. */
void fillPressShade (Graphics& g, const Path& face, bool over, bool down, Colour downShade, Colour overShade);

} // namespace juce::qv
