// What the registry asks of a node: the configuration bytes it makes of the hub's settings for each
// meter type, the request word over all bindings of one node, and settings of the wrong kind or out
// of range.

#include "NodeRegistryTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace regtest;

namespace
{
using NodeRequests = RegistryFixture;
using Config = Drak_NodeMeterConfig;

// Node slot used by most requests here; the request-word test also builds for slot + 1 to show
// that each slot keeps its own word.
constexpr int slot = 6;

// Assembles the four configuration bytes that start at offset into one value, with the byte at
// offset as the lowest. For example, bytes 0x10, 0x20, 0x30, 0x40 give 0x40302010. Bit fields
// packed across bytes are checked through this value, so offset + 3 must stay inside config.
std::uint32_t readLittleEndian (const Shm_RequestData& request, int offset)
{
    std::uint32_t v = 0;
    // Walking from the highest byte down, each step shifts the earlier bytes up eight bits, so
    // config[offset] ends in bits 0 to 7.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | request.config[offset + i];
    return v;
}

// One hub parameter to set before a request is built; value is a juce::var, so a row can pass an
// int, bool, double, text or byte block.
struct Setting
{
    int id;
    juce::var value;
};

// One table row: the settings to apply, the arguments handed to buildNodeRequest, and the
// configuration bytes expected afterwards.
struct ByteCase
{
    const char* what;
    std::vector<Setting> settings;
    // Screen 0 takes the .left parameters and screen 1 the .right ones; the LED-bar row sets both
    // and expects only screen 0's value.
    int screen;
    juce::uint16 bit;
    // Passed as the last argument; the two levels rows differ only here: with 4 the RMS mode and
    // reset byte are carried, while with -1 both stay 0.
    int index;
    std::vector<std::pair<int, int>> bytes; // offset, expected byte
};

TEST_F (NodeRequests, EachMeterTypeCarriesItsScreensSettings)
{
    build();

    // Parameters are not reset between rows, so the second levels row still has RMS mode 3 set,
    // and its zeros come from the missing slot index alone. In the loudness row, colour 0xff102030
    // puts 0x10, 0x20, 0x30 in bytes 32 to 34, and its top byte is not sent. Byte 39 packs 2, 5 <<
    // 2, 3 << 5 and 0x80 into 246. In the spectrum row, scale bytes 1 and 8 land at offsets 6 and
    // 13 and the ninth byte at 14.
    const std::vector<ByteCase> cases {
        { "K-meter",
          { { ParamId::kMeterMode.left, 2 },
            { ParamId::kMeterShowOvers.left, false },
            { ParamId::kMeterItur.left, 1 },
            { ParamId::kMeterPeakHoldTime, 3 },
            { ParamId::kMeterMode.right, 1 } },
          0,
          MeterType::kMeter,
          -1,
          { { 0, 2 }, { 1, 1 }, { 2, 0 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 3 }, { 7, 0 } } },
        { "levels: the slot's RMS mode, always stereo, its reset",
          { { ParamId::levelConfigRms (12), 3 } },
          1,
          MeterType::levels,
          4,
          { { 0, 3 }, { 1, 0 }, { 4, 1 }, { 5, 0 } } },
        { "levels without a slot",
          { { ParamId::levelConfigRms (12), 3 } },
          1,
          MeterType::levels,
          -1,
          { { 0, 0 }, { 4, 0 } } },
        { "loudness colours and flags",
          { { ParamId::lufsNumbersColour.left, (int) 0xff102030 },
            { ParamId::lufsWarningColour.left, (int) 0x00405060 },
            { ParamId::lufsUnit.left, true },
            { ParamId::lufsHoldAllWarnings.left, true },
            { ParamId::lufsIntegrationTime.left, 2 },
            { ParamId::lufsPropertyButton.left, 5 },
            { ParamId::lufsPlay.left, 3 },
            { ParamId::lufsAutoPlay.left, true },
            { ParamId::resetLufsTruePeak.left, true } },
          0,
          MeterType::loudness,
          -1,
          { { 32, 0x10 },
            { 33, 0x20 },
            { 34, 0x30 },
            { 35, 0x40 },
            { 36, 0x50 },
            { 37, 0x60 },
            { 38,
              0x02 | 0x04 | 0x08 | 0x80 }, // the unit and hold set here; EBU scale and relative by default
            { 39, 2 | (5 << 2) | (3 << 5) | 0x80 },
            { 45, 0 },
            { 46, 1 },
            { 47, 0 } } },
        { "loudness target -23",
          { { ParamId::lufsTarget.right, -23.0 } },
          1,
          MeterType::loudness,
          -1,
          { { 40, 100 } } },
        { "spectrum",
          { { ParamId::spectrumMode.left, 7 },
            { ParamId::spectrumScaleColour.left, false },
            { ParamId::spectrumScale.left, bytesVar ({ 1, 2, 3, 4, 5, 6, 7, 8, 0xd0 }) } },
          0,
          MeterType::spectrum,
          -1,
          { { 0, 1 }, { 4, 0 }, { 5, 1 }, { 6, 1 }, { 13, 8 }, { 14, 0xd0 }, { 15, 0 } } },
        { "correlation, any resolution",
          { { ParamId::correlationShowPhase.right, false } },
          1,
          MeterType::correlation10,
          -1,
          { { 0, 0 }, { 1, 0 } } },
        { "VU style, both screens",
          { { ParamId::vuStyle, 3 } },
          1,
          MeterType::vu,
          -1,
          { { 0, 3 }, { 1, 0 } } },
        { "LED-bar type of its screen",
          { { ParamId::ledBarType.left, 2 }, { ParamId::ledBarType.right, 1 } },
          0,
          MeterType::ledBar,
          -1,
          { { 0, 2 } } },
        { "a screen without a meter slot",
          { { ParamId::kMeterMode.left, 2 } },
          0,
          MeterType::noMeterSlot,
          -1,
          { { 0, 0 } } },
    };

    for (const auto& c : cases)
    {
        // Labels every failure inside this iteration with the row's text.
        SCOPED_TRACE (c.what);
        for (const auto& s : c.settings)
            params.set (s.id, s.value);

        Shm_RequestData request;
        registry->buildNodeRequest (request, slot, c.screen, c.bit, true, c.index);
        // Every request names the registry's instance id and leaves the reserved word zero,
        // whatever the meter type.
        EXPECT_EQ (request.requesterId, registry->getInstanceId());
        EXPECT_EQ (request.reservedWord, 0u);

        // On a mismatch, the streamed text names the offset that failed.
        for (const auto& [offset, expected] : c.bytes)
            EXPECT_EQ ((int) request.config[offset], expected) << "byte " << offset;
    }
}

// The three loudness limits share one little-endian field at offset 41. Short min takes bits 0 to
// 9, short max bits 10 to 17 and the true-peak limit bits 18 to 24, and bits 25 up stay clear. The
// two messages take 16-byte fields at offsets 0 and 16, each holding at most 15 bytes and a zero.
TEST_F (NodeRequests, LoudnessLimitsTravelInTenthsAndMessagesInFifteenBytes)
{
    build();
    params.set (ParamId::lufsShortMin.left, -30.0);
    params.set (ParamId::lufsShortMax.left, -12.0);
    params.set (ParamId::lufsTruePeakLimit.left, -1.0);
    // Nineteen characters, cut to the first 15, "Twenty characte", so byte 15 stays zero.
    params.set (ParamId::lufsMessageA.left, "Twenty characters!!");
    // 14 ASCII bytes followed by a character that takes two bytes in UTF-8, one byte more than the
    // field's 15.
    params.set (ParamId::lufsMessageB.left, juce::String::fromUTF8 ("fourteen bytesé"));

    Shm_RequestData request;
    registry->buildNodeRequest (request, slot, 0, MeterType::loudness, true, -1);

    // Covers bytes 41 to 44 of the configuration.
    const auto limits = readLittleEndian (request, 41);
    EXPECT_EQ (limits & 0x3ff, 600u);
    EXPECT_EQ ((limits >> 10) & 0xff, 240u);
    EXPECT_EQ ((limits >> 18) & 0x7f, 70u);
    EXPECT_EQ (limits >> 25, 0u);

    // The literals are built with an explicit length of 16 so that their embedded zeros are
    // compared too.
    EXPECT_EQ (std::string ((const char*) request.config, 16), std::string ("Twenty characte\0", 16));
    // the "é" would end at byte 16: it is left out whole
    EXPECT_EQ (std::string ((const char*) request.config + 16, 16), std::string ("fourteen bytes\0\0", 16));
}

// Each row sets one parameter and reads one masked field back. Numbers beyond a field saturate at
// its top or at 0 instead of wrapping, and non-numbers land on fixed values.
TEST_F (NodeRequests, SettingsOutOfRangeOrOfTheWrongKindAreClampedNeverWrapped)
{
    build();

    // offset feeds readLittleEndian, while shift and mask pick the field out of the four bytes
    // read.
    struct Case
    {
        const char* what;
        int id;
        juce::var value;
        juce::uint16 bit;
        int offset;
        std::uint32_t mask;
        int shift;
        std::uint32_t expected;
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // Rows run in order on the same parameters. The true-peak value 60 saturates at 127 in seven
    // bits rather than carrying into bit 25 and up. 1 << 40 gives 255, not its low byte 0. 1.0e12
    // stops at 0x7fffffff. The colour 0xff102030 reads back as 0x302010 because bytes 32 to 34
    // hold 0x10, 0x20, 0x30. Text and NaN here give 255 and 0.
    const Case cases[] {
        { "target far above", ParamId::lufsTarget.left, 200.0, MeterType::loudness, 40, 0xff, 0, 255 },
        { "target far below", ParamId::lufsTarget.left, -200.0, MeterType::loudness, 40, 0xff, 0, 0 },
        { "target as text", ParamId::lufsTarget.left, "loud", MeterType::loudness, 40, 0xff, 0, 255 },
        { "short min not a number", ParamId::lufsShortMin.left, nan, MeterType::loudness, 41, 0x3ff, 0, 0 },
        { "short min above its ten bits",
          ParamId::lufsShortMin.left,
          50.0,
          MeterType::loudness,
          41,
          0x3ff,
          0,
          1023 },
        { "short max above its eight bits",
          ParamId::lufsShortMax.left,
          0.0,
          MeterType::loudness,
          41,
          0xff,
          10,
          255 },
        { "limit above its seven bits",
          ParamId::lufsTruePeakLimit.left,
          6.0,
          MeterType::loudness,
          41,
          0x7f,
          18,
          127 },
        { "nothing spills above the limit",
          ParamId::lufsTruePeakLimit.left,
          60.0,
          MeterType::loudness,
          41,
          0x7f,
          25,
          0 },
        { "integration time in two bits",
          ParamId::lufsIntegrationTime.left,
          9,
          MeterType::loudness,
          39,
          0x1f,
          0,
          3 },
        { "play in its two bits", ParamId::lufsPlay.left, -4, MeterType::loudness, 39, 0x60, 0, 0 },
        { "K-meter mode in a byte", ParamId::kMeterMode.left, 300, MeterType::kMeter, 0, 0xff, 0, 255 },
        { "K-meter mode as a 64-bit value",
          ParamId::kMeterMode.left,
          (juce::int64) 1 << 40,
          MeterType::kMeter,
          0,
          0xff,
          0,
          255 },
        { "VU style beyond an int", ParamId::vuStyle, 1.0e12, MeterType::vu, 0, 0xffffffff, 0, 0x7fffffff },
        // colours travel as three bytes, red first; a colour is a bit pattern of 32 bits
        { "colour as an unsigned number in a double",
          ParamId::lufsNumbersColour.left,
          (double) 0xff102030u,
          MeterType::loudness,
          32,
          0xffffff,
          0,
          0x302010 },
        { "colour as a negative int",
          ParamId::lufsNumbersColour.left,
          (int) 0xff405060,
          MeterType::loudness,
          32,
          0xffffff,
          0,
          0x605040 },
        { "colour not a number",
          ParamId::lufsWarningColour.left,
          nan,
          MeterType::loudness,
          35,
          0xffffff,
          0,
          0 },
        { "colour beyond 32 bits",
          ParamId::lufsWarningColour.left,
          1.0e20,
          MeterType::loudness,
          35,
          0xffffff,
          0,
          0xffffff },
        { "LED type not finite",
          ParamId::ledBarType.left,
          std::numeric_limits<double>::infinity(),
          MeterType::ledBar,
          0,
          0xffffffff,
          0,
          0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        params.set (c.id, c.value);

        Shm_RequestData request;
        // Every row builds for screen 0 with no slot index; only the meter-type bit changes.
        registry->buildNodeRequest (request, slot, 0, c.bit, true, -1);
        // For a whole-word row at offset 0 the mask is 0xffffffff, so the saturated value is
        // compared in full.
        EXPECT_EQ ((readLittleEndian (request, c.offset) >> c.shift) & c.mask, c.expected);
    }
}

// Setting the right screen's spectrum scale changes that screen's analyser return rate at once.
// The ninth byte of the block becomes configuration byte 14. A block shorter than nine bytes, or a
// value that is not a block, leaves both as they were; a longer block changes only the rate.
TEST_F (NodeRequests, TheSpectrumScaleSetsTheReturnRateAndNineBytesSetTheScale)
{
    build();
    // A reference held across all rows, so each rate check sees the state after that row's
    // params.set.
    auto& response = registry->getSpectrumPipeline (1).getTypedUpdater().getResponse();

    struct Case
    {
        juce::var value;
        float rate;
        int bottomByte; // configuration byte 14 afterwards
    };

    // Ignored rows expect the previous row's rate and byte: the eight-byte row keeps 16 and 0xd0,
    // and the text row keeps 8 and 0x80.
    const Case cases[] {
        { bytesVar ({ 0, 0, 0, 0, 0, 0, 0, 0, 0xd0 }), 16.0f, 0xd0 },
        { bytesVar ({ 0, 0, 0, 0, 0, 0, 0, 0 }), 16.0f, 0xd0 }, // too short: ignored
        { bytesVar ({ 0, 0, 0, 0, 0, 0, 0, 0, 0xa0, 0 }), 32.0f, 0xd0 }, // longer: the rate only
        { bytesVar ({ 0, 0, 0, 0, 0, 0, 0, 0, 0xe8 }), 8.0f, 0xe8 },
        { bytesVar ({ 0, 0, 0, 0, 0, 0, 0, 0, 0x80 }), 8.0f, 0x80 },
        { "not a block", 8.0f, 0x80 },
    };

    for (const auto& c : cases)
    {
        params.set (ParamId::spectrumScale.right, c.value);
        // Checked before any request is built, so the rate follows from the parameter change
        // alone.
        EXPECT_EQ (response.getReturnRate(), c.rate);

        Shm_RequestData request;
        registry->buildNodeRequest (request, slot, 1, MeterType::spectrum, true, -1);
        EXPECT_EQ (request.config[14], c.bottomByte);
    }

    // the other screen's analyser is not touched
    EXPECT_EQ (registry->getSpectrumPipeline (0).getTypedUpdater().getResponse().getReturnRate(), 32.0f);
}

// The request word is (upper << 16) | lower. The upper half gathers the bits of every type
// switched on for the slot over both screens, and the expected words pair it with a low half from
// the screen.
TEST_F (NodeRequests, TheRequestWordWantsEveryTypeBoundToTheNodeOverBothScreens)
{
    build();
    params.set (ParamId::screenMeterType.left, toInt (ScreenType::kMeter));
    params.set (ParamId::screenMeterType.right, toInt (ScreenType::levels));

    Shm_RequestData request;
    registry->buildNodeRequest (request, slot, 0, MeterType::kMeter, true, -1);
    // Only the K-meter is on so far: upper 2, and screen 0 gives lower 2.
    EXPECT_EQ (request.requestWord, (2u << 16) | 2u);

    registry->buildNodeRequest (request, slot, 1, MeterType::levels, true, 2);
    // The levels request on screen 1 adds bit 4 to the upper half, 2 | 4 = 6, and the low half
    // becomes 4.
    EXPECT_EQ (request.requestWord, ((2u | 4u) << 16) | 4u);
    // The registry stores the same word per slot, so a later request for either screen starts from
    // it.
    EXPECT_EQ (registry->getSlotRequestWord (slot), ((2u | 4u) << 16) | 4u);

    // another node's word is its own
    registry->buildNodeRequest (request, slot + 1, 0, MeterType::vu, true, 0);
    // The upper half of slot + 1 holds only vu's 512, none of slot's bits.
    EXPECT_EQ (request.requestWord, (512u << 16) | 2u);

    registry->buildNodeRequest (request, slot, 0, MeterType::kMeter, false, -1);
    // Switching the K-meter off drops bit 2, leaving upper 4 from the levels binding.
    EXPECT_EQ (request.requestWord, (4u << 16) | 2u);
    EXPECT_EQ (request.config[2], 1); // an off request still carries its configuration

    // the last type released: the slot's word goes, the request carries the screen's bit alone
    registry->buildNodeRequest (request, slot, 1, MeterType::levels, false, 2);
    EXPECT_EQ (request.requestWord, 4u);
    // Nothing remains on for the slot, so its stored word is cleared to 0.
    EXPECT_EQ (registry->getSlotRequestWord (slot), 0u);

    // the clock's bit and unknown screen types want nothing
    params.set (ParamId::screenMeterType.left, 99);
    registry->buildNodeRequest (request, slot, 0, MeterType::noMeterSlot, true, -1);
    EXPECT_EQ (request.requestWord, 1u);
    // With the left screen type unknown, the word carries only 1 and the slot stores nothing.
    EXPECT_EQ (registry->getSlotRequestWord (slot), 0u);
}

// sendNodeRequest records the slot's word in any case. It writes into the segment only once the
// reader has claimed the node's request entry for that slot.
TEST_F (NodeRequests, ARequestReachesTheNodesEntryOnlyForASlotTheHubClaimed)
{
    build();
    nodeAt (12, 0xc0de);
    params.set (ParamId::screenMeterType.right, toInt (ScreenType::ledBar));

    registry->sendNodeRequest (12, 1, MeterType::ledBar, true, -1);
    // Upper and lower halves both 1024 for the LED bar, though nothing reached the segment.
    EXPECT_EQ (registry->getSlotRequestWord (12), (1024u << 16) | 1024u); // kept, though not sent
    EXPECT_FALSE (registry->getReader().hasBinding (12));

    int id = 0xc0de;
    // The id is passed by reference; the claim returns the node's slot, 12 here.
    ASSERT_EQ (registry->getReader().claimRequestEntry (id), 12);
    registry->sendNodeRequest (12, 1, MeterType::ledBar, true, -1);

    Shm_RequestData stored;
    ASSERT_TRUE (registry->getReader().tryGetRequest (12, stored));
    EXPECT_EQ (stored.requestWord, (1024u << 16) | 1024u);
    EXPECT_EQ (stored.requesterId, registry->getInstanceId());

    // slot -1 (a node that holds no slot) sends nothing and keeps no word
    registry->sendNodeRequest (-1, 1, MeterType::kMeter, true, -1);
    // A slot of -1 leaves nothing stored and reads back as 0.
    EXPECT_EQ (registry->getSlotRequestWord (-1), 0u);
}
} // namespace
