/*
 * Implements the common needle face: a resize maps the 380-wide design frame onto the component
 * and lays the face out, setLevel clamps, smooths and turns the needle by the face's law, and
 * paint draws cached pictures plus the moving parts. Before painting, matchPicturesTo redraws the
 * pictures when the device scale or size no longer matches them, through the subclass's
 * renderPictures. Each frame draws a composite of the face with its front baked in, then repaints
 * only the region the moving parts cover. Picture codes mix the style code with the picture size,
 * so the art helpers' cache can share pictures between faces of one style and size.
 */
#include "QVTL_AnalogMeterInterface.h"

#include "QVTL_NeedleFaceArt.h"
#include "QvMeterFiniteLevel.h"
#include "gui_toolkit/QvEmbeddedFaces.h"

#include <cmath>

// needleAngle starts at the left stop, so a face painted before its first setLevel shows the
// needle at rest.
QVTL_AnalogMeterInterface::QVTL_AnalogMeterInterface (const QVTL_NeedleLaw::Stops& faceStops,
                                                      Law faceLaw,
                                                      const char* family,
                                                      const char* style)
    : stops (faceStops)
    , law (faceLaw)
    , minLevel (faceStops.minLevel)
    , maxLevel (faceStops.maxLevel)
    , minAngle (faceStops.minAngle)
    , maxAngle (faceStops.maxAngle)
    , faceFont (juce::Font (juce::qv::EmbeddedFaces::createTypeface (family, style)).withHeight (14.0f))
    , needleAngle (faceStops.minAngle)
{
    // The face takes no clicks, for itself or its children, so they pass to whatever lies beneath.
    setInterceptsMouseClicks (false, false);
}

QVTL_AnalogMeterInterface::~QVTL_AnalogMeterInterface() = default;

void QVTL_AnalogMeterInterface::setFaceVariant (bool active)
{
    // Switching the variant changes the pixel data getComposite compares against, so the next
    // paint rebuilds the composite.
    currentFace = active ? &activeFace : &inactiveFace;
    repaint();
}

// Only the smoothed state is reset; the needle keeps its angle until the next setLevel.
void QVTL_AnalogMeterInterface::resetPeak() { smoothedLevel = floorLevelDb; }

void QVTL_AnalogMeterInterface::setLevel (float levelDb)
{
    // Example: state -20 dB, fed -10 dB, smoothing 0.5 gives -15 dB, which the law turns into an
    // angle.
    needleAngle = law (smoothTowards (smoothedLevel, levelDb));
}

float QVTL_AnalogMeterInterface::smoothTowards (float& state, float levelDb) const noexcept
{
    const float level = juce::qv::finiteMeterLevel (levelDb, floorLevelDb, ceilingLevelDb);
    // An exponential step that halves the gap each refresh: from the floor -181 towards 0 the
    // state reads -90.5, then -45.25.
    state = state + (level - state) * smoothing;
    return state;
}

void QVTL_AnalogMeterInterface::resized()
{
    // Example: aspect 0.6 gives a 380 x 228 design, so a 190 x 114 face scales by 0.5 on both
    // axes.
    designToComponent = juce::AffineTransform::scale ((float) getWidth() / designWidth,
                                                      (float) getHeight() / getDesignHeight());
    // The empty picture's bounds differ from the face picture's, so paintBezel draws the bezel
    // again with the new transform.
    bezelPicture = {}; // drawn again for the new size
    layOutFace();
}

void QVTL_AnalogMeterInterface::paint (juce::Graphics& g)
{
    // This must run first: it may replace the pictures that everything below draws.
    matchPicturesTo (g);

    auto region = getMovingRegion();
    region.consolidate();
    double regionArea = 0.0;
    // For a 380 x 228 face the threshold below is 0.4 x 86640 = 34656 square pixels.
    for (const auto& r : region)
        regionArea += (double) r.getWidth() * (double) r.getHeight();

    // Where the moving parts cover much of the face, drawing it all is cheaper than clipping.
    if (! currentFace->isValid() || regionArea > 0.4 * (double) getWidth() * (double) getHeight())
    {
        // Without a picture, drawPicture does nothing, so only the needles and front show.
        drawPicture (g, *currentFace);
        paintMovingParts (g);
        paintFront (g);
        return;
    }

    // The composite already holds the front; inside the clip the plain face is drawn again, then
    // the needles, then the front, so the front still covers the needles.
    drawPicture (g, getComposite());

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (region);
    drawPicture (g, *currentFace);
    paintMovingParts (g);
    paintFront (g);
}

