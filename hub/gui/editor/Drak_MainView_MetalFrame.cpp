/*
 * Builds and shows the metal front that lies over both screen views. renderPicture paints a 3884 x
 * 1264 picture at twice the frame units: sheen, scan lines and glare inside the two openings, a
 * shadow, then, clipped to the metal outside the openings, grain, outlines, a darkening gradient
 * and the unit photo. getSharedPicture keeps one render in the image cache under cacheHash, and
 * each MetalFrame takes that picture when constructed. paint draws it at half scale through a
 * QvScaledPicture that is rendered again only when the area or the display scale changes.
 */
#include "Drak_MainView.h"

#include "QvEditorPictures.h"
#include "gui_toolkit/QvDrawing.h"

namespace
{
using juce::Colour;

// Because the picture is drawn at half scale, one block covers 2 x 2 frame units.
constexpr int blockSize = 4; // the grain's blocks, in picture pixels

juce::Path openingsPath()
{
    // Both openings go into one path, used as the shadow's shape and then, with the image
    // rectangle added, to build the clip that excludes them.
    juce::Path openings;
    for (int side = 0; side < 2; ++side)
        openings.addRectangle (Drak_MainView::MetalFrame::openingInPicture (side).toFloat());
    return openings;
}

/** Opaque noise in 4 x 4 blocks, each drawn as red 0..40, green 0..30, blue 0..30 over 0x141414,
    row by row, in that order from the process's generator. */
juce::Image renderGrain (int width, int height)
{
    // RGB has no alpha channel, so every grain pixel is opaque; leaving the image uncleared is
    // harmless because the loops below write every pixel.
    juce::Image grain (juce::Image::RGB, width, height, false);
    juce::Image::BitmapData pixels (grain, juce::Image::BitmapData::writeOnly);
    // The shared system generator is used, so each render gives a different grain and moves that
    // generator on for its other users.
    auto& random = juce::Random::getSystemRandom();

    for (int y = 0; y < height; y += blockSize)
    {
        for (int x = 0; x < width; x += blockSize)
        {
            // Three draws per block in red, green, blue order: red falls in 0x14..0x3c, green and
            // blue in 0x14..0x32.
            const auto r = (juce::uint8) (0x14 + random.nextInt (41));
            const auto g = (juce::uint8) (0x14 + random.nextInt (31));
            const auto b = (juce::uint8) (0x14 + random.nextInt (31));
            const auto colour = juce::Colour (r, g, b);

            // jmin shortens the last block of a row or column when the size is not a multiple of
            // 4; 3884 and 1264 both are, so every block here is full.
            for (int by = y; by < juce::jmin (y + blockSize, height); ++by)
                for (int bx = x; bx < juce::jmin (x + blockSize, width); ++bx)
                    pixels.setPixelColour (bx, by, colour);
        }
    }

    return grain;
}

void fillGlare (juce::Graphics& g, float shiftX)
{
    juce::Path glare;
    // A quadrilateral over the left opening in picture pixels; the second call shifts it by 1832,
    // the distance between the openings' left edges (2060 - 228).
    glare.startNewSubPath (1168.0f + shiftX, 76.0f);
    glare.lineTo (228.0f + shiftX, 76.0f);
    glare.lineTo (228.0f + shiftX, 1076.0f);
    glare.lineTo (928.0f + shiftX, 1076.0f);
    glare.closeSubPath();
    g.fillPath (glare);
}
} // namespace

juce::Rectangle<int> Drak_MainView::MetalFrame::openingInPicture (int side) noexcept
{
    // Halving gives frame units: 228 and 2060 become 114 and 1030, viewBounds' x values, 96
    // becomes its y of 48, and 1600 x 960 becomes 800 x 480.
    return { side != 0 ? 2060 : 228, 96, 1600, 960 };
}

Drak_MainView::MetalFrame::MetalFrame() : picture (getSharedPicture())
{
    // Clicks pass through the frame to the screen views under it.
    setInterceptsMouseClicks (false, false);
    // Not opaque, so the views show through the transparent openings.
    setOpaque (false);
}

Drak_MainView::MetalFrame::~MetalFrame() = default;

