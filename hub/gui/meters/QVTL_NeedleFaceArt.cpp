/*
 * Builds the paths, gradients and pictures that the needle faces are drawn from, as free functions
 * with no state of their own beyond juce::ImageCache. continueWithRoundedWindow and continueWith
 * extend an existing path so that several outlines form one sub-path, and makeBezel uses this to
 * join its pivot hood to the window. makeFrameRing and makeBezel rely on even-odd filling to leave
 * holes. drawWhitePlate paints a face's background layers, and findInCache, addToCache,
 * makePicture and makeDarkenedCopy build and reuse face pictures by cache code.
 */
#include "QVTL_NeedleFaceArt.h"

#include "gui_toolkit/QvDrawing.h"

#include <QvMeterPictures.h>

namespace QVTL_NeedleFaceArt
{
using namespace juce;

namespace
{
    constexpr float halfPi = MathConstants<float>::halfPi;
    constexpr float pi = MathConstants<float>::pi;
} // namespace

Path makeNeedle (Point<float> pivot, float tipY, float halfWidth)
{
    // Rounding by halfWidth, half the needle's width, makes the base and tip ends about
    // half-round.
    Path needle;
    needle.startNewSubPath (pivot.x - halfWidth, pivot.y);
    needle.lineTo (pivot.x - halfWidth, tipY);
    needle.lineTo (pivot.x + halfWidth, tipY);
    needle.lineTo (pivot.x + halfWidth, pivot.y);
    needle.closeSubPath();
    return needle.createPathWithRoundedCorners (halfWidth);
}

Path makeMark (Point<float> pivot,
               float angle,
               float innerRadius,
               float outerRadius,
               float halfWidth,
               float cornerRadius)
{
    Path mark;
    // Built upright above the pivot, so angle 0 points straight up; rounding happens before the
    // turn, so the corners are rounded the same at every angle.
    mark.addRectangle (pivot.x - halfWidth,
                       pivot.y - outerRadius,
                       2.0f * halfWidth,
                       outerRadius - innerRadius);
    mark = mark.createPathWithRoundedCorners (cornerRadius);
    mark.applyTransform (AffineTransform::rotation (angle, pivot.x, pivot.y));
    return mark;
}

void continueWithRoundedWindow (Path& path, Rectangle<float> edges, float r)
{
    const float x1 = edges.getX(), y1 = edges.getY(), x2 = edges.getRight(), y2 = edges.getBottom();

    // On a non-empty path the window's first point is joined by a line, so a preceding outline
    // such as the bezel's hood and the window form one sub-path.
    if (path.isEmpty())
        path.startNewSubPath (x1 + r, y2);
    else
        path.lineTo (x1 + r, y2);

    // Corners run bottom-left (pi to 1.5 pi), top-left, top-right and bottom-right, each a quarter
    // turn about its corner centre; the last ends at (x2 - r, y2), and closing the sub-path draws
    // the rest of the bottom edge back to the sub-path's start.
    qv::lineToAlongArc (path, { x1 + r, y2 - r }, r, pi, pi + halfPi);
    path.lineTo (x1, y1 + r);
    qv::lineToAlongArc (path, { x1 + r, y1 + r }, r, pi + halfPi, 2.0f * pi);
    path.lineTo (x2 - r, y1);
    qv::lineToAlongArc (path, { x2 - r, y1 + r }, r, 0.0f, halfPi);
    path.lineTo (x2, y2 - r);
    qv::lineToAlongArc (path, { x2 - r, y2 - r }, r, halfPi, pi);
}

Path makeRoundedWindow (Rectangle<float> edges, float cornerRadius)
{
    Path window;
    continueWithRoundedWindow (window, edges, cornerRadius);
    window.closeSubPath();
    return window;
}

void continueWith (Path& path, const Path& source)
{
    // first turns false after the first element through the loop's increment, so only the source's
    // very first start becomes a line; later starts in source stay separate sub-paths.
    bool first = true;

    for (Path::Iterator it (source); it.next(); first = false)
    {
        switch (it.elementType)
        {
            case Path::Iterator::startNewSubPath:
                if (first && ! path.isEmpty())
                    path.lineTo (it.x1, it.y1);
                else
                    path.startNewSubPath (it.x1, it.y1);
                break;
            case Path::Iterator::lineTo:
                path.lineTo (it.x1, it.y1);
                break;
            case Path::Iterator::quadraticTo:
                path.quadraticTo (it.x1, it.y1, it.x2, it.y2);
                break;
            case Path::Iterator::cubicTo:
                path.cubicTo (it.x1, it.y1, it.x2, it.y2, it.x3, it.y3);
                break;
            case Path::Iterator::closePath:
                path.closeSubPath();
                break;
        }
    }
}

Path makeRoundedPolyline (const std::vector<Point<float>>& points, float radius)
{
    Path line;
    // An empty point list gives an empty path.
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i == 0)
            line.startNewSubPath (points[i]);
        else
            line.lineTo (points[i]);
    }

    return line.createPathWithRoundedCorners (radius);
}

