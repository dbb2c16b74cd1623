/*
 * Path and shadow helpers for drawn widgets. Both shadow painters build a ShadowMask, a
 * single-channel image over the offset path's box plus the blur margin, paint white into it,
 * optionally widen and blur it, and draw it on g as an alpha mask in the shadow colour.
 * drawShadowForPath lights what lies outside the moved shape and clips to the path, so the shadow
 * falls inside; the mode variant lights the shape itself, so the shadow falls around it. The
 * circle and arc helpers measure angles clockwise from 12 o'clock.
 */
#include "QvDrawing.h"

#include "QvStackBlur.h"

namespace juce::qv
{
void addTextToPath (Path& path,
                    const Font& font,
                    const String& text,
                    Justification justification,
                    bool clear,
                    float x,
                    float y,
                    float width,
                    float height,
                    float minimumHorizontalScale)
{
    GlyphArrangement glyphs;
    // Laid out as one line; each glyph's outline is then appended to path in order.
    glyphs.addFittedText (font, text, x, y, width, height, justification, 1, minimumHorizontalScale);

    if (clear)
        path.clear();

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        Path outline;
        glyphs.getGlyph (i).createPath (outline);
        path.addPath (outline);
    }
}

namespace
{
    /** The single-channel mask of a shadow: the path's box moved by the offset, grown by the blur
        margin and cut to the visible part of the target. Empty when 2 pixels or less remain
        either way. */
    struct ShadowMask
    {
        ShadowMask (const ShadowStyle& style, const Graphics& g, const Path& path)
        {
            // Example: radius 4 and spread 2 give a margin of 7 on every side.
            const int margin = style.radius + style.spread + 1;
            area = path.getBounds()
                       .getSmallestIntegerContainer()
                       .translated (style.offset.x, style.offset.y)
                       .expanded (margin)
                       .getIntersection (g.getClipBounds().expanded (margin));

            if (area.getWidth() <= 2 || area.getHeight() <= 2)
                return;

            image = Image (Image::SingleChannel, area.getWidth(), area.getHeight(), true);
            movedPath = path;
            // Moves the path into the mask's own coordinates: offset added, mask origin
            // subtracted.
            movedPath.applyTransform (AffineTransform::translation ((float) (style.offset.x - area.getX()),
                                                                    (float) (style.offset.y - area.getY())));
        }

        bool isEmpty() const noexcept { return ! image.isValid(); }

        void strokeAndBlur (Graphics& mg, const ShadowStyle& style, int minimumSpread)
        {
            // A stroke twice the spread wide grows the shape by spread on each side; with
            // minimumSpread 2 a spread of 1 is skipped.
            if (style.spread >= minimumSpread)
                mg.strokePath (movedPath,
                               PathStrokeType ((float) (2 * style.spread),
                                               PathStrokeType::mitered,
                                               PathStrokeType::butt));

            if (style.radius > 0)
                applyStackBlur (image, style.radius);
        }

        Rectangle<int> area;
        Image image;
        Path movedPath;
    };
} // namespace

void drawShadowForPath (const ShadowStyle& style, Graphics& g, const Path& path)
{
    ShadowMask mask (style, g, path);
    if (mask.isEmpty())
        return;

    {
        Graphics mg (mask.image);
        mg.setColour (Colours::white);

        // Everything outside the moved shape is lit.
        auto outside = mask.movedPath;
        // By even-odd winding this fills the mask rectangle minus the moved path.
        outside.addRectangle (mask.image.getBounds());
        outside.setUsingNonZeroWinding (false);
        mg.fillPath (outside);

        mask.strokeAndBlur (mg, style, 2);
    }

    Graphics::ScopedSaveState state (g);
    // Clipping to the unmoved path keeps only the shadow that falls inside the shape.
    g.reduceClipRegion (path);
    g.setColour (style.colour);
    g.drawImageAt (mask.image, mask.area.getX(), mask.area.getY(), true);
}

void drawShadowForPathWithMode (const ShadowStyle& style, Graphics& g, const Path& path, bool underShape)
{
    ShadowMask mask (style, g, path);
    if (mask.isEmpty())
        return;

    {
        Graphics mg (mask.image);
        mg.setColour (Colours::white);
        mg.fillPath (mask.movedPath);
        mask.strokeAndBlur (mg, style, 1);
    }

    if (underShape)
    {
        g.setColour (style.colour);
        g.drawImageAt (mask.image, mask.area.getX(), mask.area.getY(), true);
        return;
    }

    Graphics::ScopedSaveState state (g);
    auto outsideShape = path;
    // The mask area minus the path, by even-odd winding, so none of the shadow is drawn under the
    // shape.
    outsideShape.addRectangle (mask.area);
    outsideShape.setUsingNonZeroWinding (false);
    g.reduceClipRegion (outsideShape);
    g.setColour (style.colour);
    g.drawImageAt (mask.image, mask.area.getX(), mask.area.getY(), true);
}

Point<float> pointOnCircle (Point<float> centre, float radius, float angleRadians) noexcept
{
    // Example: angle 0 gives the point straight above centre and pi / 2 the point to its right,
    // since y grows downward.
    return centre + Point<float> (radius * std::sin (angleRadians), -radius * std::cos (angleRadians));
}

void lineToAlongArc (Path& path,
                     Point<float> centre,
                     float radius,
                     float fromRadians,
                     float toRadians,
                     float stepRadians)
{
    auto pointAt = [centre, radius] (float angle) { return pointOnCircle (centre, radius, angle); };

    const float direction = toRadians >= fromRadians ? 1.0f : -1.0f;
    const float sweep = std::abs (toRadians - fromRadians);

    // Only points strictly before the end: a sweep of 0.12 with step 0.05 adds points at 0.05 and
    // 0.10, then the exact end.
    for (float travelled = stepRadians; travelled < sweep; travelled += stepRadians)
        path.lineTo (pointAt (fromRadians + direction * travelled));

    path.lineTo (pointAt (toRadians));
}

void fillPressShade (Graphics& g, const Path& face, bool over, bool down, Colour downShade, Colour overShade)
{
    if (! (over || down))
        return;

    // A held press shows the down shade even while hovered.
    g.setColour (down ? downShade : overShade);
    g.fillPath (face);
}

} // namespace juce::qv
