#pragma once

#include "shm_format/ShmLayout.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

/** The meter settings a hub sends with each request (48 configuration bytes), turned into the
    node's parameters. Each meter type keeps the configuration it applied last and sets only the
    parameters whose field changed since, in the order of its fields; the cache then takes the
    new bytes.

    Every byte is outside input. Values are passed on as received (an out-of-range mode reaches its
    parameter; the engine clamps it); texts end at their first NUL or after 16 bytes and are cut
    back to whole UTF-8 characters.

    Thread contract: message thread (the link controller's tick); the setter is called there.
*/
namespace DrakNode_RequestConfig
{
using Bytes = std::array<juce::uint8, sizeof (Shm_RequestData::config)>;
using ParamSetter = std::function<void (int index, const juce::var& value)>;

Bytes bytesOf (const Shm_RequestData& request) noexcept;

/** Little-endian signed 32-bit value at `offset`. */
juce::int32 int32At (const Bytes& bytes, int offset) noexcept;

/** The text of bytes offset..offset+15: up to the first NUL, whole UTF-8 characters only. */
juce::String textAt (const Bytes& bytes, int offset);

struct KMeter
{
    // mode, standard-deviation colour, overs, peaks, dBFS, ITU-R, peak hold time
    std::array<juce::uint8, 7> raw { 0, 1, 1, 1, 1, 0, 0 };

    void apply (const Bytes& bytes, const ParamSetter& set);
};

struct Levels
{
    juce::int32 rmsMode = 0;
    juce::uint8 stereo = 1;
    juce::uint8 reset = 0;

    void apply (const Bytes& bytes, const ParamSetter& set);
};

struct Spectrum
{
    juce::int32 mode = 0;
    juce::uint8 sdColour = 1;
    juce::uint8 showPeaks = 1;
    std::array<juce::uint8, 9> scale { 0x00, 0xf4, 0xe8, 0xdc, 0xd0, 0xc4, 0xb8, 0xac, 0xa0 };

    void apply (const Bytes& bytes, const ParamSetter& set);
};

struct Correlation
{
    bool showPhase = true;
    bool sdColour = true;

    void apply (const Bytes& bytes, const ParamSetter& set);
};

/** The VU style and the LED-bar type: one int that also follows its parameter. */
struct Choice
{
    int paramIndex;
    juce::int32 value = 0;

    void apply (const Bytes& bytes, const ParamSetter& set);
};

struct Loudness
{
    std::array<juce::uint8, 16> messageA {}, messageB {};
    juce::int32 numbersColour = 0xffffff;
    juce::int32 warningColour = 0xff0000;
    juce::uint8 flags = 0; // byte 38, one parameter per bit
    int integrationTime = 0, propertyButton = 0, play = 0;
    bool autoPlay = false;
    float target = -23.0f, shortMin = -30.0f, shortMax = -12.0f, truePeakLimit = 0.0f;
    bool reset = false, resetTruePeak = false, resetMomentary = false;

    void apply (const Bytes& bytes, const ParamSetter& set);

    /** The four levels as packed in steps of 0.1 dB. */
    static float targetOf (const Bytes& bytes) noexcept;
    static float shortMinOf (const Bytes& bytes) noexcept;
    static float shortMaxOf (const Bytes& bytes) noexcept;
    static float truePeakLimitOf (const Bytes& bytes) noexcept;
};
} // namespace DrakNode_RequestConfig
