/*
 * Checks the Kmtr configuration and data frames. Each FieldChange row sets parameters of the
 * default table, and expectFieldChange compares the group's frame bytes at an offset with the
 * expected hex. A loop over many mode values also checks that bit 7 of the configuration byte
 * stays clear.
 */
#include "FieldChangeRunner.h"

namespace
{
using namespace framestest;

TEST (KmtrConfigFrame, BitsAfterParameterChanges)
{
    // Byte 0 packs the mode into its low bits together with the switch bits. Mode 7 yields only
    // two mode bits, and an integer switch value counts as on when it is non-zero.
    const FieldChange changes[] = {
        { "mode 2 with all five switches on", { { 29, 2 }, { 34, true } }, 0, "7E" },
        { "mode 7 keeps two bits", { { 35, 7 } }, 1, "3F" },
        { "one switch off rewrites only its bit", { { 31, false } }, 0, "34" },
        { "a non-zero integer switches on", { { 40, 5 } }, 1, "7C" },
    };

    for (const auto& change : changes)
        expectFieldChange<HidNaPrms_KmtrCfg> (change);
}

TEST (KmtrConfigFrame, BitSevenIsNeverSet)
{
    auto manager = makeDefaultTable();
    HidNaPrms_KmtrCfg group (*manager);
    // The modes run from -4 to 296 in steps of 7, taking in negatives and values above 255, while
    // the switch alternates between on and off. Bit 7 must stay clear for every one of them.
    for (int mode = -4; mode < 300; mode += 7)
    {
        set (*manager, 29, mode);
        set (*manager, 30, mode % 2 == 0);
        group.updateHidFrameIfChanged();
        EXPECT_EQ (static_cast<const uint8_t*> (group.getHidFrame())[0] & 0x80, 0) << mode;
    }
}

TEST (KmtrDataFrame, FieldsAfterParameterChanges)
{
    // Levels, peaks and the extra readout are tenths written as little-endian 16-bit words, so
    // -12.3 dB gives -123 = 0xFF85, sent as "85 FF". Counts are cut toward zero and kept modulo
    // 65536: 70000 gives 4464 = 0x1170. Clip takes a byte of its own.
    const FieldChange changes[] = {
        { "level -0.25 dB: ties to even", { { 45, -0.25 } }, 2, "FE FF" },
        { "level -1.25 dB", { { 46, -1.25 } }, 9, "F4 FF" },
        { "level -12.3 dB", { { 47, -12.3 } }, 16, "85 FF" },
        { "level below -3276.8 dB wraps", { { 48, -3276.9 } }, 23, "FF 7F" },
        { "peak hold", { { 49, -6.0 } }, 4, "C4 FF" },
        { "over count modulo 65536", { { 41, 70000 } }, 0, "70 11" },
        { "over count 3.9", { { 42, 3.9 } }, 7, "03 00" },
        { "extra readout in tenths", { { 43, 3.5 } }, 14, "23 00" },
        { "clip on sets bit 0 only", { { 53, true } }, 6, "01" },
        { "right screen block 2 lies at bytes 42-48",
          { { 59, -1.5 }, { 63, -12.3 }, { 67, -1.5 }, { 71, true } },
          42,
          "F1 FF 85 FF F1 FF 01" },
        { "NaN level reads as the bottom", { { 61, std::nan ("") } }, 30, "00 80" },
        { "infinite peak hold reads as the top", { { 65, HUGE_VAL } }, 32, "FF 7F" },
    };

    for (const auto& change : changes)
        expectFieldChange<HidNaPrms_KmtrData> (change);
}
} // namespace
