/*
 * Tests the hub's preset files: saving with a forced extension through a temporary file, scanning
 * a folder tree for presets, loading a saved preset into a second hub, rejecting unusable files,
 * and recognising the earlier format. The preset-folder override is static, so every
 * Drak_PluginInstance in the process sees it, including hubs a test builds itself. The fixture
 * points it at a fresh temporary folder in SetUp and clears it in TearDown. It also turns the
 * hub's message callback into one "title | message" string per message, which the tests compare
 * whole.
 */
#include "HubStateTestSupport.h"
#include "TemporaryFolder.h"
#include "hub/params/Drak_ParamIds.h"

using namespace qvtest;

namespace
{
/** A preset folder of its own for each test; the user's real folder is never touched. */
class PresetFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = qvtest::makeTemporaryFolder ("qv_hub_presets");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // folder that is not there.
        ASSERT_TRUE (folder.isDirectory());
        Drak_PluginInstance::setPresetFolderOverride (folder);

        // Replaces the hub's message display, so the tests see each message as text in `messages`
        // and nothing is shown.
        hub.showPresetMessage = [this] (const juce::String& title, const juce::String& message)
        { messages.add (title + " | " + message); };
    }

    void TearDown() override
    {
        // An empty File removes the override, so the next test starts from the default location
        // that the first test checks.
        Drak_PluginInstance::setPresetFolderOverride (juce::File());
        folder.deleteRecursively();
    }

    // Creates the parent folders first, so nested names such as "zeta/Deep/inner/last.qvrp" can be
    // written in one call; the returned file is used as a path or load target.
    juce::File write (const juce::String& relativePath, const juce::MemoryBlock& content)
    {
        const auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (content.getData(), content.getSize());
        return file;
    }

    /** Files left in the folder whose name says they were temporary. */
    int temporaryLeftovers() const
    {
        // The search is recursive, so a temporary file left inside a sub-folder is also counted.
        return folder.findChildFiles (juce::File::findFiles, true, "*_temp*").size();
    }

    juce::File folder;
    // Built as a fixture member before SetUp runs, so it exists before the override is set.
    Drak_PluginInstance hub;
    juce::StringArray messages;
};
} // namespace

TEST_F (PresetFiles, FolderSitsInTheUsersApplicationDataUnlessOverridden)
{
    EXPECT_EQ (Drak_PluginInstance::getPresetFolder(), folder);

    // Clearing the override here is harmless, because TearDown clears it again after the test.
    Drak_PluginInstance::setPresetFolderOverride (juce::File());
    const auto real = Drak_PluginInstance::getPresetFolder();
    EXPECT_EQ (real,
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("Audio")
                   .getChildFile ("Presets")
                   .getChildFile ("Quorvane")
                   .getChildFile ("QV Dialrack"));

    // Only checks that a chooser is built for this title and start folder; it is never launched.
    const auto chooser = hub.createPresetChooser ("Save preset...", folder);
    ASSERT_NE (chooser, nullptr);
}

TEST_F (PresetFiles, SavedNameAlwaysEndsInThePresetExtension)
{
    // Each chosen name maps to the expected name on disk; only the last extension is replaced, so
    // "Mix.final.bak" becomes "Mix.final.qvrp", and "Vocal" with no extension gains one.
    const struct
    {
        const char* chosen;
        const char* written;
    } cases[] = {
        { "Vocal", "Vocal.qvrp" },
        { "Vocal.txt", "Vocal.qvrp" },
        { "Vocal.qvrp", "Vocal.qvrp" },
        { "Mix.final.bak", "Mix.final.qvrp" },
    };

    // Nothing changes the hub between saves, so every written file must hold these same bytes.
    const auto state = stateOf (hub);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        ASSERT_TRUE (hub.savePresetFile (folder.getChildFile (c.chosen)));

        juce::MemoryBlock content;
        ASSERT_TRUE (folder.getChildFile (c.written).loadFileAsData (content));
        EXPECT_EQ (content, state);
        // A chosen name that differs from the written one, such as "Vocal.txt", must never be
        // created itself.
        EXPECT_FALSE (folder.getChildFile (c.chosen).existsAsFile() && juce::String (c.chosen) != c.written);
    }

    EXPECT_EQ (temporaryLeftovers(), 0);
    // An empty File cannot be saved and returns false.
    EXPECT_FALSE (hub.savePresetFile (juce::File()));
}