const juce::Image& QVTL_AnalogMeterInterface::getComposite()
{
    // Rebuilt only when the current picture is a different pixel buffer: after a variant switch or
    // a fresh render.
    if (compositeSource.getPixelData() != currentFace->getPixelData())
    {
        // Opaque faces need no alpha channel; the image is created cleared.
        composite = juce::Image (hasOpaquePictures() ? juce::Image::RGB : juce::Image::ARGB,
                                 currentFace->getWidth(),
                                 currentFace->getHeight(),
                                 true);
        juce::Graphics cg (composite);
        cg.drawImageAt (*currentFace, 0, 0);
        // paintFront draws in component units, so they are scaled up to picture pixels, e.g. by 2
        // for a 760-wide picture of a 380-wide face.
        cg.addTransform (juce::AffineTransform::scale ((float) composite.getWidth() / (float) getWidth(),
                                                       (float) composite.getHeight() / (float) getHeight()));
        paintFront (cg);
        compositeSource = *currentFace;
    }

    return composite;
}

void QVTL_AnalogMeterInterface::paintBezel (juce::Graphics& g, const juce::Path& bezel)
{
    // Before any picture exists, the bezel is filled straight through the design transform.
    if (! currentFace->isValid())
    {
        g.setColour (juce::Colours::black);
        g.fillPath (bezel, designToComponent);
        return;
    }

    // Redrawn only when the face picture's size changes; a re-render at the same size keeps the
    // old bezel.
    if (bezelPicture.getBounds() != currentFace->getBounds())
    {
        bezelPicture =
            juce::Image (juce::Image::ARGB, currentFace->getWidth(), currentFace->getHeight(), true);
        juce::Graphics bg (bezelPicture);
        bg.setColour (juce::Colours::black);
        // Design units to component units, then component units to picture pixels.
        bg.fillPath (bezel,
                     designToComponent.scaled ((float) bezelPicture.getWidth() / (float) getWidth(),
                                               (float) bezelPicture.getHeight() / (float) getHeight()));
    }

    drawPicture (g, bezelPicture);
}

void QVTL_AnalogMeterInterface::addNeedleRegion (juce::RectangleList<int>& region,
                                                 const juce::Path& needle,
                                                 float angle) const
{
    // The box around the needle turned with it, grown by two design units so its soft edges lie
    // inside, in whole pixels: a region with hard edges (drawing twice over a soft one would
    // show), of few rectangles (each costs every fill clipped to it).
    const auto turn =
        juce::AffineTransform::rotation (angle, pivot.x, pivot.y).followedBy (designToComponent);
    // The needle's box grows by 2 design units before turning, rounds outward to whole pixels and
    // is cut to the face.
    region.add (needle.getBounds()
                    .expanded (2.0f)
                    .transformedBy (turn)
                    .getSmallestIntegerContainer()
                    .getIntersection (getLocalBounds()));
}

juce::RectangleList<int> QVTL_AnalogMeterInterface::getMovingRegion() const
{
    juce::RectangleList<int> region;
    // The base covers only the main needle; faces with more moving parts override this.
    addNeedleRegion (region, needlePath, needleAngle);
    return region;
}

void QVTL_AnalogMeterInterface::placeNeedle (juce::Point<float> newPivot, float tipY, float halfWidth)
{
    pivot = newPivot;
    needlePath = QVTL_NeedleFaceArt::makeNeedle (pivot, tipY, halfWidth);
}

void QVTL_AnalogMeterInterface::matchPicturesTo (juce::Graphics& g)
{
    // Until renderFace has run, there are no pictures to match.
    if (! rendered)
        return;

    // A scale of zero or below is ignored, keeping the last known scale (2 at first).
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (scale > 0.0f)
        pictureScale = scale;

    // the picture's pixel size alone decides what it shows
    if (activeFace.getBounds() != getPictureBounds())
        renderPictures();
}

void QVTL_AnalogMeterInterface::drawPicture (juce::Graphics& g, const juce::Image& picture) const
{
    if (! picture.isValid())
        return;

    // onto the face's area: one picture pixel per device pixel when it was drawn for this scale,
    // blitted even where the face starts between two device pixels
    juce::Graphics::ScopedSaveState state (g);
    // At a matching scale one picture pixel meets one device pixel, so the cheapest resampling is
    // enough.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (picture,
                            juce::AffineTransform::scale ((float) getWidth() / (float) picture.getWidth(),
                                                          (float) getHeight() / (float) picture.getHeight()));
}

