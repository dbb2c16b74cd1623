/*
 * Turns parameter values into one screen's meter settings and packs them into the 48-byte blocks
 * that requests carry, with one layout per meter-type bit. The setters clamp each value to its
 * field as they store it, so pack only copies and shifts stored fields and needs no checks of its
 * own. Integers go out least significant byte first, and colours go out as three bytes taken from
 * bits 16-23, 8-15 and 0-7.
 */
#include "Drak_NodeMeterConfig.h"

#include "shared_names/MeterTypeBits.h"
#include "shm_format/Utf8Prefix.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
namespace MeterType = juce::qv::MeterType;

// Little-endian: 0x01020304 at offset 0 fills bytes 04 03 02 01. The cast to unsigned comes first
// so the shifts stay defined for negative values, and -1 writes four 0xff bytes.
void putInt32 (Drak_NodeMeterConfig::Bytes& bytes, size_t offset, std::int32_t value) noexcept
{
    const auto v = (std::uint32_t) value;
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = (std::uint8_t) (v >> (8 * i));
}

// The top byte is dropped, so the default warning colour 0x00ff0000 writes ff 00 00.
void putRgb (Drak_NodeMeterConfig::Bytes& bytes, size_t offset, std::uint32_t argb) noexcept
{
    bytes[offset] = (std::uint8_t) (argb >> 16);
    bytes[offset + 1] = (std::uint8_t) (argb >> 8);
    bytes[offset + 2] = (std::uint8_t) argb;
}

// Gives the bit's mask or zero, so flags can be ORed straight into one byte.
std::uint8_t bitIf (bool flag, int bit) noexcept { return flag ? (std::uint8_t) (1u << bit) : 0; }

std::uint8_t toByte (const juce::var& value)
{
    // Out-of-range values stop at the edges: 300 becomes 255 and -5 becomes 0.
    return (std::uint8_t) Drak_NodeMeterConfig::toClampedInt (value, 0, 255);
}

/** A colour is a bit pattern, stored as a signed or an unsigned 32-bit number: its low 32 bits as
    they are; a number outside both ranges or not finite is limited first, never converted
    undefined. */
std::uint32_t toColourBits (const juce::var& value)
{
    // Both -16777216 and 4278190080 come out as 0xff000000, and 5e9 stops at 0xffffffff.
    return (std::uint32_t) Drak_NodeMeterConfig::toClampedInt (value,
                                                               std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::uint32_t>::max());
}
} // namespace

//==============================================================================
std::int64_t Drak_NodeMeterConfig::toClampedInt (const juce::var& value, std::int64_t low, std::int64_t high)
{
    // Doubles are handled apart because converting an out-of-range double to an integer is
    // undefined. A NaN or infinity gives 0, or the bound nearest to 0 when 0 lies outside [low,
    // high].
    if (value.isDouble())
    {
        const auto d = (double) value;
        if (! std::isfinite (d))
            return juce::jlimit (low, high, (std::int64_t) 0);

        // the range test comes before the conversion, which would be undefined outside it
        if (d <= (double) low)
            return low;
        if (d >= (double) high)
            return high;
        // Inside the range the value truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
        return (std::int64_t) d;
    }

    // Every other kind goes through JUCE's 64-bit conversion first and is clamped after, so a
    // large int64 cannot wrap into the range.
    return juce::jlimit (low, high, (std::int64_t) (juce::int64) value);
}

std::int32_t Drak_NodeMeterConfig::toInt32 (const juce::var& value)
{
    // 3e9 gives 2147483647 rather than wrapping to a negative number.
    return (std::int32_t) toClampedInt (value,
                                        std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max());
}

std::uint32_t Drak_NodeMeterConfig::tenthsAbove (float value, float offset, std::uint32_t max) noexcept
{
    if (! std::isfinite (value))
        return 0;

    const auto tenths = std::round ((value + offset) * 10.0f);
    // Zero and anything below it give 0, the bottom of the field.
    if (! (tenths > 0.0f))
        return 0;

    // The cap is compared in float before the cast, so a result too big for the field gives max. A
    // target of 0 is 330 tenths above -33 and is sent as 255.
    return tenths >= (float) max ? max : (std::uint32_t) tenths;
}

void Drak_NodeMeterConfig::storeMessage (char (&field)[messageBytes], const juce::var& value)
{
    // The whole field is zeroed first, so a shorter text is followed by NUL padding rather than by
    // bytes of the previous message.
    std::memset (field, 0, sizeof (field));
    // The text is held in a local so the UTF-8 buffer that toRawUTF8 points into lives until the
    // copy is done.
    const auto text = value.toString();
    const auto* utf8 = text.toRawUTF8();
    // The length is asked for within messageBytes - 1, which leaves the last byte as the NUL
    // written by the memset.
    std::memcpy (field, utf8, utf8PrefixLength (utf8, messageBytes - 1));
}

