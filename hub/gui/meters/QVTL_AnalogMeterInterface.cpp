#include "QVTL_AnalogMeterInterface.h"

#include "QVTL_NeedleFaceArt.h"
#include "QvMeterFiniteLevel.h"
#include "gui_toolkit/QvEmbeddedFaces.h"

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
    setInterceptsMouseClicks (false, false);
}

QVTL_AnalogMeterInterface::~QVTL_AnalogMeterInterface() = default;

void QVTL_AnalogMeterInterface::setFaceVariant (bool active)
{
    currentFace = active ? &activeFace : &inactiveFace;
    repaint();
}

void QVTL_AnalogMeterInterface::resetPeak() { smoothedLevel = floorLevelDb; }

void QVTL_AnalogMeterInterface::setLevel (float levelDb)
{
    needleAngle = law (smoothTowards (smoothedLevel, levelDb));
}

float QVTL_AnalogMeterInterface::smoothTowards (float& state, float levelDb) const noexcept
{
    const float level = juce::qv::finiteMeterLevel (levelDb, floorLevelDb, ceilingLevelDb);
    state = state + (level - state) * smoothing;
    return state;
}

void QVTL_AnalogMeterInterface::placeNeedle (juce::Point<float> newPivot, float tipY, float halfWidth)
{
    pivot = newPivot;
    needlePath = QVTL_NeedleFaceArt::makeNeedle (pivot, tipY, halfWidth);
}

void QVTL_AnalogMeterInterface::drawPicture (juce::Graphics& g, const juce::Image& picture)
{
    if (picture.isValid())
        g.drawImageTransformed (picture, juce::AffineTransform::scale (0.5f));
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
    return { 2 * getWidth(), 2 * getHeight() };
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

    if (getPictureBounds().isEmpty())
        return;

    juce::Image unusedOverlay;
    auto& overlayPicture = overlay != nullptr ? *overlay : unusedOverlay;

    const bool cached =
        overlay != nullptr ? Art::findInCache (
            { { activeCode, activeFace }, { inactiveCode, inactiveFace }, { overlayCode, overlayPicture } })
                           : Art::findInCache (
                               { { activeCode, activeFace }, { inactiveCode, inactiveFace } });
    if (cached)
        return;

    activeFace = Art::makePicture (getPictureBounds());
    {
        juce::Graphics g (activeFace);
        drawActive (g);
    }
    Art::addToCache ({ { activeCode, activeFace } });

    if (overlay != nullptr)
    {
        overlayPicture = Art::makePicture (getPictureBounds());
        juce::Graphics g (overlayPicture);
        drawOverlay (g);
        Art::addToCache ({ { overlayCode, overlayPicture } });
    }

    inactiveFace = Art::makeDarkenedCopy (activeFace);
    Art::addToCache ({ { inactiveCode, inactiveFace } });
}
