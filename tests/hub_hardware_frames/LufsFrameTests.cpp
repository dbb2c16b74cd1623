/*
 * Checks the Lufs data frame for each screen. Readouts are tenths, counts are 16-bit counts, the
 * message is NUL-ended text and byte 60 holds the flags. A byte set by hand then shows that a flag
 * write clears bit 7.
 */
#include "FieldChangeRunner.h"

namespace
{
using namespace framestest;

TEST (LufsFrame, FieldsAfterParameterChanges)
{
    // -23.0 gives -230 = 0xFF1A and -100.0 gives -1000 = 0xFC18, both written low byte first. The
    // message field is 16 bytes, so 15 characters fit before the NUL. The rows at byte 60 each
    // show that byte after its own change: unit 1 sets bit 1, unit 2 leaves it clear, and EBU
    // scale 0 clears bit 2.
    const FieldChange changes[] = {
        { "momentary -23.0", { { 253, -23.0 } }, 4, "1A FF" },
        { "momentary -100.0", { { 253, -100.0 } }, 4, "18 FC" },
        { "range 0.25: ties to even", { { 249, 0.25 } }, 0, "02 00" },
        { "true peak -18.75", { { 251, -18.75 } }, 2, "44 FF" },
        { "integrated max 0.35", { { 261, 0.35 } }, 12, "04 00" },
        { "momentary peak NaN", { { 267, std::nan ("") } }, 18, "00 80" },
        { "count 3.9", { { 263, 3.9 } }, 14, "03 00" },
        { "count beyond 16 bits", { { 265, 65537 } }, 16, "01 00" },
        { "empty message", { { 271, "" } }, 22, repeatHex ("00", 16) },
        { "message of 20 characters keeps 15",
          { { 273, "ABCDEFGHIJKLMNOPQRST" } },
          38,
          "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 00" },
        { "numbers colour", { { 275, (int) 0xFF112233 } }, 54, "33 22 11" },
        { "integral warning on", { { 279, true } }, 60, "0D" },
        { "unit 2 leaves bit 1 clear", { { 281, 2 } }, 60, "0C" },
        { "unit 1 sets bit 1", { { 281, 1 } }, 60, "0E" },
        { "EBU scale 0 clears bit 2", { { 283, 0 } }, 60, "08" },
        { "enable warn message on", { { 291, true } }, 60, "4C" },
    };

    for (const auto& change : changes)
        expectFieldChange<HidNaPrms_LufsData> (change, 0);

    expectFieldChange<HidNaPrms_LufsData> ({ "right screen show LRA", { { 290, true } }, 60, "2C" }, 1);
    expectFieldChange<HidNaPrms_LufsData> ({ "right screen momentary", { { 254, -23.0 } }, 4, "1A FF" }, 1);
}

TEST (LufsFrame, FlagWritesClearBitSeven)
{
    auto manager = makeDefaultTable();
    HidNaPrms_LufsData group (*manager, 0);
    group.updateHidFrameIfChanged();

    // The frame is the group's own storage; set bit 7 as if something had left it there.
    auto* flags = const_cast<uint8_t*> (static_cast<const uint8_t*> (group.getHidFrame())) + 60;
    *flags |= 0x80;

    set (*manager, 287, true);
    group.updateHidFrameIfChanged();
    // After the write the byte is 0x1C, so bit 7 has been cleared.
    EXPECT_EQ (*flags, 0x1C);
}
} // namespace
