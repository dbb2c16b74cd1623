#pragma once

#include "MeterTypeBits.h"

namespace juce::qv
{
/** What one screen shows. The numbers are the values of the hub's screen-type parameters and the
    hardware unit's screen modes, so they never change; a new type takes the next number and its
    entry in describe below. A value read from outside (state, preset, the unit) may be any int:
    check it with isScreenType before trusting it. */
enum class ScreenType : int
{
    intro = 0,
    clock = 1,
    metronome = 2,
    kMeter = 3,
    levels = 4,
    loudnessVariant0 = 5, // loudness screen variant v is loudnessVariant0 + v
    loudnessVariant1 = 6,
    loudnessVariant2 = 7,
    loudnessVariant3 = 8,
    spectrum = 9,
    correlation30 = 10,
    correlation10 = 11,
    correlation3 = 12,
    singleVu = 13,
    quadVu = 14,
    ledBar = 15,
    message = 16,
    service = 17
};

constexpr int toInt (ScreenType type) noexcept { return static_cast<int> (type); }

/** Defined for every int (the enum has a fixed underlying type); an unknown number stays unknown
    to every helper below. */
constexpr ScreenType toScreenType (int value) noexcept { return static_cast<ScreenType> (value); }

/** What both plug-ins know of one screen type. The editor keeps its own part (how a screen is
    built, its tile and its place on the palette) in a table keyed by these types. */
struct ScreenTypeInfo
{
    /** The short name the meters dock writes under the type's preview; empty for the intro, which
        is never on the dock; null for a number that is no screen type. */
    const char* name = nullptr;

    /** The meter kind its meter slots request from a node; noMeterSlot for a screen without. */
    std::uint16_t meterKind = MeterType::noMeterSlot;

    /** The first type of its family. The loudness, correlation and VU variants each form one, of
        which a screen shows one at a time; any other type is its own family. */
    ScreenType family = ScreenType::intro;
};

/** The table of screen types: one case per type and no default, so the compiler names a type left
    out. Unknown numbers get an entry without a name, their own family and no meter slot. */
constexpr ScreenTypeInfo describe (ScreenType type) noexcept
{
    switch (type)
    {
        case ScreenType::intro:
            return { "", MeterType::noMeterSlot, type };
        case ScreenType::clock:
            return { "CLOCK", MeterType::noMeterSlot, type };
        case ScreenType::metronome:
            return { "METRO", MeterType::noMeterSlot, type };
        case ScreenType::kMeter:
            return { "K-MTR", MeterType::kMeter, type };
        case ScreenType::levels:
            return { "LEVELS", MeterType::levels, type };
        case ScreenType::loudnessVariant0:
        case ScreenType::loudnessVariant1:
        case ScreenType::loudnessVariant2:
        case ScreenType::loudnessVariant3:
            return { "LUFS", MeterType::loudness, ScreenType::loudnessVariant0 };
        case ScreenType::spectrum:
            return { "RTA", MeterType::spectrum, type };
        case ScreenType::correlation30:
            return { "CORR.", MeterType::correlation30, ScreenType::correlation30 };
        case ScreenType::correlation10:
            return { "CORR.", MeterType::correlation10, ScreenType::correlation30 };
        case ScreenType::correlation3:
            return { "CORR.", MeterType::correlation3, ScreenType::correlation30 };
        case ScreenType::singleVu:
        case ScreenType::quadVu:
            return { "VU", MeterType::vu, ScreenType::singleVu };
        case ScreenType::ledBar:
            return { "DORR.", MeterType::ledBar, type };
        case ScreenType::message:
            return { "MSG", MeterType::noMeterSlot, type };
        case ScreenType::service:
            return { "SERVICE", MeterType::noMeterSlot, type };
    }

    return { nullptr, MeterType::noMeterSlot, type };
}

namespace detail
{
    constexpr int countScreenTypes() noexcept
    {
        auto count = 0;
        while (describe (toScreenType (count)).name != nullptr)
            ++count;
        return count;
    }
} // namespace detail

/** How many screen types there are: the numbers from 0 up that the table describes. */
constexpr int numScreenTypes = detail::countScreenTypes();

constexpr bool isScreenType (int value) noexcept { return value >= 0 && value < numScreenTypes; }

constexpr bool isLoudnessScreen (ScreenType type) noexcept
{
    return describe (type).family == ScreenType::loudnessVariant0;
}

constexpr bool isCorrelationScreen (ScreenType type) noexcept
{
    return describe (type).family == ScreenType::correlation30;
}

/** The single and the quad VU screen. */
constexpr bool isVuScreen (ScreenType type) noexcept
{
    return describe (type).family == ScreenType::singleVu;
}

/** The meter kind a screen shows: the bit its meter slots request from a node. Screens without a
    meter slot, and unknown numbers, give MeterType::noMeterSlot. */
constexpr std::uint16_t meterTypeOf (ScreenType type) noexcept { return describe (type).meterKind; }
} // namespace juce::qv
