#pragma once

#include "QVTL_FramedNeedleFace.h"

/** The PPM face (style 0): a black scale with the numerals 1 to 7 in MB Empire Heavy behind a
    bevelled frame; the frame is an overlay picture drawn over the needle. The needle is white on
    an active face and grey on an inactive one. See QVTL_AnalogMeterInterface for the feeding
    contract.

    Message thread only.
*/
class QVTL_PpmMeterComponent final : public QVTL_FramedNeedleFace
{
public:
    static constexpr juce::int64 activePictureCode = 0x2345678901234567;
    static constexpr juce::int64 inactivePictureCode = 0x2345670001234567;
    static constexpr juce::int64 overlayPictureCode = 0x4567890123456789;

    QVTL_PpmMeterComponent();

    float getAspectRatio() const override { return 0.6075f; }
    void renderFace() override;

private:
    void layOutFace() override;
    void renderPictures() override;
    void drawActivePicture (juce::Graphics& g) const;
    void drawOverlayPicture (juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_PpmMeterComponent)
};