TEST_F (PresetFiles, AFailedSaveKeepsThePreviousPreset)
{
    // the target name is taken by a folder: the replacement fails after a complete write
    write ("Busy.qvrp/inside", juce::MemoryBlock ("x", 1));
    // "Busy.txt" maps to "Busy.qvrp", which is a directory, so the final replacement fails; the
    // save returns false and the directory is left as it was.
    EXPECT_FALSE (hub.savePresetFile (folder.getChildFile ("Busy.txt")));
    EXPECT_TRUE (folder.getChildFile ("Busy.qvrp").isDirectory());

    // a folder that does not exist cannot take the temporary file
    EXPECT_FALSE (hub.savePresetFile (folder.getChildFile ("missing").getChildFile ("P.qvrp")));
    // The save does not create a missing parent folder.
    EXPECT_FALSE (folder.getChildFile ("missing").exists());

    // Neither failed save leaves its temporary file behind.
    EXPECT_EQ (temporaryLeftovers(), 0);

    // an existing preset is replaced whole by a successful save
    const auto old = write ("Keep.qvrp", juce::MemoryBlock ("old content", 11));
    // Changes the state so the bytes checked below come from the current hub.
    hub.getDrakParamsManager().setNonAutomatableValue (nullptr, Drak_ParamId::screenBrightness, 12);
    // Saving over an existing ".qvrp" replaces its old 11 bytes with the full state.
    ASSERT_TRUE (hub.savePresetFile (old));
    juce::MemoryBlock content;
    ASSERT_TRUE (old.loadFileAsData (content));
    EXPECT_EQ (content, stateOf (hub));
}

TEST_F (PresetFiles, ScanListsSubfoldersFirstThenByPathIgnoringCase)
{
    const juce::MemoryBlock any ("x", 1);
    // Mixes presets with names the scan must skip: "notes.txt", "b.qvrp.bak" (its last extension
    // is not the preset one) and a folder that holds no presets.
    for (const auto* name : { "b.qvrp",
                              "A.qvrp",
                              "notes.txt",
                              "b.qvrp.bak",
                              "zeta/Deep/inner/last.qvrp",
                              "zeta/one.qvrp",
                              "Alpha/z.qvrp",
                              "Alpha/a.qvrp",
                              "empty/readme.md" })
        write (name, any);

    juce::Array<juce::File> found;
    Drak_PluginInstance::findPresetFiles (folder, found);

    juce::StringArray relative;
    for (const auto& file : found)
        relative.add (file.getRelativePathFrom (folder));

    // At each level sub-folders come before files, and names are compared ignoring case: "Alpha"
    // before "zeta", "A.qvrp" before "b.qvrp", and inside "zeta" the folder "Deep" before
    // "one.qvrp".
    EXPECT_EQ (relative,
               juce::StringArray ({ "Alpha/a.qvrp",
                                    "Alpha/z.qvrp",
                                    "zeta/Deep/inner/last.qvrp",
                                    "zeta/one.qvrp",
                                    "A.qvrp",
                                    "b.qvrp" }));

    juce::Array<juce::File> none;
    // A folder that does not exist adds nothing to the list.
    Drak_PluginInstance::findPresetFiles (folder.getChildFile ("absent"), none);
    EXPECT_TRUE (none.isEmpty());
}

