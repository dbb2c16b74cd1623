#include "FramesTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace framestest;

// A message thread sets a loudness message over and over while this thread, as the device
// thread, writes the frame: every text it writes is one whole value, never a mixture.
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
    bool allWhole = true;
    while (! writerDone.load())
    {
        if (group.updateHidFrameIfChanged())
            ++passesWithAChange;
        allWhole = allWhole && isWhole (field);
    }
    writer.join();

    group.updateHidFrameIfChanged();
    EXPECT_TRUE (allWhole);
    EXPECT_GT (passesWithAChange, 0);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (field)), texts[(sets - 1) % 3].toStdString());
}
} // namespace
