// The bar's preset list and menu on a folder tree of its own (links back into the tree
// included), the selection, the arrows at both ends and the name that follows "SELECTED PRESET".

#include "MenuBarFixture.h"
#include "TemporaryFolder.h"

namespace
{
using namespace qvtest;
namespace ParamId = Drak_ParamId;

class PresetMenuTest : public MenuBarFixture
{
protected:
    void SetUp() override
    {
        folder = makeTemporaryFolder ("qv_presets");
        outside = makeTemporaryFolder ("qv_presets_outside");
        aside = makeTemporaryFolder ("qv_presets_aside");
        ASSERT_TRUE (folder.isDirectory() && outside.isDirectory() && aside.isDirectory());
        Drak_PluginInstance::setPresetFolderOverride (folder);

        // Presets that hold a hub state, so a selection has something to load.
        for (const auto* name : { "B/in B.qvrp", "a/in a.qvrp", "a/deeper/deep.qvrp", "c.qvrp", "D.qvrp" })
            writePreset (folder.getChildFile (name));
        writePreset (outside.getChildFile ("out.qvrp"));

        folder.getChildFile ("empty").createDirectory();
        folder.getChildFile ("other/readme.txt").create();
        folder.getChildFile ("notes.txt").create();
        folder.getChildFile ("c.qvrp.bak").create();

        // Two links back to the top, and two to one folder outside the tree.
        for (const auto& [name, target] :
             std::vector<std::pair<const char*, juce::File>> { { "loop", folder },
                                                               { "loop again", folder },
                                                               { "ext 1", outside },
                                                               { "ext 2", outside } })
            ASSERT_TRUE (target.createSymbolicLink (folder.getChildFile (name), false)) << name;

        MenuBarFixture::SetUp();
    }

    void TearDown() override
    {
        MenuBarFixture::TearDown();
        Drak_PluginInstance::setPresetFolderOverride ({});
        folder.deleteRecursively();
        outside.deleteRecursively();
        aside.deleteRecursively();
    }

    /** Each preset stores its own brightness, so a load shows which one arrived. */
    void writePreset (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        Drak_PluginInstance writer;
        writer.getDrakParamsManager().setNonAutomatableValue (nullptr,
                                                              ParamId::screenBrightness,
                                                              ++written * 10.0);
        ASSERT_TRUE (writer.savePresetFile (file));
        brightnessOf[file.getFullPathName()] = written * 10.0;
    }

    juce::String path (const char* relative) const
    {
        return folder.getChildFile (relative).getFullPathName();
    }

    juce::StringArray listRelative() const
    {
        juce::StringArray relative;
        for (const auto& p : bar->getPresetList())
            relative.add (juce::File (p).getRelativePathFrom (folder));
        return relative;
    }

