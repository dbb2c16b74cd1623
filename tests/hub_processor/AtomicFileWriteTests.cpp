// The one way the hub writes its files (settings, presets): whole or not at all.

#include "TemporaryFolder.h"
#include "hub/processor/AtomicFileWrite.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Gives each test a fresh temporary folder, which is removed with everything in it at teardown.
class AtomicFileWriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = qvtest::makeTemporaryFolder ("qv_atomic_write");
        ASSERT_TRUE (folder.isDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Counts files and folders anywhere under the folder whose names match *_temp*, the pattern
    // these tests treat as a temporary left behind by a write.
    int temporaryLeftovers() const
    {
        return folder.findChildFiles (juce::File::findFiles | juce::File::findDirectories, true, "*_temp*")
            .size();
    }

    juce::File folder;
};
} // namespace

TEST_F (AtomicFileWriteTest, TheTargetHoldsTheNewBytesOrStaysAsItWas)
{
    struct Case
    {
        const char* what;
        juce::String target;
        std::function<void (const juce::File&)> before;
        juce::String content;
        bool written;
    };

    // The cases share one folder but use distinct names, so an earlier case cannot touch a later
    // target.
    const Case cases[] = {
        { "a new file", "new.bin", [] (const juce::File&) {}, "fresh", true },
        { "a longer file replaced whole",
          "long.bin",
          [] (const juce::File& f) { f.replaceWithText (juce::String::repeatedString ("old ", 100)); },
          "short",
          true },
        { "no bytes", "empty.bin", [] (const juce::File& f) { f.replaceWithText ("old"); }, "", true },
        { "a folder under the name",
          "busy",
          [] (const juce::File& f) { f.getChildFile ("inside").create(); },
          "never",
          false },
        { "a folder that is missing", "missing/file.bin", [] (const juce::File&) {}, "never", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto target = folder.getChildFile (c.target);
        // before prepares whatever already sits at the target; wasFolder records whether that is a
        // folder, so a refused write can be checked to leave it in place.
        c.before (target);
        const auto wasFolder = target.isDirectory();
        const auto bytes = c.content.toStdString();

        // replaceWith reports whether the bytes landed; a folder in the way or a missing parent
        // folder must give false.
        EXPECT_EQ (AtomicFileWrite::replaceWith (target, bytes.data(), bytes.size()), c.written);

        if (c.written)
            EXPECT_EQ (target.loadFileAsString(), c.content);
        else
            EXPECT_EQ (target.isDirectory(), wasFolder) << "what was there stays";

        // A failed write into missing/ must not create the parent folder, and no case may leave a
        // temporary behind.
        EXPECT_FALSE (folder.getChildFile ("missing").exists());
        EXPECT_EQ (temporaryLeftovers(), 0);
    }
}
