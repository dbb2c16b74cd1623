#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace juce::qv
{
/** A static picture of (part of) a component, drawn at the display scale it is shown at and
    blitted pixel for pixel, so paint never resamples it.

    The owner asks in paint whether the picture still fits the area at the scale g draws at
    (fits) and draws it again when not (render), then draws it (draw). A layout or setting that
    changes what the picture shows calls render again, or invalidate.

    Thread contract: message thread only, like the components that hold one.
*/
class QvScaledPicture
{
public:
    /** Device pixels per component unit that g draws at (1 for a plain image). */
    static float scaleOf (const Graphics& g);

    /** Draws the picture afresh for an area of the given size at the scale: draw gets a
        context that draws in component units (the area's top left at the origin). An empty
        area leaves no picture. An opaque picture (one that draw covers wholly) is kept without
        alpha, so drawing it copies its pixels rather than blending them. */
    void render (Rectangle<int> area,
                 float scale,
                 const std::function<void (Graphics&)>& draw,
                 bool opaque = false);

    /** True while the picture shows an area of that size at that scale. */
    bool fits (Rectangle<int> area, float scale) const noexcept;

    /** Draws the picture over the area (nothing without a picture). */
    void draw (Graphics& g, Rectangle<int> area) const;

    /** Draws the part of the picture that falls in part, the picture lying over area; the
        part's fractional edges are drawn soft, as a fill of it would be. */
    void fill (Graphics& g, Rectangle<int> area, Rectangle<float> part) const;

    void invalidate() noexcept { image = {}; }

    const Image& getImage() const noexcept { return image; }
    float getScale() const noexcept { return scale; }

private:
    static Rectangle<int> pixelsOf (Rectangle<int> area, float scale) noexcept;
    AffineTransform placedOver (Rectangle<int> area) const noexcept;

    Image image;
    float scale = 1.0f;
};
} // namespace juce::qv
