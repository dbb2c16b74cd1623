// The shared names against the numbers other programs and stored files use: the unit's screen
// modes, the segment's block indices, the request words a node reads.

#include "shared_names/LoudnessPlayState.h"
#include "shared_names/MeterTypeBits.h"
#include "shared_names/ScreenType.h"

#include <gtest/gtest.h>

using namespace juce::qv;

// Each row pairs a screen type number, 0 to 17, with the meter bit its slots request. Screens that
// request nothing pair with noMeterSlot.
TEST (SharedNames, EachScreenTypeShowsTheMeterKindItsSlotsRequest)
{
    // screen type number, what its meter slots request from a node
    const std::pair<int, std::uint16_t> table[] = {
        { 0, MeterType::noMeterSlot },
        { 1, MeterType::noMeterSlot },
        { 2, MeterType::noMeterSlot },
        { 3, MeterType::kMeter },
        { 4, MeterType::levels },
        { 5, MeterType::loudness },
        { 6, MeterType::loudness },
        { 7, MeterType::loudness },
        { 8, MeterType::loudness },
        { 9, MeterType::spectrum },
        { 10, MeterType::correlation30 },
        { 11, MeterType::correlation10 },
        { 12, MeterType::correlation3 },
        { 13, MeterType::vu },
        { 14, MeterType::vu },
        { 15, MeterType::ledBar },
        { 16, MeterType::noMeterSlot },
        { 17, MeterType::noMeterSlot },
    };

    // every number the table describes is one of the unit's screen modes, and the other way round
    ASSERT_EQ (numScreenTypes, (int) std::size (table));
    // Each number must convert through toScreenType and map back to the bit in its row.
    for (const auto& [number, bit] : table)
    {
        EXPECT_TRUE (isScreenType (number));
        EXPECT_EQ (meterTypeOf (toScreenType (number)), bit) << number;
    }

    // Numbers outside the range, numScreenTypes itself included, still convert. Every query on the
    // result must then answer "none": no meter, no family and a null name.
    for (const int outside : { -1, numScreenTypes, 1000 })
    {
        EXPECT_FALSE (isScreenType (outside));
        EXPECT_EQ (meterTypeOf (toScreenType (outside)), MeterType::noMeterSlot) << outside;
        EXPECT_FALSE (isLoudnessScreen (toScreenType (outside)));
        EXPECT_FALSE (isCorrelationScreen (toScreenType (outside)));
        EXPECT_FALSE (isVuScreen (toScreenType (outside)));
        EXPECT_EQ (describe (toScreenType (outside)).name, nullptr);
    }
}

TEST (SharedNames, FamiliesAreTheLoudnessCorrelationAndVuVariants)
{
    // The loop runs until the first number that is not a screen type, which the earlier test ties
    // to numScreenTypes. That covers 0 to 17.
    for (int number = 0; isScreenType (number); ++number)
    {
        EXPECT_EQ (isLoudnessScreen (toScreenType (number)), number >= 5 && number <= 8) << number;
        EXPECT_EQ (isCorrelationScreen (toScreenType (number)), number >= 10 && number <= 12) << number;
        EXPECT_EQ (isVuScreen (toScreenType (number)), number == 13 || number == 14) << number;
        EXPECT_NE (describe (toScreenType (number)).name, nullptr) << number;
    }

    // The numbers that end the VU family, and the last screen type, are pinned so that any
    // renumbering of the enum fails here.
    EXPECT_EQ (toInt (ScreenType::singleVu), 13);
    EXPECT_EQ (toInt (ScreenType::quadVu), 14);
    EXPECT_EQ (toInt (ScreenType::service), 17);
}

TEST (SharedNames, MeterBitsAreSingleBitsWhoseNumberIsTheBlockIndex)
{
    // Each number is the position of the bit's single set bit: kMeter is 1 << 1, ledBar is 1 <<
    // 10. noMeterSlot sits at bit 0 and is the only named bit that isMeterKind rejects.
    const std::pair<std::uint16_t, int> bits[] = {
        { MeterType::noMeterSlot, 0 },   { MeterType::kMeter, 1 },       { MeterType::levels, 2 },
        { MeterType::loudness, 4 },      { MeterType::spectrum, 5 },     { MeterType::correlation30, 6 },
        { MeterType::correlation10, 7 }, { MeterType::correlation3, 8 }, { MeterType::vu, 9 },
        { MeterType::ledBar, 10 },
    };

    for (const auto& [bit, number] : bits)
    {
        EXPECT_EQ (MeterType::bitNumber (bit), number) << bit;
        EXPECT_EQ (MeterType::isMeterKind (bit), bit != MeterType::noMeterSlot) << bit;
    }

    // Zero, multi-bit masks and bits past the named ones give -1. The mask 8 is a single bit, so
    // bitNumber returns 3, yet no meter kind uses block 3, so isMeterKind rejects it.
    for (const std::uint32_t mask : { 0u, 3u, 8u, 0x0600u, 0x10000u, 0xffffffffu })
    {
        EXPECT_EQ (MeterType::bitNumber (mask), mask == 8u ? 3 : -1) << mask;
        EXPECT_FALSE (MeterType::isMeterKind (mask)) << mask;
    }
}

TEST (SharedNames, PlayStatesAreTheNumbersThePlayParametersCarry)
{
    // The play parameters carry these states as plain numbers, so each state must keep its value.
    EXPECT_EQ (toInt (LoudnessPlayState::ready), 0);
    EXPECT_EQ (toInt (LoudnessPlayState::stopped), 1);
    EXPECT_EQ (toInt (LoudnessPlayState::playing), 2);
    EXPECT_EQ (toInt (LoudnessPlayState::paused), 3);
}
