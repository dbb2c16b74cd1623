/*
 * Tests the per-user settings singleton QvSettingsFile together with Drak_ParamsManager: creating
 * the file, sharing values between hubs, writing only real changes, checking stored values,
 * recovering from bad files, replacing the file whole, and writing at shutdown. The file's path
 * comes from getLocation. The fixture deletes the singleton and the file's folder before and after
 * each test, so each test starts with neither. A change updates the in-memory tree at once and
 * sets isUpdatePending; the file is written later, so tests either pump the message loop until the
 * flag clears or call saveNow.
 */
#include "QvMessagePump.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/QvSettingsFile.h"

#include <gtest/gtest.h>

namespace
{
/** Each test starts with no settings singleton and no settings file. */
class SettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The singleton is deleted before the folder because deleting it writes a pending change,
        // as the shutdown test shows; done the other way, that write could bring the file back.
        juce::QvSettingsFile::deleteInstance();
        file = juce::QvSettingsFile::getLocation();
        // Removing the whole folder, not just the file, also lets the first test check that a hub
        // creates the folder.
        file.getParentDirectory().deleteRecursively();
    }

    void TearDown() override
    {
        juce::QvSettingsFile::deleteInstance();
        file.getParentDirectory().deleteRecursively();
    }

    juce::ValueTree readFile() const
    {
        // A file that cannot be opened reads as an invalid tree, so hasProperty and getProperty on
        // it simply fail.
        juce::FileInputStream in (file);
        return in.openedOk() ? juce::ValueTree::readFromStream (in) : juce::ValueTree();
    }

    void writeFile (const void* data, size_t size) const
    {
        // SetUp deleted the folder, so it is created again before writing.
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (data, size));
    }

    void writeTree (const juce::ValueTree& tree) const
    {
        // Uses the same binary ValueTree format that readFile reads back.
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        writeFile (out.getData(), out.getDataSize());
    }

    // Static, so lambdas that capture nothing, like the pumpUntil conditions, can call it.
    static juce::QvSettingsFile& settings() { return *juce::QvSettingsFile::getInstance(); }

    juce::File file;
};
} // namespace

TEST_F (SettingsFile, FirstHubCreatesTheFolderAndAnEmptyTree)
{
    // Neither the folder nor the file exists until the first hub is built.
    ASSERT_FALSE (file.getParentDirectory().exists());
    Drak_ParamsManager hub;

    const auto tree = readFile();
    ASSERT_TRUE (tree.isValid());
    EXPECT_TRUE (tree.hasType ("Dialrack"));
    EXPECT_EQ (tree.getNumProperties(), 0);
    EXPECT_EQ (tree.getNumChildren(), 0);
    // The singleton uses the overridden location, not a default one.
    EXPECT_EQ (settings().getFilePath(), file.getFullPathName());
}

TEST_F (SettingsFile, ASettingChangedInOneHubIsTheNextHubsInitialValue)
{
    // Stored as an int because equalsWithSameType also compares the var's type.
    const juce::var purple ((int) 0xff8010c0);
    {
        Drak_ParamsManager first;
        first.setNonAutomatableValue (nullptr, Drak_ParamId::clockColour.left, purple);

        // a second hub built before the save ran still sees the change
        Drak_ParamsManager second;
        EXPECT_TRUE (
            second.getNonAutomatableValue (Drak_ParamId::clockColour.left).equalsWithSameType (purple));
    }

    // Waits for the asynchronous save to put the left clock colour into the file.
    ASSERT_TRUE (qvtest::pumpUntil ([this] { return readFile().hasProperty ("CLOCK_COLOUR_SCR-L"); }));

    // a new process: the singleton is gone, the file stays
    juce::QvSettingsFile::deleteInstance();
    Drak_ParamsManager third;
    EXPECT_TRUE (third.getNonAutomatableValue (Drak_ParamId::clockColour.left).equalsWithSameType (purple));
    // A setting that was never changed falls back to its default, even though the file exists.
    EXPECT_TRUE (third.getNonAutomatableValue (Drak_ParamId::clockColour.right)
                     .equalsWithSameType ((int) 0xff6fea1f)); // never set: default
}

