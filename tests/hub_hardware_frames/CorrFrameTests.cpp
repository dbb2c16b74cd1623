/*
 * Checks a HidNaPrms_Corr frame after parameter writes through the shared field-change runner:
 * single fields by offset, refused value types, and which screen's ids a group reads.
 */
#include "FieldChangeRunner.h"

#include <limits>

namespace
{
using namespace framestest;

TEST (CorrFrame, FieldsAfterParameterChanges)
{
    // Multi-byte fields come out low byte first; the phase is clamped to 0..1, so 7.5 matches 1.0
    // and -0.1 matches minus infinity.
    const FieldChange changes[] = {
        { "bits above 39 are dropped", { { 309, (juce::int64) 0xFFFFFF2589625896LL } }, 0, "96 58 62 89 25" },
        { "record 7", { { 316, (juce::int64) 0x0102030405LL } }, 35, "05 04 03 02 01" },
        { "colour", { { 317, (int) 0xFF112233 } }, 40, "33 22 11" },
        { "phase 0.5 rounds to the even 350", { { 319, 0.25 }, { 319, 0.5 } }, 46, "5E 05" },
        { "phase 1.0", { { 319, 1.0 } }, 46, "BB 06" },
        { "phase above 1", { { 319, 7.5 } }, 46, "BB 06" },
        { "phase below 0", { { 319, -0.1 } }, 46, "00 04" },
        { "phase minus infinity", { { 319, -std::numeric_limits<double>::infinity() } }, 46, "00 04" },
        { "show phase off keeps phase and SD colour", { { 321, true }, { 320, false } }, 46, "5E 09" },
        { "SD colour from any non-zero integer", { { 321, 3 } }, 46, "5E 0D" },
        { "right screen phase", { { 332, 0.0 } }, 46, "00 04" },
    };

    for (const auto& change : changes)
        expectFieldChange<HidNaPrms_Corr> (change, change.sets.front().first < 322 ? 0 : 1);
}

TEST (CorrFrame, ARecordThatIsNotA64BitIntegerKeepsThePreviousValue)
{
    // After the first 64-bit write, an int, a double, a string, an eight-byte block and a bool are
    // each written to 310 in turn; all are refused and offset 5 still shows the first value.
    expectValuesRefused<HidNaPrms_Corr> ({ { { 310, (juce::int64) 0x0102030405LL } },
                                           310,
                                           { 5, 5.0, "12345", juce::MemoryBlock (8, true), true },
                                           5,
                                           "05 04 03 02 01" },
                                         0);
}

TEST (CorrFrame, AnyScreenOtherThanZeroIsTheRightScreen)
{
    auto manager = makeDefaultTable();
    HidNaPrms_Corr group (*manager, 2);
    EXPECT_EQ (group.reportId, 211);
    // The first update absorbs the defaults, so the calls below return true only for a later
    // change.
    group.updateHidFrameIfChanged();

    set (*manager, 309, (juce::int64) 0);
    // A screen 2 group ignores id 309 and follows 322.
    EXPECT_FALSE (group.updateHidFrameIfChanged());
    set (*manager, 322, (juce::int64) 0);
    EXPECT_TRUE (group.updateHidFrameIfChanged());
    EXPECT_EQ (frameHex (group, 0, 5), "00 00 00 00 00");
}
} // namespace