void QVTL_AnalogMeterInterface::fillNeedle (juce::Graphics& g,
                                            const juce::Path& needle,
                                            float angle,
                                            juce::Colour colour) const
{
    g.setColour (colour);
    g.fillPath (needle, juce::AffineTransform::rotation (angle, pivot.x, pivot.y));
}

juce::Rectangle<int> QVTL_AnalogMeterInterface::getPictureBounds() const noexcept
{
    // Rounded per axis: a 190-wide face at scale 1.25 wants 238 pixels (237.5 rounded).
    return { juce::roundToInt ((float) getWidth() * pictureScale),
             juce::roundToInt ((float) getHeight() * pictureScale) };
}

juce::Rectangle<int> QVTL_AnalogMeterInterface::getDesignPictureBounds() const
{
    return { 2 * (int) designWidth, 2 * (int) getDesignHeight() };
}

juce::AffineTransform QVTL_AnalogMeterInterface::getDesignToPicture() const
{
    const auto design = getDesignPictureBounds().toFloat();
    const auto picture = getPictureBounds().toFloat();
    // For a 380-wide face at scale 2 this is the identity; at scale 1 it halves both axes.
    return juce::AffineTransform::scale (picture.getWidth() / design.getWidth(),
                                         picture.getHeight() / design.getHeight());
}

juce::int64 QVTL_AnalogMeterInterface::pictureCodeFor (juce::int64 styleCode,
                                                       juce::Rectangle<int> picture) noexcept
{
    // the 760-wide picture keeps the style's own code; every other size mixes its size in
    if (picture.getWidth() == 760)
        return styleCode;

    // Width in the high 32 bits and height in the low 32, so 570 x 342 packs as (570 << 32) | 342.
    const auto size = ((juce::uint64) (juce::uint32) picture.getWidth() << 32)
                      | (juce::uint64) (juce::uint32) picture.getHeight();
    return (juce::int64) ((juce::uint64) styleCode ^ (size * 0x9e3779b97f4a7c15ull) ^ 1u);
}

void QVTL_AnalogMeterInterface::renderDarkenedPictures (
    juce::int64 activeCode,
    juce::int64 inactiveCode,
    const std::function<void (juce::Graphics&)>& drawActive,
    juce::Image* overlay,
    juce::int64 overlayCode,
    const std::function<void (juce::Graphics&)>& drawOverlay)
{
    namespace Art = QVTL_NeedleFaceArt;

    const auto picture = getPictureBounds();
    // An unsized face returns before rendered is set, so paints keep skipping matchPicturesTo's
    // re-render.
    if (picture.isEmpty())
        return;

    rendered = true;
    activeCode = pictureCodeFor (activeCode, picture);
    inactiveCode = pictureCodeFor (inactiveCode, picture);
    overlayCode = pictureCodeFor (overlayCode, picture);

    juce::Image unusedOverlay;
    // The reference lets one cache call and one drawing path serve faces with and without an
    // overlay.
    auto& overlayPicture = overlay != nullptr ? *overlay : unusedOverlay;

    // A hit needs every listed code; otherwise everything is drawn below.
    const bool cached =
        overlay != nullptr ? Art::findInCache (
            { { activeCode, activeFace }, { inactiveCode, inactiveFace }, { overlayCode, overlayPicture } })
                           : Art::findInCache (
                               { { activeCode, activeFace }, { inactiveCode, inactiveFace } });
    if (cached)
        return;

    activeFace = Art::makePicture (picture);
    {
        juce::Graphics g (activeFace);
        g.addTransform (getDesignToPicture());
        // The drawer works in design picture pixels; the transform shrinks or grows them to this
        // picture.
        drawActive (g);
    }
    Art::addToCache ({ { activeCode, activeFace } });

    if (overlay != nullptr)
    {
        overlayPicture = Art::makePicture (picture);
        juce::Graphics g (overlayPicture);
        g.addTransform (getDesignToPicture());
        drawOverlay (g);
        Art::addToCache ({ { overlayCode, overlayPicture } });
    }

    // Made after the active picture is finished, and the overlay is never darkened.
    inactiveFace = Art::makeDarkenedCopy (activeFace);
    Art::addToCache ({ { inactiveCode, inactiveFace } });
}
