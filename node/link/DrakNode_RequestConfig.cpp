/*
 * Turns a hub request's configuration bytes into parameter changes, one meter type at a time.
 * bytesOf copies the request's config array, and int32At, textAt and the private helpers decode
 * its fields. Each struct's apply compares the decoded fields with its cached copy and calls the
 * setter for each field that differs. Only after all the calls does it store the new values, so
 * every comparison is made against the previous configuration. A new struct starts from its own
 * initial values, so the first apply sets only the fields that differ from those.
 */
#include "DrakNode_RequestConfig.h"

#include "node/params/DrakNodeParamIds.h"
#include "shm_format/ShmSlotOps.h"

#include <cmath>
#include <cstring>

namespace DrakNode_RequestConfig
{
namespace
{
    namespace Id = DrakNodeParamId;

    bool bit (juce::uint8 byte, int n) noexcept { return ((byte >> n) & 1u) != 0; }

    // Three bytes, most significant first, into 0xRRGGBB: ff 80 00 gives 0xff8000.
    juce::int32 rgbAt (const Bytes& bytes, int offset) noexcept
    {
        return (juce::int32) ((juce::uint32) bytes[(size_t) offset] << 16
                              | (juce::uint32) bytes[(size_t) offset + 1] << 8 | bytes[(size_t) offset + 2]);
    }

    /** (v - offset) / 10 in single precision. */
    float tenths (int v, int offset) noexcept { return (float) (v - offset) / 10.0f; }

    // A NaN on either side counts as a change.
    bool differs (float a, float b) noexcept { return a != b || std::isnan (a) || std::isnan (b); }