TEST_F (PresetFiles, ScanListsEachRealFolderOnce)
{
    const juce::MemoryBlock any ("x", 1);
    // A second folder outside the preset folder, so links can lead out of the tree.
    const auto elsewhere = qvtest::makeTemporaryFolder ("qv_hub_presets_elsewhere");
    ASSERT_TRUE (elsewhere.isDirectory());
    elsewhere.getChildFile ("e.qvrp").replaceWithData (any.getData(), any.getSize());
    write ("top.qvrp", any);
    write ("sub/s.qvrp", any);

    // Links back to the top and to the sub-folder (each would repeat the tree below it), and two
    // to one folder outside.
    for (const auto& [name, target] :
         std::vector<std::pair<const char*, juce::File>> { { "back", folder },
                                                           { "sub/up", folder },
                                                           { "sub again", folder.getChildFile ("sub") },
                                                           { "out 1", elsewhere },
                                                           { "out 2", elsewhere } })
        ASSERT_TRUE (target.createSymbolicLink (folder.getChildFile (name), false)) << name;

    juce::Array<juce::File> found;
    // The scan follows links, but the expected list keeps each real folder once, reached by the
    // name that sorts first: "out 1" over "out 2" and "sub" over "sub again".
    Drak_PluginInstance::findPresetFiles (folder, found);

    juce::StringArray relative;
    for (const auto& file : found)
        relative.add (file.getRelativePathFrom (folder));

    // "back" and "sub/up" lead to the top, listed already; "out 2" and "sub again" to folders
    // listed through "out 1" and "sub".
    EXPECT_EQ (relative, juce::StringArray ({ "out 1/e.qvrp", "sub/s.qvrp", "top.qvrp" }));
    // Removes the outside folder by hand; the fixture's TearDown removes only its own folder.
    elsewhere.deleteRecursively();
}

TEST_F (PresetFiles, SavedPresetLoadsIntoAnotherHub)
{
    auto& params = hub.getDrakParamsManager();
    params.setNonAutomatableValue (nullptr, Drak_ParamId::screenBrightness, 21);
    params.setNonAutomatableValue (nullptr, Drak_ParamId::levelConfigName (0), "Kick");
    params.setValue (nullptr, 0, 0.0f); // kept in the current snapshot, 0
    // Parameter 9 holds a file path; this stored path is replaced on load by the path of the
    // loaded file, as checked below.
    params.setNonAutomatableValue (nullptr, 9, folder.getChildFile ("Selected then.qvrp").getFullPathName());
    // Saved without an extension, so the file on disk is "Drums.qvrp".
    ASSERT_TRUE (hub.savePresetFile (folder.getChildFile ("Drums")));

    Drak_PluginInstance other;
    auto& otherParams = other.getDrakParamsManager();
    juce::StringArray calls;
    int brightnessAtLastEnd = -1;
    // Records batch calls on the loading hub, to check how its begin and end calls nest.
    otherParams.onHardwareBatchBegin = [&calls] { calls.add ("begin"); };
    otherParams.onHardwareBatchEnd = [&]
    {
        calls.add ("end");
        brightnessAtLastEnd = (int) otherParams.getNonAutomatableValue (Drak_ParamId::screenBrightness);
    };

    // The load takes a full path as a string, not a juce::File.
    EXPECT_EQ (other.loadPresetFile (folder.getChildFile ("Drums.qvrp").getFullPathName()),
               Drak_PluginInstance::PresetLoadResult::loaded);
    // The values are read only after this wait succeeds.
    ASSERT_TRUE (waitForStateLoad (other.getDrakParamsManager()));

    EXPECT_EQ ((int) other.getDrakParamsManager().getNonAutomatableValue (Drak_ParamId::screenBrightness),
               21);
    EXPECT_EQ (
        other.getDrakParamsManager().getNonAutomatableValue (Drak_ParamId::levelConfigName (0)).toString(),
        "Kick");
    EXPECT_EQ (other.getDrakParamsManager().getValue (0), 0.0f);
    // The selection is the loaded file, not the one stored in it.
    EXPECT_EQ (otherParams.getNonAutomatableValue (9).toString(),
               folder.getChildFile ("Drums.qvrp").getFullPathName());
    // The load's own batch ends once the loaded values are in place.
    EXPECT_EQ (calls, juce::StringArray ({ "begin", "begin", "end", "end" }));
    // Two nested begin/end pairs are expected; the brightness read at the last end is already 21,
    // so code reacting to the end sees the loaded values.
    EXPECT_EQ (brightnessAtLastEnd, 21);
}