TEST_F (SettingsFile, OnlyARealChangeOfASettingIsWritten)
{
    Drak_ParamsManager hub;
    // Building a hub by itself schedules no write.
    ASSERT_FALSE (settings().isUpdatePending());

    hub.setNonAutomatableValue (nullptr, Drak_ParamId::editorSize, 1.5);
    // The in-memory tree changes at once; the file only after the pending update runs.
    EXPECT_TRUE (settings().getTree().getProperty ("EDITOR_SIZE").equalsWithSameType (1.5));
    EXPECT_TRUE (settings().isUpdatePending());
    ASSERT_TRUE (qvtest::pumpUntil ([] { return ! settings().isUpdatePending(); }));
    EXPECT_TRUE (readFile().getProperty ("EDITOR_SIZE").equalsWithSameType (1.5));

    hub.setNonAutomatableValue (nullptr, Drak_ParamId::editorSize, 1.5); // same value: nothing to write
    EXPECT_FALSE (settings().isUpdatePending());

    // parameters outside the nine never touch the file
    for (auto id : { 8, 18, 20, 497, 499, 506 })
        hub.setNonAutomatableValue (nullptr, id, 3);
    EXPECT_FALSE (settings().isUpdatePending());
    // After all these calls the tree holds only EDITOR_SIZE.
    EXPECT_EQ (settings().getTree().getNumProperties(), 1);
}

TEST_F (SettingsFile, StoredValuesOverrideDefaultsWhenTheyAreOfTheRightKind)
{
    juce::ValueTree tree ("Dialrack");
    tree.setProperty ("EDITOR_SIZE", 1.25, nullptr);
    tree.setProperty ("HINTS_VISIBLE", true, nullptr);
    tree.setProperty ("CLOCK_TIME_FORMAT_12/24_-_SCR_R", 0, nullptr);
    tree.setProperty ("CLOCK_COLOUR_SCR-R", "purple", nullptr); // a text where a colour belongs
    // NaN is a double like a valid position, so it must be refused by its value, not by its type.
    tree.setProperty ("DRAK_CHOOSER_LAYOUT_BAR_POSITION", std::nan (""), nullptr); // not a position
    tree.setProperty ("SCREEN_BRIGHTNESS", 7, nullptr); // not a setting
    writeTree (tree);

    Drak_ParamsManager hub;

    // 7, 10 and 505 take the stored values. 26 and 498 keep their defaults because a text or NaN
    // was stored. 18 is expected at 50, not the stored 7. 504 was never stored. The default at 498
    // is the float 0.3f widened to double, so the comparison needs that exact value.
    const struct
    {
        int id;
        juce::var value;
    } expected[] = {
        { 7, 1.25 }, { 10, true }, { 505, 0 }, { 26, (int) 0xff6fea1f }, { 498, (double) 0.3f },
        { 18, 50 },  { 504, 1 },
    };

    for (const auto& e : expected)
        EXPECT_TRUE (hub.getNonAutomatableValue (e.id).equalsWithSameType (e.value)) << e.id;
}

TEST_F (SettingsFile, StoredValuesOutsideTheirRangeAreLimitedAsAStatesWould)
{
    const struct
    {
        // Each case pairs a stored property and value with the parameter id and the value the hub
        // must report.
        const char* property;
        juce::var stored;
        int id;
        juce::var expected;
    } cases[] = {
        { "CLOCK_COLOUR_SCR-L", 1.0e300, 21, (int) 0xff6fea1f }, // no colour: the default
        { "CLOCK_ALARM_COLOUR_SCR-R",
          (juce::int64) 0x1ffff0000LL,
          27,
          (int) 0xffff0000 }, // the 32-bit pattern
        { "CLOCK_TIME_FORMAT_12/24_-_SCR_L", 7, 504, 1 },
        { "CLOCK_TIME_FORMAT_12/24_-_SCR_R", -3.0, 505, 0 },
        { "HINTS_VISIBLE", 5, 10, true },
    };

    juce::ValueTree tree ("Dialrack");
    for (const auto& c : cases)
        tree.setProperty (c.property, c.stored, nullptr);
    writeTree (tree);

    Drak_ParamsManager hub;

    for (const auto& c : cases)
        EXPECT_TRUE (hub.getNonAutomatableValue (c.id).equalsWithSameType (c.expected))
            << c.property << " reads " << hub.getNonAutomatableValue (c.id).toString();
}

