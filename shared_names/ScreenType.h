#pragma once

#include "MeterTypeBits.h"

namespace juce::qv
{
/** What one screen shows. The numbers are the values of the hub's screen-type parameters and the
    hardware unit's screen modes, so they never change. A value read from outside (state, preset,
    the unit) may be any int: check it with isScreenType before trusting it. */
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

constexpr bool isScreenType (int value) noexcept
{
    return value >= toInt (ScreenType::intro) && value <= toInt (ScreenType::service);
}

constexpr bool isLoudnessScreen (ScreenType type) noexcept
{
    return toInt (type) >= toInt (ScreenType::loudnessVariant0)
           && toInt (type) <= toInt (ScreenType::loudnessVariant3);
}

constexpr bool isCorrelationScreen (ScreenType type) noexcept
{
    return toInt (type) >= toInt (ScreenType::correlation30)
           && toInt (type) <= toInt (ScreenType::correlation3);
}

/** The meter kind a screen shows: the bit its meter slots request from a node. Screens without a
    meter slot, and unknown numbers, give MeterType::noMeterSlot. */
constexpr std::uint16_t meterTypeOf (ScreenType type) noexcept
{
    switch (type)
    {
        case ScreenType::kMeter:
            return MeterType::kMeter;
        case ScreenType::levels:
            return MeterType::levels;
        case ScreenType::loudnessVariant0:
        case ScreenType::loudnessVariant1:
        case ScreenType::loudnessVariant2:
        case ScreenType::loudnessVariant3:
            return MeterType::loudness;
        case ScreenType::spectrum:
            return MeterType::spectrum;
        case ScreenType::correlation30:
            return MeterType::correlation30;
        case ScreenType::correlation10:
            return MeterType::correlation10;
        case ScreenType::correlation3:
            return MeterType::correlation3;
        case ScreenType::singleVu:
        case ScreenType::quadVu:
            return MeterType::vu;
        case ScreenType::ledBar:
            return MeterType::ledBar;
        case ScreenType::intro:
        case ScreenType::clock:
        case ScreenType::metronome:
        case ScreenType::message:
        case ScreenType::service:
            break;
    }

    return MeterType::noMeterSlot;
}
} // namespace juce::qv
