#pragma once

#include "QVTL_FramedNeedleFace.h"

/** The lit VU face (style 2): a yellow scale behind a glass with a red zone, numerals in
    Eurostile Next and the "VU" legend in Eurostile Extended; frame and glass are an overlay
    picture drawn over the needle. The needle is red on an active face and dark red on an
    inactive one. Its inactive picture is drawn with darker colours of its own.

    Unlike the other faces it renders its three pictures afresh on every renderFace, and puts
    them into the image cache under its codes each time; a paint at a new size or scale takes
    them from the cache when they are there. See QVTL_AnalogMeterInterface for the feeding
    contract.

    Message thread only.
*/
class QVTL_Vu2MeterComponent final : public QVTL_FramedNeedleFace
{
public:
    static constexpr juce::int64 activePictureCode = 0x1234567890123456;
    static constexpr juce::int64 inactivePictureCode = 0x1234560090123456;
    static constexpr juce::int64 overlayPictureCode = 0x4567890023456789;

    QVTL_Vu2MeterComponent();

    float getAspectRatio() const override { return 0.5525f; }
    void renderFace() override;

private:
    struct Palette;
    void layOutFace() override;
    void renderPictures() override;
    void drawPictures (bool fromCacheWhenThere);
    void drawScalePicture (juce::Graphics& g, const Palette& palette, const juce::Font& legendFont) const;
    void drawOverlayPicture (juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_Vu2MeterComponent)
};
