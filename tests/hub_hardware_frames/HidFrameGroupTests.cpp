/*
 * Checks every frame group over the default table, in the order makeAllGroups builds them. For
 * each group it checks the report identifier, the bytes at construction, the bytes after the first
 * pass, and that a second pass changes nothing. Further tests check the two LED-bar
 * configurations' type bytes, updateHidFrameAll, the report layout from writeReport, and that
 * destroying the groups removes all their listeners.
 */
#include "FramesTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace framestest;

/** What each group holds after construction and after its first pass over the default table,
    in the order the bridge builds the groups. */
struct DefaultFrame
{
    int reportId;
    std::string start;
    std::string firstPass;
    // Offsets zeroed before the start bytes are compared, because their value varies between
    // constructions; the LED-bar configuration uses offsets 29 and 59.
    std::vector<int> unsteadyStartBytes = {}; // not compared at construction
};

std::string levelsMeter (const char* colour, const char* label)
{
    // Builds one meter's 14 bytes: nine fixed bytes, a three-byte colour, a label byte and a final
    // byte. Four meters give the 56 bytes that the frame starts as zeros.
    return std::string ("2D 2D 2D 00 00 00 00 00 00 ") + colour + " " + label + " 02";
}

std::string levelsConfig (const char* labels[4])
{
    return levelsMeter ("06 42 EF", labels[0]) + " " + levelsMeter ("0E E8 EC", labels[1]) + " "
           + levelsMeter ("EC AF 0B", labels[2]) + " " + levelsMeter ("C3 07 EF", labels[3]);
}

std::vector<DefaultFrame> defaultFrames()
{
    const auto clock = repeatHex ("17 3B 00 00 00 1F EA 6F 06 42 EF 01", 2);
    const auto kmtrScreen =
        "00 00 50 FB 50 FB 00 00 00 50 FB 50 FB 00 44 FD 50 FB 50 FB 00 00 00 50 FB 50 FB 00";
    const char* firstLabels[] = { "00", "FA", "F4", "EE" };
    const char* secondLabels[] = { "E8", "E2", "DC", "D6" };
    const auto lufs = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 18 FC 18 FC "
                      "30 30 3A 30 30 3A 30 30 3A 30 00 00 00 00 00 00 "
                      "52 45 41 44 59 00 00 00 00 00 00 00 00 00 00 00 "
                      "0C C8 F3 06 42 EF 0C";
    const std::string rtaStart = "00 00 00 00 00 00 00 00 00 FF 44 44 00 00 FF 03";
    const std::string rtaDefault = "00 F4 E8 DC D0 C4 B8 AC A0 53 E8 26 06 42 EF 03";
    const auto corr = repeatHex ("96 58 62 89 25", 8) + " F0 2A 36 06 42 EF 5E 05";
    const auto vuChannel = [] (char digit, const char* colour)
    { return "54 52 41 43 4B 20 3" + std::string (1, digit) + " 00 00 " + colour; };
    const auto dorroughName = [] (char side)
    { return "44 6F 72 72 6F 75 67 68 20 " + hex (&side, 1) + " " + repeatHex ("00", 16); };
    const auto dorroughStart =
        "44 6F 72 72 6F 75 67 68 20 74 65 78 74 20 74 65 73 74 " + repeatHex ("00", 8) + " 66 00 66";

    // The entries must match makeAllGroups one to one and in order, giving 23 entries with report
    // identifiers 193 and 195 to 216.
    return {
        { 193, repeatHex ("17 3B 00 00 00 FF FF FF FF FF FF 00", 2), clock },
        { 195, "3C 3C", "3C 3C" },
        { 196, repeatHex ("00", 56), std::string (kmtrScreen) + " " + kmtrScreen },
        { 197, repeatHex ("00", 56), levelsConfig (firstLabels) },
        { 198, repeatHex ("00", 56), levelsConfig (secondLabels) },
        { 199, repeatHex ("00", 56), levelsConfig (firstLabels) },
        { 200, repeatHex ("00", 56), levelsConfig (secondLabels) },
        { 201, repeatHex ("00", 48), repeatHex ("00 1E 03", 16) }, // level 0 dB, peak -200 dB at -84
        { 202, repeatHex ("00", 48), repeatHex ("00 1E 03", 16) },
        { 203, repeatHex ("00", 61), lufs },
        { 204, repeatHex ("00", 61), lufs },
        { 205, rtaStart + " " + rtaStart, rtaDefault + " " + rtaDefault },
        { 206, repeatHex ("00", 45), repeatHex ("8F 1F 03", 15) },
        { 207, repeatHex ("00", 45), repeatHex ("8F 1F 03", 15) },
        { 208, repeatHex ("00", 45), repeatHex ("8F 1F 03", 15) },
        { 209, repeatHex ("00", 45), repeatHex ("8F 1F 03", 15) },
        { 210, repeatHex ("00", 48), corr },
        { 211, repeatHex ("00", 48), corr },
        { 212,
          repeatHex ("00", 49),
          vuChannel ('1', "1F EA 6F") + " " + vuChannel ('2', "06 42 EF") + " " + vuChannel ('3', "EF 8B 0E")
              + " " + vuChannel ('4', "C3 07 EF") + " 02" },
        { 213,
          repeatHex ("00", 49),
          vuChannel ('5', "06 42 EF") + " " + vuChannel ('6', "1F EA 6F") + " " + vuChannel ('7', "C3 07 EF")
              + " " + vuChannel ('8', "EF 8B 0E") + " 02" },
        // Style 2 at -100 dB in the four-meter layout: tips (69, 109), (469, 109), (69, 349), (469, 349).
        { 214, repeatHex ("90 C1 03", 8), repeatHex ("45 B4 01 D5 B5 01 45 74 05 D5 75 05", 2) },
        { 215,
          dorroughStart + " 00 " + dorroughStart + " 00 00",
          dorroughName ('L') + " 06 42 EF 00 " + dorroughName ('R') + " 06 42 EF 00 00",
          { 29, 59 } },
        { 216, repeatHex ("01 00 C0 00 00 30 00 00 00 80", 2), repeatHex ("00", 20) },
    };
}

