#pragma once

#include <array>
#include <cstdint>

/** One bit per meter kind, the same numbering everywhere: it selects the hub's own pipelines and
    the node's, tags the result blocks of the shared-memory segment (block index = bit number),
    fills the request words the hub writes for a node and labels the editor's meter-type tiles.
    Bit 0x0008 is not used. */
namespace juce::qv::MeterType
{
/** The tiles and drop targets that stand for a screen without a meter slot (intro, clock,
    metronome, message, service): a dropped tile of this bit shows its own screen type. */
constexpr std::uint16_t noMeterSlot = 0x0001;

constexpr std::uint16_t kMeter = 0x0002;
constexpr std::uint16_t levels = 0x0004;
constexpr std::uint16_t loudness = 0x0010;
constexpr std::uint16_t spectrum = 0x0020;
constexpr std::uint16_t correlation30 = 0x0040;
constexpr std::uint16_t correlation10 = 0x0080;
constexpr std::uint16_t correlation3 = 0x0100;
constexpr std::uint16_t vu = 0x0200;
constexpr std::uint16_t ledBar = 0x0400;

/** The nine meter kinds, in bit order. */
constexpr std::array<std::uint16_t, 9> all { kMeter,        levels,       loudness, spectrum, correlation30,
                                             correlation10, correlation3, vu,       ledBar };

/** True for the nine masks that name a meter kind. */
constexpr bool isMeterKind (std::uint32_t mask) noexcept
{
    for (auto m : all)
        if (m == mask)
            return true;

    return false;
}

/** The bit number of a mask with exactly one of the low 16 bits set (the segment's block index),
    or -1 for any other mask. */
constexpr int bitNumber (std::uint32_t mask) noexcept
{
    for (int bit = 0; bit < 16; ++bit)
        if (mask == (std::uint32_t) (1u << bit))
            return bit;

    return -1;
}
} // namespace juce::qv::MeterType