juce::Image Drak_MainView::MetalFrame::getSharedPicture()
{
    // If the cache no longer holds the image, a new one is rendered with new grain and stored
    // under the same hash.
    auto cached = juce::ImageCache::getFromHashCode (cacheHash);
    if (cached.isValid())
        return cached;

    auto rendered = renderPicture();
    juce::ImageCache::addImageToCache (rendered, cacheHash);
    return rendered;
}

void Drak_MainView::MetalFrame::paint (juce::Graphics& g)
{
    // Nothing is drawn without a picture or with an empty clip, so no scaled copy is made in those
    // cases.
    if (! picture.isValid() || g.getClipBounds().isEmpty())
        return;

    // the screens repaint under the frame every display frame: the picture is scaled to the
    // device pixels once per size and scale, and blitted
    const auto area = getLocalBounds();
    const auto scale = juce::qv::QvScaledPicture::scaleOf (g);
    // The scaled copy is rendered again only when the area or the device scale differs from the
    // last render.
    if (! shown.fits (area, scale))
        shown.render (area,
                      scale,
                      [this] (juce::Graphics& pg)
                      { pg.drawImageTransformed (picture, juce::AffineTransform::scale (0.5f)); });
    shown.draw (g, area);
}

juce::Image Drak_MainView::MetalFrame::renderPicture()
{
    // Cleared to transparent, so anything not painted stays see-through.
    juce::Image image (juce::Image::ARGB, pictureWidth, pictureHeight, true);
    juce::Graphics g (image);

    const auto left = openingInPicture (0).toFloat(), right = openingInPicture (1).toFloat();
    // The diagonal runs from the left opening's bottom-left (228, 96 + 960) to the right opening's
    // top-right (2060 + 1600, 96).
    const juce::Point<float> sheenStart (228.0f, 1056.0f), sheenEnd (3660.0f, 96.0f);

    // glass sheen over both screens
    g.setGradientFill (
        juce::ColourGradient (Colour (0x22ffffff), sheenStart, Colour (0x00000000), sheenEnd, false));
    g.fillRect (left);
    g.fillRect (right);

    // scan lines, every 10 pixels
    g.setColour (Colour (0x22ffffff));
    // 96 lines from y 100 to y 1050, all inside the openings' rows 96 to 1056.
    for (int i = 0; i < 96; ++i)
    {
        const auto y = 100.0f + 10.0f * (float) i;
        g.drawLine (left.getX(), y, left.getRight(), y, 0.5f);
        g.drawLine (right.getX(), y, right.getRight(), y, 0.5f);
    }

    g.setColour (Colour (0x07ffffff));
    fillGlare (g, 0.0f);
    fillGlare (g, 1832.0f);

    const auto openings = openingsPath();
    // Drawn before the clip is narrowed; every later step paints only outside the openings.
    juce::qv::drawShadowForPath ({ Colour (0xcc000000), { -8, 8 }, 64, 8 }, g, openings);

    // from here on only the metal around the openings is drawn
    auto metal = openings;
    metal.addRectangle (image.getBounds().toFloat());
    // With even-odd winding the openings become holes in the full rectangle; with non-zero winding
    // the clip would still cover them.
    metal.setUsingNonZeroWinding (false);
    g.reduceClipRegion (metal);

    // images take the opacity of the current colour
    g.setOpacity (1.0f);
    g.drawImageAt (renderGrain (pictureWidth, pictureHeight), 0, 0);

    g.setColour (Colour (0x66eeeeee));
    for (const auto& opening : { left, right })
        g.drawRect (opening.expanded (0.84f), 0.84f);
    g.drawRect (image.getBounds().toFloat(), 0.84f);

    g.setGradientFill (
        juce::ColourGradient (Colour (0x11000000), sheenStart, Colour (0x88000000), sheenEnd, false));
    // fillAll covers only the clipped metal, darkening it along the same diagonal as the sheen.
    g.fillAll();

    // Decoded again on every render from embedded data; if decoding fails the photo is left out
    // and the rest of the picture stands.
    const auto photo = juce::ImageFileFormat::loadFrom (QvEditorPictures::unit_photo_png,
                                                        (size_t) QvEditorPictures::unit_photo_pngSize);
    // Resets the opacity left by the gradient fill before the photo is drawn.
    g.setOpacity (1.0f);
    if (photo.isValid())
        g.drawImage (photo, { 20.0f, 228.0f, 1496.0f, 996.0f }, juce::RectanglePlacement::stretchToFit);

    return image;
}