TEST (FrameGroups, StartAndFirstPassBytesOverTheDefaultTable)
{
    auto manager = makeDefaultTable();
    auto groups = makeAllGroups (*manager);
    const auto expected = defaultFrames();
    // Checked before the loop so that indexing expected cannot run past its end.
    ASSERT_EQ (groups.size(), expected.size());

    for (size_t i = 0; i < groups.size(); ++i)
    {
        auto& group = *groups[i].group;
        SCOPED_TRACE (groups[i].name + " " + std::to_string (group.reportId));
        EXPECT_EQ (group.reportId, expected[i].reportId);
        auto start = frameBytes (group);
        for (auto offset : expected[i].unsteadyStartBytes)
            start[(size_t) offset] = 0;
        EXPECT_EQ (hex (start.data(), (int) start.size()), expected[i].start);

        // The first pass must report a change for every group, and the second pass must report
        // none and leave the same bytes.
        EXPECT_TRUE (group.updateHidFrameIfChanged());
        EXPECT_EQ (frameHex (group), expected[i].firstPass);

        EXPECT_FALSE (group.updateHidFrameIfChanged());
        EXPECT_EQ (frameHex (group), expected[i].firstPass);
    }
}

TEST (FrameGroups, LedBarConfigurationsStartWithTypesCyclingOverTheProcess)
{
    auto manager = makeDefaultTable();
    // Both groups are built one after the other on one table, so their four type bytes are checked
    // in construction order.
    HidNaPrms_DorroughCfg first (*manager), second (*manager);

    int previous = -1;
    for (auto* group : { &first, &second })
    {
        for (int offset : { 29, 59 })
        {
            const int type = static_cast<const uint8_t*> (group->getHidFrame())[offset];
            EXPECT_LT (type, 3);
            if (previous >= 0)
            {
                // Each type is expected to be the one after the previous type, wrapping at 3. So
                // after 2 the next must be 0.
                EXPECT_EQ (type, (previous + 1) % 3);
            }
            previous = type;
        }
    }
}

TEST (FrameGroups, WriteAllRewritesEveryFieldFromTheCurrentValues)
{
    auto manager = makeDefaultTable();
    for (auto& [name, group, rows] : makeAllGroups (*manager))
    {
        SCOPED_TRACE (name);
        // updateHidFrameAll writes every field, so the next changed-only pass must report nothing.
        // A second full write must give the same bytes.
        group->updateHidFrameAll();
        const auto written = frameHex (*group);
        EXPECT_FALSE (group->updateHidFrameIfChanged());
        group->updateHidFrameAll();
        EXPECT_EQ (frameHex (*group), written);
    }
}

TEST (FrameGroups, AReportCarriesTheIdentifierTheFrameAndZeros)
{
    auto manager = makeDefaultTable();
    for (auto& [name, group, rows] : makeAllGroups (*manager))
    {
        SCOPED_TRACE (name);
        group->updateHidFrameAll();

        std::array<uint8_t, HidNaPrm::reportSize> report;
        // Filling with 0xAA shows any byte that writeReport does not overwrite.
        report.fill (0xAA);
        group->writeReport (report);

        const int size = group->getHidFrameSize();
        EXPECT_EQ (report[0], (uint8_t) group->reportId);
        EXPECT_EQ (hex (report.data() + 1, size), frameHex (*group));
        // After the identifier and the frame, every byte up to reportSize must be zero. For a
        // 61-byte frame that is from index 62 to the end.
        EXPECT_EQ (hex (report.data() + 1 + size, HidNaPrm::reportSize - 1 - size),
                   repeatHex ("00", HidNaPrm::reportSize - 1 - size));
    }
}

TEST (FrameGroups, DestroyingTheGroupsLeavesNoListenerBehind)
{
    auto manager = makeDefaultTable();
    // The returned vector is a temporary that is destroyed at the end of this statement. So every
    // group's destructor has run before the listener counts are read.
    makeAllGroups (*manager);

    for (int id = 0; id < manager->getNumNonAutomatableParameters(); ++id)
        EXPECT_EQ (manager->listenerCount (id), 0) << id;
}
} // namespace