//==============================================================================
void Drak_NodeMeterConfig::set (Field field, const juce::var& value)
{
    auto& l = loudness;

    // Boolean fields take the value's truth and byte fields go through toByte. The loudness limits
    // are stored as given and are bounded only when pack turns them into tenths.
    switch (field)
    {
        case Field::kMeterMode:
            kMeter.mode = toByte (value);
            break;
        case Field::kMeterScaleColour:
            kMeter.scaleColour = (bool) value;
            break;
        case Field::kMeterShowOvers:
            kMeter.showOvers = (bool) value;
            break;
        case Field::kMeterShowPeaks:
            kMeter.showPeaks = (bool) value;
            break;
        case Field::kMeterShowDbfs:
            kMeter.showDbfs = (bool) value;
            break;
        case Field::kMeterItur:
            kMeter.itur = (bool) value;
            break;
        case Field::kMeterPeakHoldTime:
            kMeter.peakHoldTime = toByte (value);
            break;

        case Field::lufsMessageA:
            storeMessage (l.messageA, value);
            break;
        case Field::lufsMessageB:
            storeMessage (l.messageB, value);
            break;
        case Field::lufsNumbersColour:
            l.numbersColour = toColourBits (value);
            break;
        case Field::lufsWarningColour:
            l.warningColour = toColourBits (value);
            break;
        case Field::lufsIntegralWarning:
            l.integralWarning = (bool) value;
            break;
        case Field::lufsUnit:
            l.unit = (bool) value;
            break;
        case Field::lufsEbuScale:
            l.ebuScale = (bool) value;
            break;
        case Field::lufsShowRelative:
            l.showRelative = (bool) value;
            break;
        case Field::lufsTruePeakWarning:
            l.truePeakWarning = (bool) value;
            break;
        case Field::lufsShowLra:
            l.showLra = (bool) value;
            break;
        case Field::lufsEnableWarnMessage:
            l.enableWarnMessage = (bool) value;
            break;
        case Field::lufsHoldAllWarnings:
            l.holdAllWarnings = (bool) value;
            break;
        // byte 39 packs these four: each keeps within its bits
        case Field::lufsIntegrationTime:
            l.integrationTime = (std::uint8_t) toClampedInt (value, 0, 3);
            break;
        case Field::lufsPropertyButton:
            // Without the clamp, a value of 9 shifted left by 2 would be 36, which sets bit 5, and
            // bit 5 belongs to play.
            l.propertyButton = (std::uint8_t) toClampedInt (value, 0, 7);
            break;
        case Field::lufsPlay:
            l.play = (std::uint8_t) toClampedInt (value, 0, 3);
            break;
        case Field::lufsAutoPlay:
            l.autoPlay = (bool) value;
            break;
        case Field::lufsTarget:
            l.target = (float) (double) value;
            break;
        case Field::lufsShortMin:
            l.shortMin = (float) (double) value;
            break;
        case Field::lufsShortMax:
            l.shortMax = (float) (double) value;
            break;
        case Field::lufsTruePeakLimit:
            l.truePeakLimit = (float) (double) value;
            break;
        case Field::lufsReset:
            l.reset = (bool) value;
            break;
        case Field::lufsResetTruePeak:
            l.resetTruePeak = (bool) value;
            break;
        case Field::lufsResetMomentary:
            l.resetMomentary = (bool) value;
            break;

        case Field::spectrumScaleColour:
            spectrum.scaleColour = (bool) value;
            break;
        case Field::spectrumShowPeaks:
            spectrum.showPeaks = (bool) value;
            break;
        case Field::spectrumMode:
            // Any true value, whatever number it carries, stores mode 1.
            spectrum.mode = (bool) value ? 1 : 0;
            break;

        case Field::correlationShowPhase:
            correlation.showPhase = (bool) value;
            break;
        case Field::correlationScaleColour:
            correlation.scaleColour = (bool) value;
            break;
    }
}

void Drak_NodeMeterConfig::setLevelRmsMode (int slot, const juce::var& value)
{
    // A slot outside 0 to 7 is ignored, here and in setLevelReset.
    if (juce::isPositiveAndBelow (slot, numLevelSlots))
        levels[(size_t) slot].rmsMode = toInt32 (value);
}

void Drak_NodeMeterConfig::setLevelReset (int slot, const juce::var& value)
{
    if (juce::isPositiveAndBelow (slot, numLevelSlots))
        levels[(size_t) slot].reset = (bool) value;
}

