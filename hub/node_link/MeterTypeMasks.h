#pragma once

#include "NodeEntry.h"
#include "hub/params/Drak_ParamIds.h"
#include "shared_names/MeterTypeBits.h"

#include <array>

namespace juce::qv::node_link
{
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

constexpr int firstMeterSlotParamId = Drak_ParamId::meterSlots.first;
constexpr int lastMeterSlotParamId = Drak_ParamId::meterSlots.last();
constexpr int numMeterSlots = Drak_ParamId::meterSlots.count;

namespace detail
{
    /** A meter slot that each screen has once, with the parameters that show its node. */
    struct SlotPairRow
    {
        Drak_ParamId::Pair slot;
        uint16 mask;
        Drak_ParamId::Pair name, colour;
    };

    namespace ParamId = Drak_ParamId;

    // LUFS A and B, and the three correlation resolutions, show their node in one place.
    // clang-format off
    constexpr SlotPairRow slotPairRows[] {
        { ParamId::kMeterSlot,        MeterType::kMeter,        ParamId::kMeterNodeName,      ParamId::kMeterNodeColour },
        { ParamId::lufsSlotA,         MeterType::loudness,      ParamId::lufsNodeName,        ParamId::lufsNodeColour },
        { ParamId::lufsSlotB,         MeterType::loudness,      ParamId::lufsNodeName,        ParamId::lufsNodeColour },
        { ParamId::spectrumSlot,      MeterType::spectrum,      ParamId::spectrumNodeName,    ParamId::spectrumNodeColour },
        { ParamId::correlation30Slot, MeterType::correlation30, ParamId::correlationNodeName, ParamId::correlationNodeColour },
        { ParamId::correlation10Slot, MeterType::correlation10, ParamId::correlationNodeName, ParamId::correlationNodeColour },
        { ParamId::correlation3Slot,  MeterType::correlation3,  ParamId::correlationNodeName, ParamId::correlationNodeColour },
        { ParamId::ledBarSlot,        MeterType::ledBar,        ParamId::ledBarConfigName,    ParamId::ledBarConfigRgb },
    };
    // clang-format on

    constexpr std::array<MeterSlotInfo, numMeterSlots> makeMeterSlots() noexcept
    {
        std::array<MeterSlotInfo, numMeterSlots> rows {};

        auto set = [&rows] (const MeterSlotInfo& row)
        { rows[(size_t) (row.paramId - firstMeterSlotParamId)] = row; };

        for (int s = 0; s < 2; ++s)
        {
            const auto screen = s == 0 ? Screen::left : Screen::right;

            for (const auto& r : slotPairRows)
                set ({ r.slot.of (s), screen, r.mask, r.name.of (s), r.colour.of (s), -1 });

            // levels bars and VU cells count across both screens
            const auto& levels = ParamId::levelsSlots.of (s);
            for (int i = 0, bar = s * levels.count; i < levels.count; ++i, ++bar)
                set ({ levels.at (i),
                       screen,
                       MeterType::levels,
                       ParamId::levelConfigName (bar),
                       ParamId::levelConfigRgb (bar),
                       ParamId::levelConfigStereo (bar) });

            const auto& quadVu = ParamId::quadVuSlots.of (s);
            for (int i = 0, cell = s * quadVu.count; i < quadVu.count; ++i, ++cell)
                set ({ quadVu.at (i),
                       screen,
                       MeterType::vu,
                       ParamId::vuConfigName (cell),
                       ParamId::vuConfigRgb (cell),
                       -1 });
        }

        return rows;
    }

    /** The order is the bit order of the registry's follower maps: levels bars, VU cells, LED
        bars, then the K-meter, loudness, spectrum and correlation node parameters, left first. */
    template <typename LevelsId, typename VuId>
    constexpr std::array<int, 34>
        makeFollowers (LevelsId levelsId, VuId vuId, const Drak_ParamId::Pair (&screens)[5]) noexcept
    {
        std::array<int, 34> ids {};
        size_t n = 0;

        for (int bar = 0; bar < Drak_ParamId::numLevelBars; ++bar)
            ids[n++] = levelsId (bar);
        for (int cell = 0; cell < Drak_ParamId::numVuCells; ++cell)
            ids[n++] = vuId (cell);
        for (const auto& pair : screens)
        {
            ids[n++] = pair.left;
            ids[n++] = pair.right;
        }

        return ids;
    }
} // namespace detail

constexpr std::array<MeterSlotInfo, numMeterSlots> meterSlots = detail::makeMeterSlots();

// A position in these lists is the bit position of the registry's follower maps: the order is fixed.
constexpr std::array<int, 34> nodeNameFollowers =
    detail::makeFollowers (Drak_ParamId::levelConfigName,
                           Drak_ParamId::vuConfigName,
                           { Drak_ParamId::ledBarConfigName,
                             Drak_ParamId::kMeterNodeName,
                             Drak_ParamId::lufsNodeName,
                             Drak_ParamId::spectrumNodeName,
                             Drak_ParamId::correlationNodeName });

constexpr std::array<int, 34> nodeColourFollowers =
    detail::makeFollowers (Drak_ParamId::levelConfigRgb,
                           Drak_ParamId::vuConfigRgb,
                           { Drak_ParamId::ledBarConfigRgb,
                             Drak_ParamId::kMeterNodeColour,
                             Drak_ParamId::lufsNodeColour,
                             Drak_ParamId::spectrumNodeColour,
                             Drak_ParamId::correlationNodeColour });

constexpr std::array<int, Drak_ParamId::numLevelBars> stereoFollowers = []
{
    std::array<int, Drak_ParamId::numLevelBars> ids {};
    for (int bar = 0; bar < Drak_ParamId::numLevelBars; ++bar)
        ids[(size_t) bar] = Drak_ParamId::levelConfigStereo (bar);
    return ids;
}();

constexpr bool isMeterSlotParam (int paramId) noexcept { return Drak_ParamId::isMeterSlot (paramId); }

/** The row of a meter-slot parameter, or null for any other id. */
constexpr const MeterSlotInfo* findMeterSlot (int paramId) noexcept
{
    return isMeterSlotParam (paramId) ? &meterSlots[(size_t) (paramId - firstMeterSlotParamId)] : nullptr;
}

/** The meter-type mask of a meter-slot parameter; any other id (or none) gives MeterType::noMeterSlot. */
constexpr uint16 meterTypeMaskOf (int paramId) noexcept
{
    const auto* slot = findMeterSlot (paramId);
    return slot != nullptr ? slot->mask : MeterType::noMeterSlot;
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
