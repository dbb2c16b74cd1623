/*
 * Tests the LED-bar frames. The data frame turns each bar's level and type into two 20-bit LED
 * masks, and the configuration frame carries names, colours and types. Each test builds a fresh
 * default table with the framestest helpers and sets parameters by index. It then runs the group's
 * pass and compares the frame's hex text with the expected bytes.
 */
#include "FieldChangeRunner.h"

#include <limits>

namespace
{
using namespace framestest;

/** The 10 bytes of one screen's LEDs from its four masks, least significant byte first. */
std::string ledBytes (uint32_t lowerA, uint32_t higherA, uint32_t lowerB, uint32_t higherB)
{
    // The four masks are packed as one 80-bit stream, least significant bit first, so bit b of
    // mask m lands at bit 20*m+b. For example, bit 0 of higherA becomes bit 20, which is bit 4 of
    // byte 2. Bits 20 and up of each mask are ignored.
    const uint32_t masks[] = { lowerA, higherA, lowerB, higherB };
    uint8_t bytes[10] = {};
    for (int m = 0; m < 4; ++m)
        for (int b = 0; b < 20; ++b)
            if (((masks[m] >> b) & 1u) != 0)
                bytes[(20 * m + b) / 8] |= (uint8_t) (1u << ((20 * m + b) % 8));
    return hex (bytes, 10);
}

// For each type and level, the test expects the lower and higher masks in the second screen's
// bytes. NaN and minus infinity expect empty masks, and plus infinity expects full masks.
TEST (LedBarDataFrame, MasksByTypeAndLevel)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        int type;
        double levelDb;
        uint32_t lower, higher;
    };

    const Case cases[] = {
        { 0, 0.0, 0xFFFFF, 0xFC000 },
        { 0, -15.5, 0xFFC00, 0 },
        { 2, 0.0, 0xFFFFF, 0x80000 },
        { 0, -180.0, 0, 0 },
        { 1, -36.0, 0, 0 },
        { 3, 0.0, 0xFFFFF, 0xFFFFF },
        { 1, 30.0, 0xFFFFF, 0xFFFFF },
        { 4, 0.0, 0xFFFFF, 0xFC000 },
        { 5, -15.5, 0xFFC00, 0 },
        { 0, std::nan (""), 0, 0 },
        { 0, -inf, 0, 0 },
        { 0, inf, 0xFFFFF, 0xFFFFF },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("type ") + juce::String (c.type) + ", " + juce::String (c.levelDb)
                      + " dB");
        // A fresh table and group for each case keep an earlier case's type or levels out of the
        // next one.
        auto manager = makeDefaultTable();
        HidNaPrms_DorroughData group (*manager);
        set (*manager, 365, c.type);

        // The bridge sets the same level into the lower and higher parameter of a bar.
        for (int index : { 372, 373 })
            set (*manager, index, c.levelDb);
        // One pass after all three sets is enough to write the frame.
        group.updateHidFrameIfChanged();

        // Only indices 365, 372 and 373 change from the defaults, and bytes 0 to 9 are expected to
        // be all zero.
        EXPECT_EQ (frameHex (group, 0, 10), ledBytes (0, 0, 0, 0));
        // The second screen fills bytes 10 to 19, and its bar's masks take the B slots, bits 40 to
        // 79 of those ten bytes.
        EXPECT_EQ (frameHex (group, 10, 10), ledBytes (0, 0, c.lower, c.higher));
    }
}

TEST (LedBarDataFrame, ATypeChangeAloneLeavesTheFrameAsItIs)
{
    auto manager = makeDefaultTable();
    set (*manager, 364, 2);
    set (*manager, 366, 0.0);
    set (*manager, 367, 0.0);

    // The levels convert at construction, before the type listener is registered: type 0.
    HidNaPrms_DorroughData group (*manager);
    group.updateHidFrameIfChanged();
    EXPECT_EQ (frameHex (group, 0, 10), ledBytes (0xFFFFF, 0xFC000, 0, 0));

    // A new type with no new level makes the pass report no change and leaves the frame's bytes as
    // they were.
    set (*manager, 364, 1);
    EXPECT_FALSE (group.updateHidFrameIfChanged());
    EXPECT_EQ (frameHex (group, 0, 10), ledBytes (0xFFFFF, 0xFC000, 0, 0));

    // The next level takes the new breakpoints (type 1: -36, -17, 3).
    set (*manager, 367, -7.0);
    EXPECT_TRUE (group.updateHidFrameIfChanged());
    EXPECT_EQ (frameHex (group, 0, 10), ledBytes (0xFFFFF, 0xFFC00, 0, 0));
}

TEST (LedBarConfigFrame, FieldsAfterParameterChanges)
{
    // Each entry gives parameter sets, a frame offset and the bytes expected there. The rest of
    // the frame must match the frame before the sets. In the colour case, 0xFF112233 gives 33 22
    // 11 at offset 26: the low byte comes first and the top byte is not sent. In the type cases, 5
    // is expected as 01 at offset 59 and 4 as 00 at offset 29.
    const FieldChange changes[] = {
        { "a name of 30 characters sends 25",
          { { 360, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234" } },
          0,
          "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54 55 56 57 58 59 00" },
        { "an empty name", { { 361, "" } }, 30, repeatHex ("00", 26) },
        { "colour", { { 362, (int) 0xFF112233 } }, 26, "33 22 11" },
        { "type 5 is sent as 1", { { 365, 5 } }, 59, "01" },
        { "type 4 is sent as 0", { { 364, 4 } }, 29, "00" },
    };

    for (const auto& change : changes)
        expectFieldChange<HidNaPrms_DorroughCfg> (change);
}

// After an overlong name, a colour of -1 and type 255, byte 60 must stay zero. The sets build on
// each other, a pass runs after each one, and a failure prints the index.
TEST (LedBarConfigFrame, ByteSixtyIsAlwaysZero)
{
    auto manager = makeDefaultTable();
    HidNaPrms_DorroughCfg group (*manager);
    const std::pair<int, juce::var> sets[] = { { 361, juce::String::repeatedString ("W", 40) },
                                               { 363, -1 },
                                               { 365, 255 } };

    for (const auto& [index, value] : sets)
    {
        set (*manager, index, value);
        group.updateHidFrameIfChanged();
        EXPECT_EQ (static_cast<const uint8_t*> (group.getHidFrame())[60], 0) << index;
    }
}
} // namespace