void Drak_NodeMeterConfig::setSpectrumScale (const std::uint8_t* nineBytes) noexcept
{
    std::memcpy (spectrum.scale, nineBytes, sizeof (spectrum.scale));
}

//==============================================================================
Drak_NodeMeterConfig::Bytes Drak_NodeMeterConfig::pack (std::uint16_t meterTypeBit,
                                                        int levelSlot) const noexcept
{
    // The block starts zeroed, so every byte a layout leaves unwritten goes out as 0, and so does
    // the whole block for an unknown bit.
    Bytes b {};

    switch (meterTypeBit)
    {
        case MeterType::kMeter:
            // These fill bytes 0 to 6 in this order; assigning the braced list zeroes bytes 7 to
            // 47.
            b = { kMeter.mode,     kMeter.scaleColour, kMeter.showOvers,   kMeter.showPeaks,
                  kMeter.showDbfs, kMeter.itur,        kMeter.peakHoldTime };
            break;

        case MeterType::levels:
            if (juce::isPositiveAndBelow (levelSlot, numLevelSlots))
            {
                const auto& level = levels[(size_t) levelSlot];
                // rmsMode fills bytes 0-3, stereo goes in byte 4 and reset in byte 5.
                putInt32 (b, 0, level.rmsMode);
                b[4] = level.stereo;
                b[5] = level.reset;
            }
            break;

        case MeterType::loudness:
        {
            const auto& l = loudness;
            // Loudness layout: the two texts at 0-15 and 16-31, the colours at 32-34 and 35-37,
            // flags in 38, packed settings in 39, the target in 40, the limits in 41-44 and the
            // three reset bytes in 45-47, exactly 48 bytes.
            std::memcpy (b.data(), l.messageA, messageBytes);
            std::memcpy (b.data() + messageBytes, l.messageB, messageBytes);
            putRgb (b, 32, l.numbersColour);
            putRgb (b, 35, l.warningColour);
            b[38] = (std::uint8_t) (bitIf (l.integralWarning, 0) | bitIf (l.unit, 1) | bitIf (l.ebuScale, 2)
                                    | bitIf (l.showRelative, 3) | bitIf (l.truePeakWarning, 4)
                                    | bitIf (l.showLra, 5) | bitIf (l.enableWarnMessage, 6)
                                    | bitIf (l.holdAllWarnings, 7));
            // integrationTime takes bits 0-1, propertyButton bits 2-4, play bits 5-6 and autoPlay
            // bit 7.
            b[39] = (std::uint8_t) (l.integrationTime | (l.propertyButton << 2) | (l.play << 5)
                                    | bitIf (l.autoPlay != 0, 7));
            // The target travels as tenths above -33, so the default of -23 is sent as 100.
            b[40] = (std::uint8_t) tenthsAbove (l.target, 33.0f, 0xff);

            // shortMin fills bits 0-9 as tenths above -90, shortMax fills bits 10-17 as tenths
            // above -36, and truePeakLimit fills bits 18-24 as tenths above -8; each cap keeps its
            // value inside its bits. With the defaults, 600 | 240 << 10 | 80 << 18 = 0x0143C258,
            // written as 58 C2 43 01.
            const auto limits = tenthsAbove (l.shortMin, 90.0f, 0x3ff)
                                | (tenthsAbove (l.shortMax, 36.0f, 0xff) << 10)
                                | (tenthsAbove (l.truePeakLimit, 8.0f, 0x7f) << 18);
            putInt32 (b, 41, (std::int32_t) limits);

            b[45] = l.reset;
            b[46] = l.resetTruePeak;
            b[47] = l.resetMomentary;
            break;
        }

        case MeterType::spectrum:
            // The mode goes in bytes 0-3, the two flags in bytes 4 and 5, and the nine scale bytes
            // in bytes 6 to 14.
            putInt32 (b, 0, spectrum.mode);
            b[4] = spectrum.scaleColour;
            b[5] = spectrum.showPeaks;
            std::memcpy (b.data() + 6, spectrum.scale, sizeof (spectrum.scale));
            break;

        // The three correlation resolutions share one pair of settings and so one layout.
        case MeterType::correlation30:
        case MeterType::correlation10:
        case MeterType::correlation3:
            b[0] = correlation.showPhase;
            b[1] = correlation.scaleColour;
            break;

        case MeterType::vu:
            putInt32 (b, 0, vuStyle);
            break;

        case MeterType::ledBar:
            putInt32 (b, 0, ledBarType);
            break;

        default:
            break;
    }

    return b;
}
