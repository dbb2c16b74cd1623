#include "FramesTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace framestest;

// A message thread sets a loudness message over and over while this thread, as the device
// thread, writes the frame: every text it writes is one whole value, never a mixture. Until the
// field's first write it holds zeros: a pass that finds the word busy leaves it to the next pass.
TEST (BindingConcurrency, ATextIsNeverSeenTorn)
{
    constexpr int messageIndex = 271;
    constexpr int messageOffset = 22;
    constexpr int sets = 20000;
    const juce::String texts[] = { "AAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBB", "CCCCCCC" };

    auto manager = makeDefaultTable();
    HidNaPrms_LufsData group (*manager, 0);
    const auto* field = static_cast<const uint8_t*> (group.getHidFrame()) + messageOffset;

    const auto isWhole = [&texts] (const uint8_t* bytes)
    {
        const std::string text (reinterpret_cast<const char*> (bytes));
        for (auto& t : texts)
            if (text == t.toStdString())
                return bytes[15] == 0
                       && std::all_of (bytes + t.length(), bytes + 16, [] (uint8_t b) { return b == 0; });
        return text == "00:00:00:0";
    };

    std::atomic<bool> writerDone { false };
    std::thread writer (
        [&]
        {
            for (int i = 0; i < sets; ++i)
                set (*manager, messageIndex, texts[i % 3]);
            writerDone = true;
        });

    int passesWithAChange = 0;
    bool allWhole = true, written = false;
    while (! writerDone.load())
    {
        if (group.updateHidFrameIfChanged())
            ++passesWithAChange;
        written = written || std::any_of (field, field + 16, [] (uint8_t b) { return b != 0; });
        allWhole = allWhole && (! written || isWhole (field));
    }
    writer.join();

    group.updateHidFrameIfChanged();
    EXPECT_TRUE (allWhole);
    EXPECT_GT (passesWithAChange, 0);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (field)), texts[(sets - 1) % 3].toStdString());
}

// The message thread renames a VU channel and switches the LED-bar type while this thread, as the
// device thread, reads the name in full, writes frames and converts levels.
TEST (BindingConcurrency, NamesAndTypesChangeWhileTheDeviceSideReads)
{
    constexpr int sets = 5000;
    const juce::String names[] = { "THE FIRST NAME OF A CHANNEL", "SECOND" };
    const int types[] = { 0, 2 };

    auto manager = makeDefaultTable();
    HidNaPrms_VuCfg vuConfig (*manager, 0);
    HidNaPrms_DorroughData leds (*manager);

    std::atomic<bool> writerDone { false };
    std::thread writer (
        [&]
        {
            for (int i = 0; i < sets; ++i)
            {
                set (*manager, 335, names[i % 2]);
                set (*manager, 364, types[i % 2]);
            }
            writerDone = true;
        });

    bool namesWhole = true, masksMatchAType = true;
    for (int pass = 0; ! writerDone.load(); ++pass)
    {
        vuConfig.updateHidFrameIfChanged();
        const auto name = vuConfig.getChannelName (0);
        namesWhole = namesWhole && (name == names[0] || name == names[1] || name == "TRACK 1");
        vuConfig.writeFrameName ("M-" + name);

        const auto levelDb = pass % 2 == 0 ? -3.0f : -12.5f;
        set (*manager, 366, levelDb);
        leds.updateHidFrameIfChanged();
        const auto* bytes = static_cast<const uint8_t*> (leds.getHidFrame());
        const int lowerA = (bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)) & 0xFFFFF;
        masksMatchAType = masksMatchAType
                          && (lowerA == HidDorroughData::ledMask (levelDb, -25.0f, -6.0f)
                              || lowerA == HidDorroughData::ledMask (levelDb, -20.0f, -1.0f));
    }
    writer.join();

    EXPECT_TRUE (namesWhole);
    EXPECT_TRUE (masksMatchAType);
    EXPECT_EQ (vuConfig.getChannelName (0), names[(sets - 1) % 2]);
}
} // namespace
