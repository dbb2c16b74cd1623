#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** One screen's copy of every hub setting that a request to a node carries, and the 48
    configuration bytes it makes of them for a meter type (the node reads them by the meter-type
    bit in the low half of the request word).

    Values arrive as parameter values of any kind and convert as JUCE converts them (a text that is
    no number gives 0). Each is then clamped to the width of the field it fills, so a setting out of
    range never wraps into another value or spills into a neighbouring bit field.

    Thread contract: message thread only (the registry's parameter callback writes, its request
    builder reads). Only a message text allocates, as it is converted.
*/
class Drak_NodeMeterConfig
{
public:
    static constexpr int configBytes = 48;
    static constexpr int numLevelSlots = 8;
    static constexpr int messageBytes = 16; // at most 15 bytes of text, then NUL
    static constexpr int spectrumScaleBytes = 9; // eight scale marks, then the bottom

    using Bytes = std::array<std::uint8_t, configBytes>;

    /** The settings set through `set`; the level, spectrum scale, VU and LED-bar settings have
        calls of their own. */
    enum class Field
    {
        kMeterMode,
        kMeterScaleColour,
        kMeterShowOvers,
        kMeterShowPeaks,
        kMeterShowDbfs,
        kMeterItur,
        kMeterPeakHoldTime,

        lufsMessageA,
        lufsMessageB,
        lufsNumbersColour,
        lufsWarningColour,
        lufsIntegralWarning,
        lufsUnit,
        lufsEbuScale,
        lufsShowRelative,
        lufsTruePeakWarning,
        lufsShowLra,
        lufsEnableWarnMessage,
        lufsHoldAllWarnings,
        lufsIntegrationTime,
        lufsPropertyButton,
        lufsPlay,
        lufsAutoPlay,
        lufsTarget,
        lufsShortMin,
        lufsShortMax,
        lufsTruePeakLimit,
        lufsReset,
        lufsResetTruePeak,
        lufsResetMomentary,

        spectrumScaleColour,
        spectrumShowPeaks,
        spectrumMode,

        correlationShowPhase,
        correlationScaleColour
    };

    void set (Field field, const juce::var& value);

    void setLevelRmsMode (int slot, const juce::var& value);
    void setLevelReset (int slot, const juce::var& value);

    /** The scale marks and bottom from a block of exactly nine bytes. */
    void setSpectrumScale (const std::uint8_t* nineBytes) noexcept;

    void setVuStyle (const juce::var& value) { vuStyle = toInt32 (value); }
    void setLedBarType (const juce::var& value) { ledBarType = toInt32 (value); }

    /** The configuration of a request for the meter-type bit; `levelSlot` (0-7) picks the level
        meter, and a level request without one is all zero, as is any other bit. */
    Bytes pack (std::uint16_t meterTypeBit, int levelSlot) const noexcept;

    //==============================================================================
    /** JUCE's integer conversion, kept within [low, high]: a double out of range or not finite,
        and a 64-bit value, are clamped rather than truncated. */
    static std::int64_t toClampedInt (const juce::var& value, std::int64_t low, std::int64_t high);
    static std::int32_t toInt32 (const juce::var& value);

    /** round((value + offset) × 10) in single precision, halves away from zero, within [0, max];
        a value that is not finite gives 0. The loudness limits travel in this form. */
    static std::uint32_t tenthsAbove (float value, float offset, std::uint32_t max) noexcept;

private:
    struct KMeter
    {
        std::uint8_t mode = 0, scaleColour = 1, showOvers = 1, showPeaks = 1, showDbfs = 1, itur = 0,
                     peakHoldTime = 0;
    };

    struct Loudness
    {
        char messageA[messageBytes] {};
        char messageB[messageBytes] {};
        std::uint32_t numbersColour = 0x00ffffff;
        std::uint32_t warningColour = 0x00ff0000;
        bool integralWarning = false, unit = false, ebuScale = false, showRelative = false,
             truePeakWarning = false, showLra = false, enableWarnMessage = false, holdAllWarnings = false;
        std::uint8_t integrationTime = 0, propertyButton = 0, play = 0, autoPlay = 0;
        float target = -23.0f, shortMin = -30.0f, shortMax = -12.0f, truePeakLimit = 0.0f;
        bool reset = false, resetTruePeak = false, resetMomentary = false;
    };

    struct Spectrum
    {
        std::int32_t mode = 0;
        std::uint8_t scaleColour = 1, showPeaks = 1;
        std::uint8_t scale[spectrumScaleBytes] { 0, 0xf4, 0xe8, 0xdc, 0xd0, 0xc4, 0xb8, 0xac, 0xa0 };
    };

    struct Correlation
    {
        std::uint8_t showPhase = 1, scaleColour = 1;
    };

    struct LevelSlot
    {
        std::int32_t rmsMode = 0;
        std::uint8_t stereo = 1; // the level stereo settings never reach the registry: always stereo
        std::uint8_t reset = 0;
    };

    static void storeMessage (char (&field)[messageBytes], const juce::var& value);

    KMeter kMeter;
    Loudness loudness;
    Spectrum spectrum;
    Correlation correlation;
    std::array<LevelSlot, numLevelSlots> levels;
    std::int32_t vuStyle = 0;
    std::int32_t ledBarType = 0;
};