TEST_F (PresetFiles, UnusableFilesChangeNothing)
{
    auto& params = hub.getDrakParamsManager();
    params.setNonAutomatableValue (nullptr, Drak_ParamId::screenBrightness, 44);
    // Each case below must leave the hub equal to this snapshot.
    const auto before = HubSnapshot::of (hub);

    // A well-formed binary tree with another root type: the only case that yields otherType, and
    // the only one that shows a message.
    const auto otherProduct =
        write ("other.qvrp", Drak_HubState::toBinary (juce::ValueTree ("QV_KESTREL2_0_9_0_BUILD")));
    auto truncatedState = stateOf (hub);
    // Keeps the first half of a valid state, so the bytes start right but end early.
    truncatedState.setSize (truncatedState.getSize() / 2);

    const struct
    {
        const char* name;
        juce::String path;
        Drak_PluginInstance::PresetLoadResult result;
        bool message;
    } cases[] = {
        { "another root type",
          otherProduct.getFullPathName(),
          Drak_PluginInstance::PresetLoadResult::otherType,
          true },
        { "missing file",
          folder.getChildFile ("absent.qvrp").getFullPathName(),
          Drak_PluginInstance::PresetLoadResult::unreadable,
          false },
        { "empty file",
          write ("empty.qvrp", {}).getFullPathName(),
          Drak_PluginInstance::PresetLoadResult::unreadable,
          false },
        { "text file",
          write ("text.qvrp", juce::MemoryBlock ("hello preset", 12)).getFullPathName(),
          Drak_PluginInstance::PresetLoadResult::unreadable,
          false },
        { "truncated state",
          write ("half.qvrp", truncatedState).getFullPathName(),
          Drak_PluginInstance::PresetLoadResult::unreadable,
          false },
        { "a folder", folder.getFullPathName(), Drak_PluginInstance::PresetLoadResult::unreadable, false },
        { "relative path", "half.qvrp", Drak_PluginInstance::PresetLoadResult::unreadable, false },
        { "empty path", "", Drak_PluginInstance::PresetLoadResult::unreadable, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Messages are cleared per case so each case's check sees only its own.
        messages.clear();
        EXPECT_EQ (hub.loadPresetFile (c.path), c.result);
        // Runs pending message-thread work, so a message or change posted by the load would show
        // up in the checks below.
        pumpPending();

        EXPECT_TRUE (HubSnapshot::of (hub).sameAs (before));
        // A rejected file must not leave the manager in a loading state.
        EXPECT_FALSE (params.isStateLoading());

        if (c.message)
            EXPECT_EQ (messages,
                       juce::StringArray (
                           { "The preset file could not be opened. | It could be corrupt, from another "
                             "Quorvane plug-in, or it was written by an incompatible version of this "
                             "plug-in." }));
        else
            EXPECT_TRUE (messages.isEmpty());
    }
}

TEST_F (PresetFiles, EarlierFormatIsRecognisedByItsRootTypeOnly)
{
    juce::StringArray calls;
    hub.getDrakParamsManager().onHardwareBatchBegin = [&calls] { calls.add ("begin"); };
    hub.getDrakParamsManager().onHardwareBatchEnd = [&calls] { calls.add ("end"); };
    const auto before = HubSnapshot::of (hub);

    // The old-format tree here has only its root type and no content, yet it is accepted.
    EXPECT_TRUE (hub.loadDrak1Preset (
        write ("old.qvrp", Drak_HubState::toBinary (juce::ValueTree ("KESTREL_1_2_0")))));
    // An accepted old preset is applied as one begin/end batch.
    EXPECT_EQ (calls, juce::StringArray ({ "begin", "end" }));

    calls.clear();
    // The current format, junk bytes and an empty File are all refused with no batch, no message
    // and no change.
    EXPECT_FALSE (hub.loadDrak1Preset (write ("new.qvrp", stateOf (hub))));
    EXPECT_FALSE (hub.loadDrak1Preset (write ("junk.qvrp", juce::MemoryBlock ("junk", 4))));
    EXPECT_FALSE (hub.loadDrak1Preset (juce::File()));
    EXPECT_TRUE (calls.isEmpty());
    EXPECT_TRUE (messages.isEmpty());
    // The snapshot was taken before the accepted empty old preset, so that load changed no values
    // either.
    EXPECT_TRUE (HubSnapshot::of (hub).sameAs (before));
}
