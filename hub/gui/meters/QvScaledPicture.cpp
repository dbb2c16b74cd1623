/*
 * Caches a drawing as a software image sized to its area in device pixels and draws it back with
 * the inverse scale, so each image pixel lands on one device pixel. render sizes and fills the
 * image, fits compares its size with what an area needs at a scale, and draw and fill place it
 * over an area through placedOver.
 */
#include "QvScaledPicture.h"

namespace juce::qv
{
float QvScaledPicture::scaleOf (const Graphics& g)
{
    const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    // A scale of zero or less falls back to 1.
    return s > 0.0f ? s : 1.0f;
}

Rectangle<int> QvScaledPicture::pixelsOf (Rectangle<int> area, float s) noexcept
{
    // Only the size counts and the position is dropped: a 100 x 50 area at scale 1.5 needs 150 x
    // 75 pixels.
    return { roundToInt ((float) area.getWidth() * s), roundToInt ((float) area.getHeight() * s) };
}

void QvScaledPicture::render (Rectangle<int> area,
                              float newScale,
                              const std::function<void (Graphics&)>& drawFn,
                              bool opaque)
{
    scale = newScale;
    const auto pixels = pixelsOf (area, scale);
    // An empty area leaves no image, so fits then returns false and draw and fill draw nothing.
    if (pixels.isEmpty())
    {
        image = {};
        return;
    }

    image = Image (opaque ? Image::RGB : Image::ARGB,
                   pixels.getWidth(),
                   pixels.getHeight(),
                   true,
                   SoftwareImageType());
    Graphics g (image);
    // The ratio of rounded pixels to units is used rather than the scale itself, so the area fills
    // the image exactly.
    g.addTransform (AffineTransform::scale ((float) pixels.getWidth() / (float) area.getWidth(),
                                            (float) pixels.getHeight() / (float) area.getHeight()));
    drawFn (g);
}

bool QvScaledPicture::fits (Rectangle<int> area, float s) const noexcept
{
    return image.isValid() && image.getBounds() == pixelsOf (area, s);
}

void QvScaledPicture::draw (Graphics& g, Rectangle<int> area) const
{
    if (! image.isValid() || area.isEmpty())
        return;

    // The picture has the pixels of the area at this scale: a blit, even where the area starts
    // between two device pixels (a fractional scale), rather than a resampling.
    Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, placedOver (area));
}

void QvScaledPicture::fill (Graphics& g, Rectangle<int> area, Rectangle<float> part) const
{
    if (! image.isValid() || area.isEmpty() || part.isEmpty())
        return;

    Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (Graphics::lowResamplingQuality);
    g.setFillType (FillType (image, placedOver (area)));
    g.fillRect (part);
}

AffineTransform QvScaledPicture::placedOver (Rectangle<int> area) const noexcept
{
    // The inverse of render's scale, then moved to the area's origin.
    return AffineTransform::scale ((float) area.getWidth() / (float) image.getWidth(),
                                   (float) area.getHeight() / (float) image.getHeight())
        .translated ((float) area.getX(), (float) area.getY());
}
} // namespace juce::qv
