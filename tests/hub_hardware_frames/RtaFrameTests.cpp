/*
 * Checks the RTA configuration and data frames. Scales are 9-byte blocks of signed dB marks and
 * band data is a 45-byte block, and both are copied without clamping. Values of any other kind or
 * size are refused and leave the frame as it was.
 */
#include "FieldChangeRunner.h"

namespace
{
using namespace framestest;

// Builds count signed marks 0, -step, -2 * step and so on. A step of 16 reaches -128 at the ninth
// mark, which still fits in an int8_t.
juce::var scaleMarks (int step, int count = 9)
{
    juce::MemoryBlock block;
    for (int i = 0; i < count; ++i)
    {
        const auto mark = (int8_t) (-step * i);
        block.append (&mark, 1);
    }
    return block;
}

// A zero-filled block of size bytes whose first bytes are firstBytes, the shape of an RTA band
// block.
juce::var bandBlock (std::initializer_list<int> firstBytes, size_t size = 45)
{
    juce::MemoryBlock block (size, true);
    size_t i = 0;
    for (auto b : firstBytes)
        static_cast<uint8_t*> (block.getData())[i++] = (uint8_t) b;
    return block;
}

TEST (RtaConfigFrame, FieldsAfterParameterChanges)
{
    const FieldChange changes[] = {
        { "scale 0, -6 ... -48", { { 293, scaleMarks (6) } }, 0, "00 FA F4 EE E8 E2 DC D6 D0" },
        { "right scale", { { 299, scaleMarks (6) } }, 16, "00 FA F4 EE E8 E2 DC D6 D0" },
        { "marks pass unclamped", { { 293, scaleMarks (16) } }, 0, "00 F0 E0 D0 C0 B0 A0 90 80" },
        { "colour", { { 294, (int) 0xFF112233 } }, 9, "33 22 11" },
        { "warning colour", { { 301, (int) 0xFF112233 } }, 28, "33 22 11" },
        { "right mode 5 keeps two bits", { { 304, 5 } }, 31, "07" },
        { "SD colour off", { { 296, false } }, 15, "02" },
        { "show peaks off", { { 297, false } }, 15, "01" },
    };

    for (const auto& change : changes)
        expectFieldChange<HidNaPrms_RtaCfg> (change);
}

TEST (RtaConfigFrame, AScaleThatIsNotANineByteBlockKeepsTheMarks)
{
    // Blocks of 8 and 10 bytes, a string, an int and a void var are all refused, and the default
    // marks 0, -12 ... -96 stay.
    expectValuesRefused<HidNaPrms_RtaCfg> (
        { {},
          293,
          { scaleMarks (6, 8), scaleMarks (6, 10), "0,-6", -6, juce::var() },
          0,
          "00 F4 E8 DC D0 C4 B8 AC A0" });
}

TEST (RtaConfigFrame, FlagWritersLeaveTheUpperBitsAlone)
{
    auto manager = makeDefaultTable();
    HidNaPrms_RtaCfg group (*manager);
    group.updateHidFrameIfChanged();

    auto* flags = const_cast<uint8_t*> (static_cast<const uint8_t*> (group.getHidFrame())) + 15;
    *flags |= 0xF0;
    set (*manager, 296, false);
    set (*manager, 298, 2);
    group.updateHidFrameIfChanged();
    EXPECT_EQ (*flags, 0xFA);
}

TEST (RtaDataFrame, BandsPassWholeAndUnclamped)
{
    // 45 bytes hold 15 bands of 3 bytes each, copied exactly, even codes above the 9-bit level
    // range.
    const FieldChange changes[] = {
        { "level 0, peak 12, warn",
          { { 305, bandBlock ({ 0x00, 0x18, 0x08 }) } },
          0,
          "00 18 08 " + repeatHex ("00", 42) },
        { "codes above 399 pass as they are",
          { { 306, bandBlock ({ 0xFF, 0xFF, 0x0F }) } },
          0,
          "FF FF 0F " + repeatHex ("00", 42) },
    };

    expectFieldChange<HidNaPrms_RtaData> (changes[0], 0);
    expectFieldChange<HidNaPrms_RtaData> (changes[1], 1);
}

TEST (RtaDataFrame, ADataValueOfAnotherSizeKeepsTheBands)
{
    // 44- and 46-byte blocks and a double are refused, so screen 3's frame keeps its 15 default
    // bands of 8F 1F 03.
    expectValuesRefused<HidNaPrms_RtaData> (
        { {},
          308,
          { bandBlock ({ 1, 2, 3 }, 44), bandBlock ({ 1, 2, 3 }, 46), 1.5 },
          0,
          repeatHex ("8F 1F 03", 15) },
        3);
}
} // namespace