float scaleBulge (float angle, const QVTL_NeedleLaw::Stops& stops) noexcept
{
    // N maps minAngle to -1 and maxAngle to 1: with stops -0.8 and 0.8, angle 0 gives N 0 and
    // bulge 1, and angle 0.4 gives N 0.5 and bulge 0.75.
    const float n = 2.0f * (angle - stops.minAngle) / (stops.maxAngle - stops.minAngle) - 1.0f;
    return 1.0f - n * n;
}

Path makeFrameRing (Rectangle<float> outer, Rectangle<float> hole, float holeCorner)
{
    Path ring;
    ring.addRectangle (outer);
    if (holeCorner > 0.0f)
        ring.addRoundedRectangle (hole, holeCorner);
    else
        ring.addRectangle (hole);
    // Even-odd filling leaves the hole unfilled whichever way each outline runs.
    ring.setUsingNonZeroWinding (false);
    return ring;
}

Path makeQuad (Point<float> a, Point<float> b, Point<float> c, Point<float> d)
{
    Path quad;
    quad.addQuadrilateral (a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
    return quad;
}

ColourGradient
    makeGradient (Point<float> from, Point<float> to, bool radial, std::initializer_list<GradientStop> stops)
{
    ColourGradient gradient;
    gradient.point1 = from;
    gradient.point2 = to;
    gradient.isRadial = radial;
    // An empty stop list leaves the gradient with no colours.
    for (const auto& stop : stops)
        gradient.addColour (stop.position, Colour (stop.argb));
    return gradient;
}

Path makeBezel (float w, float h, float s)
{
    const float cx = 0.5f * w;
    const float bottom = h - 7.0f * s;
    const float sideRadius = 35.0f * s;
    const float sideOffset = 58.5f * s;

    // The hood: two side circles touching one over the pivot; phi points from the right side
    // circle's centre towards the pivot point (cx, bottom).
    const float phi = std::atan2 (-sideOffset, -sideRadius);
    // The pivot's distance to a side circle's centre, less the side radius, makes the hood touch
    // both side circles: hypot (58.5, 35) is about 68.17, less 35 gives about 33.17, times s.
    const float hoodRadius = std::hypot (sideOffset, sideRadius) - sideRadius;

    Path bezel;
    // The right side arc starts at pi, straight down, on the bottom line h - 7s where the window's
    // bottom edge lies, and runs to the hood; the hood arc passes over the pivot through 0, and
    // the left side arc ends pointing down again.
    bezel.addCentredArc (cx + sideOffset,
                         bottom - sideRadius,
                         sideRadius,
                         sideRadius,
                         0.0f,
                         pi,
                         phi + 2.0f * pi,
                         true);
    bezel.addCentredArc (cx, bottom, hoodRadius, hoodRadius, 0.0f, phi + pi, -(phi + pi), false);
    bezel.addCentredArc (cx - sideOffset, bottom - sideRadius, sideRadius, sideRadius, 0.0f, -phi, pi, false);
    // Squashes the hood to 0.875 of its height about the bottom line, so its ends stay on the
    // bottom edge.
    bezel.applyTransform (AffineTransform::scale (1.0f, 0.875f, 0.0f, bottom));

    // The window outline continues from the hood's left end; closing returns along the bottom edge
    // to the hood's right end.
    continueWithRoundedWindow (bezel, { 11.0f * s, 7.0f * s, w - 22.0f * s, h - 14.0f * s }, 20.0f * s);
    bezel.closeSubPath();

    // With even-odd filling everything outside the window outline is filled, and because the hood
    // cuts into that outline, the hood is filled with the frame.
    bezel.addRectangle (0.0f, 0.0f, w, h);
    bezel.setUsingNonZeroWinding (false);
    return bezel;
}

Image getMovementPicture()
{
    // juce::ImageCache keeps the decoded picture, so repeated calls reuse it.
    return ImageCache::getFromMemory (QvMeterPictures::movement_png, QvMeterPictures::movement_pngSize);
}

void drawWhitePlate (Graphics& g, Rectangle<int> picture, int plateShadowSize)
{
    const float width = (float) picture.getWidth(), height = (float) picture.getHeight();
    const float componentWidth = 0.5f * width, componentHeight = 0.5f * height;

    // The plate is laid out in component units, half the picture's size, then doubled, with a
    // slight 1.0025 horizontal stretch about the component's centre line.
    auto plate = makeRoundedWindow ({ 11.0f, 7.0f, componentWidth - 22.0f, componentHeight - 14.0f }, 20.0f);
    plate.applyTransform (AffineTransform::scale (1.0025f, 1.0f, 0.5f * componentWidth, 0.0f).scaled (2.0f));

    g.setColour (Colours::white);
    g.fillPath (plate);

    // The transparent stop at 0.25 ends the shade within the picture's top quarter.
    auto topShade = ColourGradient::vertical (Colour (0x1a000000), 0.0f, Colours::transparentBlack, height);
    topShade.addColour (0.25, Colours::transparentBlack);
    g.setGradientFill (topShade);
    g.fillAll();

    qv::drawShadowForPath ({ Colour (0x52000000), { 0, 10 }, plateShadowSize, plateShadowSize }, g, plate);

    // The movement behind the arch-shaped window over the pivot.
    const float archCentreX = 0.5f * width, archTop = 378.0f, archBottom = 442.0f, archRadius = 108.0f;
    // The arch uses fixed picture pixels, not scaled with the width; its arc runs from -halfPi
    // (left) over 0 (up) to halfPi (right) about (archCentreX, archTop).
    Path arch;
    arch.startNewSubPath (archCentreX - archRadius, archBottom);
    arch.lineTo (archCentreX - archRadius, archTop);
    qv::lineToAlongArc (arch, { archCentreX, archTop }, archRadius, -halfPi, halfPi);
    arch.lineTo (archCentreX + archRadius, archBottom);
    arch.closeSubPath();

    // A picture that fails to decode skips the movement, but the arch's shadow is still drawn.
    if (const auto movement = getMovementPicture(); movement.isValid())
    {
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (arch);
        // The area spans 0.325 to 0.6 of the width down the picture; fillDestination scales the
        // movement to cover it while keeping its aspect, the arch clip trims it, and the saved
        // state drops that clip again before the shadow.
        const Rectangle<float> area (0.0f, width * 0.325f, width, width * 0.275f);
        g.drawImageTransformed (
            movement,
            RectanglePlacement (RectanglePlacement::centred | RectanglePlacement::fillDestination)
                .getTransformToFit (movement.getBounds().toFloat(), area));
    }

    qv::drawShadowForPath ({ Colour (0x52000000), { 0, 4 }, 8, 8 }, g, arch);

    auto innerShade = plate;
    // The inner shade is the plate shrunk to 0.9725 by 0.95 about the picture's centre.
    innerShade.applyTransform (AffineTransform::scale (0.9725f, 0.95f, 0.5f * width, 0.5f * height));
    auto shade = ColourGradient::vertical (Colour (0x1a000000), 0.0f, Colours::transparentBlack, height);
    shade.addColour (0.25, Colours::transparentBlack);
    shade.addColour (0.25, Colours::transparentBlack);
    g.setGradientFill (shade);
    g.fillPath (innerShade);
}

bool findInCache (std::initializer_list<CachedPicture> pictures)
{
    bool all = true;
    for (const auto& p : pictures)
    {
        // Every code is looked up even after a miss, so found pictures are still filled; an empty
        // list returns true.
        p.picture = ImageCache::getFromHashCode (p.code);
        all = all && p.picture.isValid();
    }

    return all;
}

void addToCache (std::initializer_list<CachedPicture> pictures)
{
    for (const auto& p : pictures)
        ImageCache::addImageToCache (p.picture, p.code);
}

Image makePicture (Rectangle<int> size)
{
    // The true argument clears every pixel to transparent black.
    return Image (Image::ARGB, size.getWidth(), size.getHeight(), true);
}

Image makeDarkenedCopy (const Image& active)
{
    auto inactive = makePicture (active.getBounds());
    Graphics g (inactive);
    // The active picture is drawn at the origin of a new picture of its own size.
    g.drawImageAt (active, 0, 0);

    Graphics::ScopedSaveState state (g);
    g.fillAll (Colour (0x99000000));
    return inactive;
}
} // namespace QVTL_NeedleFaceArt
