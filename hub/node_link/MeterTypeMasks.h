#pragma once

#include "NodeEntry.h"

#include <array>

namespace juce::qv::node_link
{
/** One bit per meter kind. The same numbering selects the hub's pipelines, tags the result blocks of
    the shared-memory segment (block index = bit number) and labels the editor's drop targets. */
namespace MeterType
{
    constexpr uint16 none = 1; // drop targets bound to no meter-slot parameter
    constexpr uint16 kMeter = 2;
    constexpr uint16 levels = 4;
    constexpr uint16 loudness = 16;
    constexpr uint16 spectrum = 32;
    constexpr uint16 correlation30 = 64;
    constexpr uint16 correlation10 = 128;
    constexpr uint16 correlation3 = 256;
    constexpr uint16 vu = 512;
    constexpr uint16 ledBar = 1024;

    constexpr std::array<uint16, 9> all { kMeter,        levels,       loudness, spectrum, correlation30,
                                          correlation10, correlation3, vu,       ledBar };

    /** True for the nine masks that name a meter kind. */
    constexpr bool isMeterKind (uint16 mask) noexcept
    {
        for (auto m : all)
            if (m == mask)
                return true;

        return false;
    }

    /** The bit number of a single-bit mask (the segment's block index), or -1. */
    constexpr int bitNumber (uint16 mask) noexcept
    {
        for (int bit = 0; bit < 16; ++bit)
            if (mask == (uint16) (1u << bit))
                return bit;

        return -1;
    }
} // namespace MeterType

enum class Screen
{
    left = 0,
    right = 1
};

/** What a meter-slot parameter feeds and which parameters show its bound node (-1: none). */
struct MeterSlotInfo
{
    int paramId;
    Screen screen;
    uint16 mask;
    int nameParamId;
    int colourParamId;
    int stereoParamId;
};

constexpr int firstMeterSlotParamId = 405;
constexpr int lastMeterSlotParamId = 444;
constexpr int numMeterSlots = lastMeterSlotParamId - firstMeterSlotParamId + 1;

// clang-format off
constexpr std::array<MeterSlotInfo, numMeterSlots> meterSlots { {
    { 405, Screen::left,  MeterType::kMeter,        476, 484, -1 },
    { 406, Screen::right, MeterType::kMeter,        477, 485, -1 },
    { 407, Screen::left,  MeterType::levels,         73,  77, 89 },
    { 408, Screen::left,  MeterType::levels,         74,  78, 90 },
    { 409, Screen::left,  MeterType::levels,         75,  79, 91 },
    { 410, Screen::left,  MeterType::levels,         76,  80, 92 },
    { 411, Screen::left,  MeterType::levels,         93,  97, 109 },
    { 412, Screen::left,  MeterType::levels,         94,  98, 110 },
    { 413, Screen::left,  MeterType::levels,         95,  99, 111 },
    { 414, Screen::left,  MeterType::levels,         96, 100, 112 },
    { 415, Screen::right, MeterType::levels,        113, 117, 129 },
    { 416, Screen::right, MeterType::levels,        114, 118, 130 },
    { 417, Screen::right, MeterType::levels,        115, 119, 131 },
    { 418, Screen::right, MeterType::levels,        116, 120, 132 },
    { 419, Screen::right, MeterType::levels,        133, 137, 149 },
    { 420, Screen::right, MeterType::levels,        134, 138, 150 },
    { 421, Screen::right, MeterType::levels,        135, 139, 151 },
    { 422, Screen::right, MeterType::levels,        136, 140, 152 },
    { 423, Screen::left,  MeterType::loudness,      478, 486, -1 },
    { 424, Screen::left,  MeterType::loudness,      478, 486, -1 },
    { 425, Screen::right, MeterType::loudness,      479, 487, -1 },
    { 426, Screen::right, MeterType::loudness,      479, 487, -1 },
    { 427, Screen::left,  MeterType::spectrum,      480, 488, -1 },
    { 428, Screen::right, MeterType::spectrum,      481, 489, -1 },
    { 429, Screen::left,  MeterType::correlation30, 482, 490, -1 },
    { 430, Screen::right, MeterType::correlation30, 483, 491, -1 },
    { 431, Screen::left,  MeterType::correlation10, 482, 490, -1 },
    { 432, Screen::right, MeterType::correlation10, 483, 491, -1 },
    { 433, Screen::left,  MeterType::correlation3,  482, 490, -1 },
    { 434, Screen::right, MeterType::correlation3,  483, 491, -1 },
    { 435, Screen::left,  MeterType::vu,            335, 336, -1 },
    { 436, Screen::left,  MeterType::vu,            337, 338, -1 },
    { 437, Screen::left,  MeterType::vu,            339, 340, -1 },
    { 438, Screen::left,  MeterType::vu,            341, 342, -1 },
    { 439, Screen::right, MeterType::vu,            343, 344, -1 },
    { 440, Screen::right, MeterType::vu,            345, 346, -1 },
    { 441, Screen::right, MeterType::vu,            347, 348, -1 },
    { 442, Screen::right, MeterType::vu,            349, 350, -1 },
    { 443, Screen::left,  MeterType::ledBar,        360, 362, -1 },
    { 444, Screen::right, MeterType::ledBar,        361, 363, -1 },
} };

// A position in these lists is the bit position of the registry's follower maps: the order is fixed.
constexpr std::array<int, 34> nodeNameFollowers {
    73, 74, 75, 76, 93, 94, 95, 96, 113, 114, 115, 116, 133, 134, 135, 136, 335,
    337, 339, 341, 343, 345, 347, 349, 360, 361, 476, 477, 478, 479, 480, 481, 482, 483
};

constexpr std::array<int, 34> nodeColourFollowers {
    77, 78, 79, 80, 97, 98, 99, 100, 117, 118, 119, 120, 137, 138, 139, 140, 336,
    338, 340, 342, 344, 346, 348, 350, 362, 363, 484, 485, 486, 487, 488, 489, 490, 491
};

constexpr std::array<int, 16> stereoFollowers {
    89, 90, 91, 92, 109, 110, 111, 112, 129, 130, 131, 132, 149, 150, 151, 152
};
// clang-format on

constexpr bool isMeterSlotParam (int paramId) noexcept
{
    return paramId >= firstMeterSlotParamId && paramId <= lastMeterSlotParamId;
}

/** The row of a meter-slot parameter, or null for any other id. */
constexpr const MeterSlotInfo* findMeterSlot (int paramId) noexcept
{
    return isMeterSlotParam (paramId) ? &meterSlots[(size_t) (paramId - firstMeterSlotParamId)] : nullptr;
}

/** The meter-type mask of a meter-slot parameter; any other id (or none) gives MeterType::none. */
constexpr uint16 meterTypeMaskOf (int paramId) noexcept
{
    const auto* slot = findMeterSlot (paramId);
    return slot != nullptr ? slot->mask : MeterType::none;
}

/** Position of a parameter in a follower list, or -1. */
template <size_t N>
constexpr int followerPosition (const std::array<int, N>& list, int paramId) noexcept
{
    for (size_t i = 0; i < N; ++i)
        if (list[i] == paramId)
            return (int) i;

    return -1;
}

/** Whether a meter drop target bound to paramId (-1: unbound) takes a dragged value as a node. */
inline bool acceptsDroppedNode (int paramId, const var& dragged)
{
    return paramId != -1 && MeterType::isMeterKind (meterTypeMaskOf (paramId))
           && NodeEntry::holdsNode (dragged);
}

} // namespace juce::qv::node_link
