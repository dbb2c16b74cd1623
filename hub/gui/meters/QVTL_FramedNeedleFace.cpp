/*
 * Draws a dark-framed face's needle in its variant's colour, with the overlay picture in front of
 * it. The needle starts in the inactive colour. setFaceVariant stores the new colour and then
 * hands on to the base. paintMovingParts draws the needle in design coordinates inside a saved
 * state, so that transform does not carry over into paintFront.
 */
#include "QVTL_FramedNeedleFace.h"

QVTL_FramedNeedleFace::QVTL_FramedNeedleFace (const QVTL_NeedleLaw::Stops& faceStops,
                                              Law faceLaw,
                                              const char* family,
                                              const char* style,
                                              juce::Colour activeNeedleColour,
                                              juce::Colour inactiveNeedleColour)
    : QVTL_AnalogMeterInterface (faceStops, faceLaw, family, style)
    , activeNeedle (activeNeedleColour)
    , inactiveNeedle (inactiveNeedleColour)
    , needleColour (inactiveNeedleColour)
{
}

void QVTL_FramedNeedleFace::setFaceVariant (bool active)
{
    // The colour is stored first, so any painting that the base call triggers already uses it.
    needleColour = active ? activeNeedle : inactiveNeedle;
    QVTL_AnalogMeterInterface::setFaceVariant (active);
}

void QVTL_FramedNeedleFace::paintMovingParts (juce::Graphics& g)
{
    // Restores the graphics state on return, so the design transform never reaches the overlay
    // drawn afterwards.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (designToComponent);
    fillNeedle (g, needlePath, needleAngle, needleColour);
}

void QVTL_FramedNeedleFace::paintFront (juce::Graphics& g) { drawPicture (g, overlayImage); }
