/*
 * Checks the Levels configuration frames, selected by variant, and the data frames, selected by
 * screen. A data group turns levels into 9-bit codes against a floor that refreshScaleFloor takes
 * from a configuration group's lowest scale label. LeftLevelsScreen runs those steps in order: set
 * the label, rebuild the configuration frame, then refresh the floor. The tests also show that a
 * new floor affects only levels converted after it.
 */
#include "FieldChangeRunner.h"

namespace
{
using namespace framestest;

TEST (LevelsConfigFrame, FieldsAfterParameterChanges)
{
    // Names keep 8 bytes and a NUL. Colour 0xFF112233 is sent as its low three bytes, low byte
    // first. The -42 label is the signed byte D6. RMS is bit 0 and stereo is bit 1, and an integer
    // RMS counts as on.
    const FieldChange changes[] = {
        { "a name of eleven characters keeps eight",
          { { 73, "ELEVENCHARS" } },
          0,
          "45 4C 45 56 45 4E 43 48 00" },
        { "an empty name", { { 74, "" } }, 14, "00 00 00 00 00 00 00 00 00" },
        { "colour", { { 79, (int) 0xFF112233 } }, 37, "33 22 11" },
        { "scale label -42", { { 81, -42 } }, 12, "D6" },
        { "RMS on, stereo off", { { 85, true }, { 89, false } }, 13, "01" },
        { "RMS and stereo on", { { 86, true } }, 27, "03" },
        { "an integer RMS counts as a boolean", { { 88, 2 } }, 55, "03" },
    };

    for (const auto& change : changes)
        expectFieldChange<HidNaPrms_LevelsCfg> (change, 0);
}

TEST (LevelsConfigFrame, VariantsBindTheirOwnMeters)
{
    // Meter 3 of variant 3 (the right screen's lowest scale label) is parameter 144.
    expectFieldChange<HidNaPrms_LevelsCfg> ({ "variant 3, meter 3", { { 144, -60 } }, 54, "C4" }, 3);
    expectFieldChange<HidNaPrms_LevelsCfg> (
        { "variant 1, meter 0", { { 93, "M" } }, 0, "4D 00 00 00 00 00 00 00 00" },
        1);
}

TEST (LevelsDataFrame, FieldsAfterParameterChangesAtTheInitialFloor)
{
    // Each channel is a 3-byte word: the level code in bits 0-8, the peak in bits 9-17 and clip in
    // bit 18. At the initial -84 floor, 399 + (200 << 9) + (1 << 18) = 0x5918F, sent as "8F 91
    // 05". In the NaN row the peak keeps 399.
    const FieldChange changes[] = {
        { "level 399, peak 200, clip on", { { 153, -84.0 }, { 169, -42.0 }, { 185, true } }, 0, "8F 91 05" },
        { "a peak rewrites bits 9-17 and keeps the level", { { 170, -42.0 } }, 3, "00 90 01" },
        { "clip off keeps level and peak", { { 171, -42.0 }, { 187, true }, { 187, false } }, 6, "00 90 01" },
        { "NaN level reads as the floor", { { 156, std::nan ("") } }, 9, "8F 1F 03" },
    };

    for (const auto& change : changes)
        expectFieldChange<HidNaPrms_LevelsData> (change, 0);

    expectFieldChange<HidNaPrms_LevelsData> (
        { "right screen channel 16", { { 216, -84.0 }, { 248, true } }, 45, "8F 1F 07" },
        1);
}

/** The data group of the left screen with its second configuration group, as the scheduler
    uses them: the configuration pass, then the floor refresh. */
struct LeftLevelsScreen
{
    // The table is created before both groups, which read their parameters from it.
    std::unique_ptr<TableManager> manager = makeDefaultTable();
    HidNaPrms_LevelsCfg config { *manager, 1 };
    HidNaPrms_LevelsData data { *manager, 0 };

    // Sets the lowest scale label (parameter 104), rebuilds the configuration frame so it holds
    // that label, then returns whether the data group took a new floor.
    bool setLowestLabel (int labelDb)
    {
        set (*manager, 104, labelDb);
        config.updateHidFrameIfChanged();
        return data.refreshScaleFloor (config);
    }

    // Sets the first channel's level (parameter 153), rebuilds the data frame and reads the low 9
    // bits of its first word, which hold the level code.
    int levelCodeFor (double levelDb)
    {
        set (*manager, 153, levelDb);
        data.updateHidFrameIfChanged();
        const auto* word = static_cast<const uint8_t*> (data.getHidFrame());
        return (word[0] | (word[1] << 8)) & 0x1FF;
    }
};

TEST (LevelsDataFrame, CodesFollowTheScreensLowestScaleLabel)
{
    struct Case
    {
        int labelDb;
        double levelDb;
        int code;
    };

    // For example, -59.9 dB over a -60 dB label gives 59.9 / 60 * 399 = 398.3, which becomes 398.
    // A 0 dB label makes every code 0.
    const Case cases[] = {
        { -42, 0.0, 0 },  { -42, -21.0, 200 },  { -42, -42.0, 399 },     { -42, -60.0, 399 },
        { -42, 3.0, 0 },  { -60, -30.0, 200 },  { -60, -59.9, 398 },     { 0, -50.0, 0 },
        { 0, -200.0, 0 }, { -42, HUGE_VAL, 0 }, { -42, -HUGE_VAL, 399 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.labelDb) + " dB label, level " + juce::String (c.levelDb));
        LeftLevelsScreen screen;
        EXPECT_TRUE (screen.setLowestLabel (c.labelDb));
        EXPECT_EQ (screen.data.getScaleFloorDb(), (float) c.labelDb);
        EXPECT_EQ (screen.levelCodeFor (c.levelDb), c.code);
    }
}

TEST (LevelsDataFrame, TheFloorStaysAtMinus84UntilTheLabelLeavesMinus24)
{
    LeftLevelsScreen screen;
    // A -24 label is not taken: the refresh returns false, the floor stays at -84, and -42 dB
    // still maps to the middle of the scale.
    EXPECT_FALSE (screen.setLowestLabel (-24));
    EXPECT_EQ (screen.data.getScaleFloorDb(), -84.0f);
    EXPECT_EQ (screen.levelCodeFor (-42.0), 200); // 199.5 rounds to the even 200

    // The default table's label is -42: the first refresh takes it.
    LeftLevelsScreen fresh;
    // The configuration frame has to be built before refreshScaleFloor, because the floor is read
    // from that frame.
    fresh.config.updateHidFrameIfChanged();
    EXPECT_TRUE (fresh.data.refreshScaleFloor (fresh.config));
    EXPECT_FALSE (fresh.data.refreshScaleFloor (fresh.config));
    EXPECT_EQ (fresh.data.getScaleFloorDb(), -42.0f);
}

TEST (LevelsDataFrame, ANewFloorAppliesToLaterConversionsOnly)
{
    LeftLevelsScreen screen;
    // The -42 dB level is converted at the -84 floor first. The -42 floor that comes after it must
    // not recode that level, because the level has not changed.
    screen.levelCodeFor (-42.0);
    screen.setLowestLabel (-42);
    screen.data.updateHidFrameIfChanged();

    const auto* word = static_cast<const uint8_t*> (screen.data.getHidFrame());
    // 0x31EC8 holds level 200 and peak 399.
    EXPECT_EQ (hex (word, 3), "C8 1E 03"); // still 200 at the old floor

    // The next new level is converted at the -42 floor, so -42.1 dB clamps to 399.
    EXPECT_EQ (screen.levelCodeFor (-42.1), 399);
}
} // namespace
