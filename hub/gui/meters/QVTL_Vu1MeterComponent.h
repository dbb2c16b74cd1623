#pragma once

#include "QVTL_AnalogMeterInterface.h"

/** The classic VU face (style 1): a white scale from -20 to +3 VU with a red zone, numerals in
    Futura, the needle coming out from under the bezel's pivot hood. See
    QVTL_AnalogMeterInterface for the feeding contract.

    Message thread only.
*/
class QVTL_Vu1MeterComponent final : public QVTL_AnalogMeterInterface
{
public:
    static constexpr juce::int64 activePictureCode = 0x0123456789012345;
    static constexpr juce::int64 inactivePictureCode = 0x0123450089012345;

    QVTL_Vu1MeterComponent();

    float getAspectRatio() const override { return 0.6f; }
    void renderFace() override;

    const juce::Path& getBezelPath() const noexcept { return bezelPath; }

private:
    void layOutFace() override;
    void paintMovingParts (juce::Graphics& g) override;
    void paintFront (juce::Graphics& g) override;
    void renderPictures() override;
    void drawActivePicture (juce::Graphics& g) const;

    juce::Path bezelPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_Vu1MeterComponent)
};