TEST_F (SettingsFile, AnUnreadableOrForeignFileStartsAFreshTree)
{
    const char garbage[] = "this is not a value tree at all";
    juce::ValueTree foreign ("QV_DIALRACK_1_0_0_BUILD");
    foreign.setProperty ("EDITOR_SIZE", 2.0, nullptr);
    juce::MemoryOutputStream foreignBytes;
    foreign.writeToStream (foreignBytes);

    // Settings trees that JUCE's plain reader would take (in part, or after a very long loop): a
    // stored size of 2.0 must never reach the parameter.
    const auto settingsBytes = [] (const juce::String& padding)
    {
        juce::ValueTree stored ("Dialrack");
        stored.setProperty ("EDITOR_SIZE", 2.0, nullptr);
        if (padding.isNotEmpty())
            stored.setProperty ("PADDING", padding, nullptr);
        juce::MemoryOutputStream out;
        stored.writeToStream (out);
        return out.getMemoryBlock();
    };

    auto trailing = settingsBytes ({});
    // A complete valid tree followed by 5 extra bytes.
    trailing.append ("\x05junk", 5);

    // the tree's property count, read as 0x7fffffff, runs far past its bytes
    juce::MemoryBlock countPastTheEnd;
    {
        // false makes the stream overwrite the block rather than append to it; the bytes are a
        // tree name, a huge property count and then just one property.
        juce::MemoryOutputStream out (countPastTheEnd, false);
        out.writeString ("Dialrack");
        out.writeCompressedInt (0x7fffffff);
        out.writeString ("EDITOR_SIZE");
        juce::var (2.0).writeToStream (out);
    }

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "garbage", juce::MemoryBlock (garbage, sizeof (garbage)) },
        { "foreign tree", foreignBytes.getMemoryBlock() },
        { "bytes after the tree", trailing },
        { "a count past the end", countPastTheEnd },
        { "larger than a settings file may be",
          settingsBytes (juce::String::repeatedString ("x", (int) juce::QvSettingsFile::maxFileBytes)) },
    };

    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        // Without a fresh singleton the next hub would reuse the tree already in memory instead of
        // reading the bad file.
        juce::QvSettingsFile::deleteInstance();
        writeFile (bytes.getData(), bytes.getSize());

        Drak_ParamsManager hub;
        // 1.0 is the default size, so the stored 2.0 was not used.
        EXPECT_TRUE (hub.getNonAutomatableValue (Drak_ParamId::editorSize).equalsWithSameType (1.0));
        ASSERT_TRUE (settings().getTree().hasType ("Dialrack"));

        // the next change writes a valid tree over the bad file
        hub.setNonAutomatableValue (nullptr, Drak_ParamId::hintsVisible, true);
        // Waits until the pending write of the hints change has run.
        ASSERT_TRUE (qvtest::pumpUntil ([] { return ! settings().isUpdatePending(); }));
        const auto tree = readFile();
        EXPECT_TRUE (tree.hasType ("Dialrack"));
        EXPECT_TRUE (tree.getProperty ("HINTS_VISIBLE").equalsWithSameType (true));
    }
}

TEST_F (SettingsFile, ASaveReplacesTheFileWholeAndNeverRewritesItInPlace)
{
    Drak_ParamsManager hub;
    hub.setNonAutomatableValue (nullptr, Drak_ParamId::editorSize, 1.5);
    // saveNow writes synchronously, so the file exists when the stream below opens it.
    ASSERT_TRUE (settings().saveNow());

    // A reader that opened the old file keeps reading the old file whole: the new content went to
    // another file that was renamed over it, so a failed write cannot truncate the settings.
    juce::FileInputStream oldFile (file);
    ASSERT_TRUE (oldFile.openedOk());

    hub.setNonAutomatableValue (nullptr, Drak_ParamId::editorSize, 2.5);
    ASSERT_TRUE (settings().saveNow());

    EXPECT_TRUE (
        juce::ValueTree::readFromStream (oldFile).getProperty ("EDITOR_SIZE").equalsWithSameType (1.5));
    EXPECT_TRUE (readFile().getProperty ("EDITOR_SIZE").equalsWithSameType (2.5));
    // Exactly one visible entry remains in the folder, the settings file itself.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                                    | juce::File::ignoreHiddenFiles,
                                                                "*"),
               1);
    // No hidden dot-file is left in the folder either.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}

TEST_F (SettingsFile, AChangeStillPendingAtShutdownIsWritten)
{
    {
        Drak_ParamsManager hub;
        hub.setNonAutomatableValue (nullptr, Drak_ParamId::clockTimeFormat.left, 0);
        // The hub is destroyed with the write still pending; only the singleton holds it.
        ASSERT_TRUE (settings().isUpdatePending());
    }

    juce::QvSettingsFile::deleteInstance(); // what JUCE's shutdown does
    // The value was written when the singleton was deleted, with no message pumping.
    EXPECT_TRUE (readFile().getProperty ("CLOCK_TIME_FORMAT_12/24_-_SCR_L").equalsWithSameType (0));
}
