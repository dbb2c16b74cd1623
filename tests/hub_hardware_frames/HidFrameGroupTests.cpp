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
};

std::string levelsMeter (const char* colour, const char* label)
{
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
    };
}

TEST (FrameGroups, StartAndFirstPassBytesOverTheDefaultTable)
{
    auto manager = makeDefaultTable();
    auto groups = makeAllGroups (*manager);
    const auto expected = defaultFrames();
    ASSERT_EQ (groups.size(), expected.size());

    for (size_t i = 0; i < groups.size(); ++i)
    {
        auto& group = *groups[i].group;
        SCOPED_TRACE (groups[i].name + " " + std::to_string (group.reportId));
        EXPECT_EQ (group.reportId, expected[i].reportId);
        EXPECT_EQ (frameHex (group), expected[i].start);

        EXPECT_TRUE (group.updateHidFrameIfChanged());
        EXPECT_EQ (frameHex (group), expected[i].firstPass);

        EXPECT_FALSE (group.updateHidFrameIfChanged());
        EXPECT_EQ (frameHex (group), expected[i].firstPass);
    }
}

TEST (FrameGroups, WriteAllRewritesEveryFieldFromTheCurrentValues)
{
    auto manager = makeDefaultTable();
    for (auto& [name, group, rows] : makeAllGroups (*manager))
    {
        SCOPED_TRACE (name);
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
        report.fill (0xAA);
        group->writeReport (report);

        const int size = group->getHidFrameSize();
        EXPECT_EQ (report[0], (uint8_t) group->reportId);
        EXPECT_EQ (hex (report.data() + 1, size), frameHex (*group));
        EXPECT_EQ (hex (report.data() + 1 + size, HidNaPrm::reportSize - 1 - size),
                   repeatHex ("00", HidNaPrm::reportSize - 1 - size));
    }
}

TEST (FrameGroups, DestroyingTheGroupsLeavesNoListenerBehind)
{
    auto manager = makeDefaultTable();
    makeAllGroups (*manager);

    for (int id = 0; id < manager->getNumNonAutomatableParameters(); ++id)
        EXPECT_EQ (manager->listenerCount (id), 0) << id;
}
} // namespace
