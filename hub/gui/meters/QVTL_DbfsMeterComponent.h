#pragma once

#include "QVTL_AnalogMeterInterface.h"

/** The dBFS needle face (style 3 and any unknown style): a white scale from -40 to +6 dBFS in
    DIN Alternate Bold, with a hold-peak and an RMS needle beside the main needle, and the peak
    and RMS maxima as texts. The main needle takes the face's law; the hold and RMS needles use
    the same law and smoothing. See QVTL_AnalogMeterInterface for the feeding contract.

    Message thread only.
*/
class QVTL_DbfsMeterComponent final : public QVTL_AnalogMeterInterface
{
public:
    static constexpr juce::int64 activePictureCode = 0x3456789012345678;
    static constexpr juce::int64 inactivePictureCode = 0x3456780012345678;

    /** Values beyond these magnitudes read "inf". */
    static constexpr float peakTextLimitDb = 170.0f;
    static constexpr float rmsTextLimitDb = 39.9f;

    QVTL_DbfsMeterComponent();

    void setShowRmsNeedle (bool show) override { showRmsNeedle = show; }
    void setShowHoldNeedle (bool show) override { showHoldNeedle = show; }
    void setShowTextValues (bool show) override { showTextValues = show; }

    /** Both texts return to the floor (-inf); the needles go on moving. */
    void resetPeak() override;

    void setHoldLevel (float levelDb) override;
    void setPeakText (float valueDb) override;
    void setRmsLevel (float levelDb) override;
    void setRmsText (float valueDb) override;

    float getAspectRatio() const override { return 0.6f; }
    void renderFace() override;

    /** A value as the face prints it: "+" above 0, else "-" (so 0 reads "-0.0"), then the
        magnitude with one decimal, or "inf" when it exceeds limitDb. */
    static juce::String formatValue (float valueDb, float limitDb);

    float getHoldAngle() const noexcept { return holdAngle; }
    float getRmsAngle() const noexcept { return rmsAngle; }
    juce::String getPeakText() const { return formatValue (peakText, peakTextLimitDb); }
    juce::String getRmsText() const { return formatValue (rmsText, rmsTextLimitDb); }
    /** Value and caption boxes in design units. */
    juce::Rectangle<int> getRmsValueArea() const noexcept { return rmsValueArea; }
    juce::Rectangle<int> getPeakValueArea() const noexcept { return peakValueArea; }
    juce::Rectangle<int> getRmsCaptionArea() const noexcept { return rmsCaptionArea; }
    juce::Rectangle<int> getPeakCaptionArea() const noexcept { return peakCaptionArea; }
    const juce::Path& getBezelPath() const noexcept { return bezelPath; }

private:
    void layOutFace() override;
    void paintMovingParts (juce::Graphics& g) override;
    void paintFront (juce::Graphics& g) override;
    juce::RectangleList<int> getMovingRegion() const override;
    void renderPictures() override;
    void drawActivePicture (juce::Graphics& g) const;

    const juce::Rectangle<int> rmsLabelArea { 40, 163, 60, 22 };
    const juce::Rectangle<int> peakLabelArea { 286, 163, 60, 22 };
    juce::Rectangle<int> rmsValueArea, peakValueArea;
    juce::Rectangle<int> rmsCaptionArea, peakCaptionArea; // the label areas, lifted onto the values
    juce::Font captionFont;
    float valueFontHeight = 20.0f;
    bool showRmsNeedle = true, showHoldNeedle = true, showTextValues = true;
    float rmsLevel = floorLevelDb, holdLevel = floorLevelDb;
    float rmsText = floorLevelDb, peakText = floorLevelDb;
    float holdAngle, rmsAngle;
    juce::Path bezelPath, rmsNeedlePath, holdNeedlePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_DbfsMeterComponent)
};