    juce::File folder, outside, aside; // aside: out of every tree
    int written = 0;
    std::map<juce::String, double> brightnessOf;
};

TEST_F (PresetMenuTest, MenuAndListShareOneOrderAndListEachFolderOnce)
{
    // Case ignored: a before B, c before D; sub-folders first; "ext 2" and the loops lead to
    // folders already listed.
    const juce::StringArray expected { "a/deeper/deep.qvrp", "a/in a.qvrp", "B/in B.qvrp",
                                       "ext 1/out.qvrp",     "c.qvrp",      "D.qvrp" };
    EXPECT_EQ (listRelative(), expected);

    bar->openPresetMenu();
    ASSERT_NE (bar->getPresetMenu(), nullptr);
    const auto& menu = *bar->getPresetMenu();
    EXPECT_EQ (describeMenu (menu),
               juce::StringArray ({ "0 a >",
                                    "0 B >",
                                    "0 ext 1 >",
                                    "-1 c",
                                    "-1 D",
                                    "--",
                                    "-1 Save as...",
                                    "-1 Open preset from file...",
                                    "-1 Show preset folder..." }));
    EXPECT_EQ (describeMenu (*findItem (menu, "a")->subMenu),
               juce::StringArray ({ "0 deeper >", "-1 in a" }));
    EXPECT_EQ (describeMenu (*findItem (*findItem (menu, "a")->subMenu, "deeper")->subMenu),
               juce::StringArray ("-1 deep"));

    // The menu's items in their order are the list.
    juce::StringArray walked;
    const std::function<void (const juce::PopupMenu&)> walk = [&] (const juce::PopupMenu& level)
    {
        for (juce::PopupMenu::MenuItemIterator it (level); it.next();)
        {
            if (it.getItem().subMenu != nullptr)
                walk (*it.getItem().subMenu);
            else if (it.getItem().isSeparator)
                break;
            else
            {
                it.getItem().action();
                walked.add (get (ParamId::selectedPreset).toString());
            }
        }
    };
    walk (menu);
    EXPECT_EQ (walked, bar->getPresetList());
}

TEST_F (PresetMenuTest, ASelectionSetsTheParameterShowsTheNameAndLoads)
{
    ParameterProbe probe (params(), ParamId::selectedPreset);
    bar->openPresetMenu();
    findItem (*findItem (*bar->getPresetMenu(), "B")->subMenu, "in B")->action();

    ASSERT_EQ (probe.values.size(), 1);
    EXPECT_EQ (probe.values[0], juce::var (path ("B/in B.qvrp")));
    EXPECT_EQ (bar->presetNameButton.getText(), "in B");
    EXPECT_EQ (bar->getCurrentPresetIndex(), 2);

    // The state arrives on the message thread; the selection it stored ("Default") does not
    // replace this one.
    const auto expected = brightnessOf[path ("B/in B.qvrp")];
    EXPECT_TRUE (pumpUntil ([&] { return (double) get (ParamId::screenBrightness) == expected; }));
    EXPECT_TRUE (pumpUntil ([this] { return ! params().isStateLoading(); }));
    EXPECT_EQ (get (ParamId::selectedPreset), juce::var (path ("B/in B.qvrp")));
    EXPECT_EQ (bar->presetNameButton.getText(), "in B");

    // A path that is not in the list is never loaded.
    bar->selectPreset (outside.getChildFile ("out.qvrp").getFullPathName());
    bar->selectPreset ({});
    EXPECT_EQ (probe.values.size(), 1);
    EXPECT_EQ (bar->getCurrentPresetIndex(), 2);
}

TEST_F (PresetMenuTest, ArrowsStayInsideTheList)
{
    // Start: a selected preset given by parameter 9 (its index), or "Default" (-1).
    struct Case
    {
        const char* start;
        bool forward;
        int expectedIndex; // -2: unchanged and nothing selected
    };

    const auto last = bar->getPresetList().size() - 1;
    ASSERT_EQ (last, 5);

    for (const auto& c : { Case { "Default", true, 0 },
                           Case { "Default", false, 0 },
                           Case { "a/deeper/deep.qvrp", false, -2 },
                           Case { "a/deeper/deep.qvrp", true, 1 },
                           Case { "D.qvrp", true, -2 },
                           Case { "D.qvrp", false, 4 },
                           Case { "B/in B.qvrp", false, 1 } })
    {
        set (ParamId::selectedPreset,
             juce::String (c.start) == "Default" ? juce::String ("Default") : path (c.start));
        const auto startIndex = bar->getCurrentPresetIndex();
        ParameterProbe probe (params(), ParamId::selectedPreset);

        c.forward ? bar->selectNextPreset() : bar->selectPreviousPreset();

        if (c.expectedIndex == -2)
        {
            EXPECT_EQ (bar->getCurrentPresetIndex(), startIndex) << c.start << c.forward;
            EXPECT_TRUE (probe.values.isEmpty()) << c.start << c.forward;
        }
        else
        {
            EXPECT_EQ (bar->getCurrentPresetIndex(), c.expectedIndex) << c.start << c.forward;
            ASSERT_EQ (probe.values.size(), 1) << c.start << c.forward;
            EXPECT_EQ (probe.values[0].toString(), bar->getPresetList()[c.expectedIndex]);
        }
    }
}

TEST_F (PresetMenuTest, FromBeyondTheEndBothArrowsTakeTheLastPreset)
{
    for (const bool forward : { false, true })
    {
        set (ParamId::selectedPreset, path ("D.qvrp"));
        ASSERT_EQ (bar->getCurrentPresetIndex(), 5);

        // Presets removed: the rescan leaves the index beyond the list's end.
        for (const auto* name : { "D.qvrp", "c.qvrp" })
            ASSERT_TRUE (folder.getChildFile (name).moveFileTo (aside.getChildFile (name)));
        bar->rescanPresets();
        ASSERT_EQ (bar->getPresetList().size(), 4);
        ASSERT_EQ (bar->getCurrentPresetIndex(), 5);

        ParameterProbe probe (params(), ParamId::selectedPreset);
        forward ? bar->selectNextPreset() : bar->selectPreviousPreset();
        EXPECT_EQ (bar->getCurrentPresetIndex(), 3) << forward;
        ASSERT_EQ (probe.values.size(), 1) << forward;
        EXPECT_EQ (probe.values[0].toString(), path ("ext 1/out.qvrp"));
        EXPECT_EQ (bar->presetNameButton.getText(), "out");

        for (const auto* name : { "D.qvrp", "c.qvrp" })
            ASSERT_TRUE (aside.getChildFile (name).moveFileTo (folder.getChildFile (name)));
        bar->rescanPresets();
    }

    // An emptied folder: neither arrow selects anything, and the index leaves the list.
    set (ParamId::selectedPreset, path ("c.qvrp"));
    Drak_PluginInstance::setPresetFolderOverride (folder.getChildFile ("empty"));
    bar->rescanPresets();
    ParameterProbe probe (params(), ParamId::selectedPreset);
    bar->selectPreviousPreset();
    bar->selectNextPreset();
    EXPECT_TRUE (probe.values.isEmpty());
    EXPECT_EQ (bar->getCurrentPresetIndex(), -1);
}

TEST_F (PresetMenuTest, TheNameFollowsTheSelectedPreset)
{
    struct Case
    {
        juce::String value;
        const char* name;
        int index;
    };

    for (const auto& c : { Case { path ("a/in a.qvrp"), "in a", 1 },
                           Case { "Default", "Default", -1 },
                           Case { path ("c.qvrp"), "c", 4 },
                           Case { outside.getChildFile ("out.qvrp").getFullPathName(), "Default", -1 },
                           Case { path ("c.qvrp"), "c", 4 },
                           Case { "c.qvrp", "Default", -1 }, // not a path
                           Case { path ("c.qvrp.bak"), "Default", -1 } })
    {
        set (ParamId::selectedPreset, c.value);
        EXPECT_EQ (bar->presetNameButton.getText(), c.name) << c.value;
        EXPECT_EQ (bar->getCurrentPresetIndex(), c.index) << c.value;
    }
}

TEST_F (PresetMenuTest, TheFixedEntriesPostThePresetCommands)
{
    Drak_PluginInstance::setPresetFolderOverride (folder.getChildFile ("absent"));
    bar->openPresetMenu();
    EXPECT_NE (openedMenuWindow(), nullptr);
    const auto& menu = *bar->getPresetMenu();

    // No presets: the three entries alone, with no separator before them.
    EXPECT_EQ (
        describeMenu (menu),
        juce::StringArray ({ "-1 Save as...", "-1 Open preset from file...", "-1 Show preset folder..." }));

    // The third would open the file manager, which a test must not.
    findItem (menu, "Save as...")->action();
    findItem (menu, "Open preset from file...")->action();
    EXPECT_EQ (postedCommands(), juce::StringArray ({ "Save hidden preset", "Load hidden preset" }));
}
} // namespace