    /** Sets the parameter when the decoded value differs from the cached one. */
    template <typename T>
    void setIfChanged (const ParamSetter& set,
                       int index,
                       const T& cached,
                       const T& decoded,
                       const juce::var& value)
    {
        // Only the comparison uses cached and decoded; the setter receives the value already
        // converted for the parameter.
        if (cached != decoded)
            set (index, value);
    }
} // namespace

Bytes bytesOf (const Shm_RequestData& request) noexcept
{
    Bytes bytes;
    std::memcpy (bytes.data(), request.config, bytes.size());
    return bytes;
}

// Builds the value from byte offset+3 down to offset, so the bytes 01 00 00 00 give 1 and ff ff ff
// ff give -1.
juce::int32 int32At (const Bytes& bytes, int offset) noexcept
{
    juce::uint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | bytes[(size_t) (offset + i)];
    return (juce::int32) v;
}

juce::String textAt (const Bytes& bytes, int offset)
{
    const auto* text = reinterpret_cast<const char*> (bytes.data() + offset);
    // At most 16 bytes are read from offset; the length helper stops at the first NUL and never
    // splits a UTF-8 character.
    return juce::String::fromUTF8 (text, ShmSlotOps::readableUtf8Length (text, 16));
}

//==============================================================================
void KMeter::apply (const Bytes& bytes, const ParamSetter& set)
{
    constexpr int ids[] = { Id::kmeterMode,        Id::kmeterSdColour, Id::kmeterShowOvers,
                            Id::kmeterShowPeaks,   Id::kmeterShowDbfs, Id::kmeterItur,
                            Id::kmeterPeakHoldTime };
    // Mode and peak hold time go to their parameters as integers; the other five go as booleans
    // from bit 0.
    constexpr bool isInt[] = { true, false, false, false, false, false, true };

    // Comparison is by whole byte, so a flag byte changing from 0x01 to 0x03 still sets its
    // parameter, to true.
    for (size_t i = 0; i < raw.size(); ++i)
        setIfChanged (set,
                      ids[i],
                      raw[i],
                      bytes[i],
                      isInt[i] ? juce::var ((int) bytes[i]) : juce::var (bit (bytes[i], 0)));

    std::memcpy (raw.data(), bytes.data(), raw.size());
}

void Levels::apply (const Bytes& bytes, const ParamSetter& set)
{
    const auto newRms = int32At (bytes, 0);
    setIfChanged (set, Id::levelRms, rmsMode, newRms, juce::var ((int) newRms));
    // Byte 4 is the stereo flag and byte 5 the reset flag; both parameters take bit 0.
    setIfChanged (set, Id::levelStereo, stereo, bytes[4], juce::var (bit (bytes[4], 0)));
    setIfChanged (set, Id::resetLevel, reset, bytes[5], juce::var (bit (bytes[5], 0)));

    rmsMode = newRms;
    stereo = bytes[4];
    reset = bytes[5];
}

void Spectrum::apply (const Bytes& bytes, const ParamSetter& set)
{
    const auto newMode = int32At (bytes, 0);
    setIfChanged (set, Id::rtaMode, mode, newMode, juce::var ((int) newMode));
    setIfChanged (set, Id::rtaSdColour, sdColour, bytes[4], juce::var (bit (bytes[4], 0)));
    setIfChanged (set, Id::rtaShowPeaks, showPeaks, bytes[5], juce::var (bit (bytes[5], 0)));

    // the scale counts as changed only by its last step, which sets the fall rate
    if (scale[8] != bytes[14])
        set (Id::rtaScale, juce::var (juce::MemoryBlock (bytes.data() + 6, 9)));

    mode = newMode;
    sdColour = bytes[4];
    showPeaks = bytes[5];
    // All nine scale bytes, 6 to 14, are cached, though only the last one decides whether a change
    // is sent.
    std::memcpy (scale.data(), bytes.data() + 6, scale.size());
}

void Correlation::apply (const Bytes& bytes, const ParamSetter& set)
{
    // Here any non-zero byte means true, not only bit 0.
    const bool newShowPhase = bytes[0] != 0;
    const bool newSdColour = bytes[1] != 0;
    setIfChanged (set, Id::corrShowPhase, showPhase, newShowPhase, juce::var (newShowPhase));
    setIfChanged (set, Id::corrSdColour, sdColour, newSdColour, juce::var (newSdColour));

    showPhase = newShowPhase;
    sdColour = newSdColour;
}

void Choice::apply (const Bytes& bytes, const ParamSetter& set)
{
    const auto newValue = int32At (bytes, 0);
    // The decoded int is passed on unchecked to whichever parameter paramIndex names.
    setIfChanged (set, paramIndex, value, newValue, juce::var ((int) newValue));
    value = newValue;
}

//==============================================================================
float Loudness::targetOf (const Bytes& bytes) noexcept { return tenths (bytes[40], 330); }

// A 10-bit value, byte 41 plus the low two bits of byte 42: 600 gives (600 - 900) / 10 = -30.0.
float Loudness::shortMinOf (const Bytes& bytes) noexcept
{
    return tenths (bytes[41] + 256 * (bytes[42] & 0x03), 900);
}

float Loudness::shortMaxOf (const Bytes& bytes) noexcept
{
    // The upper six bits of byte 42 plus the low two bits of byte 43, 0 to 255: 240 gives -12.0.
    return tenths ((bytes[42] >> 2) + 64 * (bytes[43] & 0x03), 360);
}

// The upper six bits of byte 43 plus bit 0 of byte 44, 0 to 127: 80 gives 0.0.
float Loudness::truePeakLimitOf (const Bytes& bytes) noexcept
{
    return tenths ((bytes[43] >> 2) + 64 * (bytes[44] & 0x01), 80);
}

void Loudness::apply (const Bytes& bytes, const ParamSetter& set)
{
    // Pads a cached 16-byte message into a full Bytes array, so that textAt decodes the old text
    // exactly as it decodes the new one.
    const auto textOf = [] (const std::array<juce::uint8, 16>& raw)
    {
        Bytes padded {};
        std::memcpy (padded.data(), raw.data(), raw.size());
        return textAt (padded, 0);
    };

    const auto newA = textAt (bytes, 0);
    const auto newB = textAt (bytes, 16);
    setIfChanged (set, Id::lufsMessageA, textOf (messageA), newA, juce::var (newA));
    setIfChanged (set, Id::lufsMessageB, textOf (messageB), newB, juce::var (newB));

    const auto newNumbers = rgbAt (bytes, 32);
    const auto newWarning = rgbAt (bytes, 35);
    setIfChanged (set, Id::lufsNumbersColour, numbersColour, newNumbers, juce::var ((int) newNumbers));
    setIfChanged (set, Id::lufsWarningColour, warningColour, newWarning, juce::var ((int) newWarning));

    // Bits 0 to 7 of byte 38, in this order, each drive one boolean parameter.
    constexpr int flagIds[] = { Id::lufsIntegralWarning,   Id::lufsUnit,
                                Id::lufsEbuScale,          Id::lufsShowRelative,
                                Id::lufsTruePeakWarning,   Id::lufsShowLra,
                                Id::lufsEnableWarnMessage, Id::lufsHoldAllWarnings };
    const auto newFlags = bytes[38];
    for (int n = 0; n < 8; ++n)
    {
        const bool wasSet = bit (flags, n);
        const bool isSet = bit (newFlags, n);
        setIfChanged (set, flagIds[n], wasSet, isSet, juce::var (isSet));
    }

    // Byte 39 packs integration time in bits 0 to 1, property in bits 2 to 4, play in bits 5 to 6
    // and auto-play in bit 7: 0xA5 gives 1, 1, 1 and true.
    const auto modes = bytes[39];
    const int newIntegration = modes & 0x03;
    const int newProperty = (modes >> 2) & 0x07;
    const int newPlay = (modes >> 5) & 0x03;
    const bool newAutoPlay = bit (modes, 7);
    setIfChanged (set, Id::lufsIntegrationTime, integrationTime, newIntegration, juce::var (newIntegration));
    setIfChanged (set, Id::lufsPropertyButton, propertyButton, newProperty, juce::var (newProperty));
    setIfChanged (set, Id::lufsPlay, play, newPlay, juce::var (newPlay));
    setIfChanged (set, Id::lufsAutoPlay, autoPlay, newAutoPlay, juce::var (newAutoPlay));

    // Byte 40 alone gives the target: 100 becomes (100 - 330) / 10 = -23.0; bytes 41 to 44 hold
    // the other three levels, packed across byte boundaries.
    const float levels[] = { targetOf (bytes),
                             shortMinOf (bytes),
                             shortMaxOf (bytes),
                             truePeakLimitOf (bytes) };
    float* cached[] = { &target, &shortMin, &shortMax, &truePeakLimit };
    constexpr int levelIds[] = { Id::lufsTarget, Id::lufsShortMin, Id::lufsShortMax, Id::lufsDbtpLimit };
    // Float levels are compared with differs rather than setIfChanged, and are sent as doubles.
    for (int i = 0; i < 4; ++i)
        if (differs (*cached[i], levels[i]))
            set (levelIds[i], juce::var ((double) levels[i]));

    // Bytes 45 to 47 are the three reset triggers; any non-zero byte means true.
    const bool newResets[] = { bytes[45] != 0, bytes[46] != 0, bytes[47] != 0 };
    bool* cachedResets[] = { &reset, &resetTruePeak, &resetMomentary };
    constexpr int resetIds[] = { Id::resetLufs, Id::resetLufsTruePeak, Id::resetLufsMomentary };
    for (int i = 0; i < 3; ++i)
        setIfChanged (set, resetIds[i], *cachedResets[i], newResets[i], juce::var (newResets[i]));

    // The cache is updated only here, after every setter call, so a partial update never affects
    // the comparisons above.
    std::memcpy (messageA.data(), bytes.data(), 16);
    std::memcpy (messageB.data(), bytes.data() + 16, 16);
    numbersColour = newNumbers;
    warningColour = newWarning;
    flags = newFlags;
    integrationTime = newIntegration;
    propertyButton = newProperty;
    play = newPlay;
    autoPlay = newAutoPlay;
    for (int i = 0; i < 4; ++i)
        *cached[i] = levels[i];
    for (int i = 0; i < 3; ++i)
        *cachedResets[i] = newResets[i];
}
} // namespace DrakNode_RequestConfig
