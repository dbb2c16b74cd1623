#pragma once

#include "QVTL_AnalogMeterInterface.h"

/** The base of the two dark-framed faces (PPM, VU2): their frame (and the VU2's glass) is an
    overlay picture drawn over the needle, and their needle takes one colour on an active face
    and another on an inactive one.

    Message thread only, like every face.
*/
class QVTL_FramedNeedleFace : public QVTL_AnalogMeterInterface
{
public:
    /** Picks the picture and the needle colour of the variant; repaints. */
    void setFaceVariant (bool active) override;

    const juce::Image& getOverlayImage() const noexcept { return overlayImage; }
    juce::Colour getNeedleColour() const noexcept { return needleColour; }

protected:
    QVTL_FramedNeedleFace (const QVTL_NeedleLaw::Stops& stops,
                           Law law,
                           const char* family,
                           const char* style,
                           juce::Colour activeNeedleColour,
                           juce::Colour inactiveNeedleColour);

    juce::Image overlayImage;

    void paintMovingParts (juce::Graphics& g) override;
    void paintFront (juce::Graphics& g) override;
    bool hasOpaquePictures() const override { return true; }

private:
    const juce::Colour activeNeedle, inactiveNeedle;
    juce::Colour needleColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_FramedNeedleFace)
};
