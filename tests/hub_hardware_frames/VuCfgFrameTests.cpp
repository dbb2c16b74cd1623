/*
 * Checks the VU configuration group of each screen. The group holds a written frame built from
 * parameters and a sent frame, and writeFrameName changes only the first channel name of the sent
 * frame. getChannelName returns the full texts, unlike the frames. A screen argument of 2 ends up
 * with screen 1's report and names.
 */
#include "FieldChangeRunner.h"

namespace
{
using namespace framestest;

// One character that takes two UTF-8 bytes, used to show that names are cut by bytes.
const juce::String eAcute = juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"));

TEST (VuConfigFrame, FieldsAfterParameterChanges)
{
    // Names keep 8 bytes and a NUL. Colour 0x12345678 is sent as its low three bytes, low byte
    // first. Style 5 gives 1 and style 7 gives 3 further below, which keeps the low two bits.
    const FieldChange changes[] = {
        { "ten letters send eight", { { 335, "ABCDEFGHIJ" } }, 0, "41 42 43 44 45 46 47 48 00" },
        { "eight two-byte characters send four",
          { { 337, juce::String::repeatedString (eAcute, 8) } },
          12,
          "C3 A9 C3 A9 C3 A9 C3 A9 00" },
        { "an empty name", { { 339, "" } }, 24, repeatHex ("00", 9) },
        { "colour", { { 342, 0x12345678 } }, 45, "78 56 34" },
        { "style 5 is sent as 1", { { 351, 5 } }, 48, "01" },
    };

    for (const auto& change : changes)
        expectFieldChange<HidNaPrms_VuCfg> (change, 0);

    expectFieldChange<HidNaPrms_VuCfg> (
        { "right screen name", { { 349, "R" } }, 36, "52 00 00 00 00 00 00 00 00" },
        1);
}

TEST (VuConfigFrame, TheStyleReachesBothFramesOfBothScreens)
{
    auto manager = makeDefaultTable();
    HidNaPrms_VuCfg left (*manager, 0), right (*manager, 1);
    left.updateHidFrameIfChanged();
    right.updateHidFrameIfChanged();

    // Parameter 351 is one style shared by both screens. Each group must report a change and carry
    // the style in its written frame and its sent frame.
    set (*manager, 351, 7);
    for (auto* group : { &left, &right })
    {
        EXPECT_TRUE (group->updateHidFrameIfChanged());
        EXPECT_EQ (group->getWrittenFrame().style, 3);
        EXPECT_EQ (group->getSentFrame().style, 3);
    }
}

TEST (VuConfigFrame, ChannelNamesAreTheFullTexts)
{
    auto manager = makeDefaultTable();
    HidNaPrms_VuCfg group (*manager, 1);
    set (*manager, 343, "ABCDEFGHIJ");
    set (*manager, 345, juce::String::repeatedString (eAcute, 8));
    set (*manager, 347, "");

    // The fourth channel keeps the default table's name. Indexes outside 0..3 give "undef".
    const juce::String expected[] = { "ABCDEFGHIJ", juce::String::repeatedString (eAcute, 8), "", "TRACK 8" };
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ (group.getChannelName (channel), expected[channel]) << channel;

    EXPECT_EQ (group.getChannelName (4), "undef");
    EXPECT_EQ (group.getChannelName (-1), "undef");
}

TEST (VuConfigFrame, WriteFrameNameChangesOnlyTheFirstSentLabel)
{
    auto manager = makeDefaultTable();
    HidNaPrms_VuCfg group (*manager, 0);
    group.updateHidFrameIfChanged();
    auto& sent = group.getSentFrame();
    // The sent frame starts as a copy of the written one, so any byte writeFrameName touches
    // outside the first name shows up against the snapshots.
    sent = group.getWrittenFrame();

    const auto writtenBefore = hex (&group.getWrittenFrame(), 49);
    const auto sentTailBefore = hex (&sent.channels[0].colour, 40);

    const struct
    {
        juce::String label;
        std::string name;
    } cases[] = {
        { "M-TRACK 12", "4D 2D 54 52 41 43 4B 20 00" },
        { "L-" + juce::String::repeatedString (eAcute, 8), "4C 2D C3 A9 C3 A9 C3 A9 00" },
        { "", repeatHex ("00", 9) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        group.writeFrameName (c.label);
        // Only the first 9-byte name of the sent frame changes. The bytes from the first colour
        // onwards and the whole 49-byte written frame stay the same, even when the label is cut
        // inside a character.
        EXPECT_EQ (hex (sent.channels[0].name, 9), c.name);
        EXPECT_EQ (hex (&sent.channels[0].colour, 40), sentTailBefore);
        EXPECT_EQ (hex (&group.getWrittenFrame(), 49), writtenBefore);
    }
}

TEST (VuConfigFrame, ScreenArgumentsOtherThanZeroAndOne)
{
    auto manager = makeDefaultTable();
    HidNaPrms_VuCfg group (*manager, 2);
    // Screen 2 gets report 192 and channel names starting at "TRACK 5", the same as screen 1.
    EXPECT_EQ (group.reportId, 192);
    EXPECT_EQ (group.getChannelName (0), "TRACK 5");
}
} // namespace
