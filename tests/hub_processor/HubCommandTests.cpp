/*
 * Tests the hub's command queue and its settings listener. Each test posts named commands to a hub
 * and pumps the message loop until the queue is empty, so every effect is checked only after
 * delivery. SetUp points the static preset folder override at a temporary folder and replaces the
 * chooser hook, so chooser requests and their completions are captured for the test to answer.
 * After record(), the parameter listeners and the batch and revert hooks all push into one event
 * list, which keeps their relative order visible. The later tests call
 * nonAutomatableParamValueChanged directly and then check the engines' fields.
 */
#include "HubStateTestSupport.h"
#include "TemporaryFolder.h"
#include "hub/params/Drak_ParamIds.h"

#include <memory>
#include <vector>

using namespace qvtest;

namespace
{
using Hub = Drak_PluginInstance;
namespace ParamId = Drak_ParamId;

/** A command that reports its own deletion. */
struct TrackedCommand : juce::QvCommand
{
    // The constructor clears the caller's flag, so a flag reused from an earlier case reflects
    // only this command's lifetime.
    TrackedCommand (const juce::String& name, bool& deletedFlag)
        : juce::QvCommand (name), deleted (deletedFlag)
    {
        deleted = false;
    }
    ~TrackedCommand() override { deleted = true; }

    // Refers to a bool owned by the fixture, which must outlive the command.
    bool& deleted;
};

/** Writes down, in order, what a command does to "ENGAGE", to "SELECTED PRESET" and to the
    hardware link. */
struct Recorder
    : juce::QvParamsManager::AutomatableParamListener
    , juce::QvParamsManager::NonAutomatableParamListener
{
    void onAutomatableParamValueChanged (int, float value) override
    {
        events.push_back ("engage=" + juce::String (value));
    }
    void onAutomatableParamGestureChanged (int, bool starting) override
    {
        events.push_back (starting ? "gesture begin" : "gesture end");
    }
    void nonAutomatableParamValueChanged (int, const juce::var& value) override
    {
        events.push_back ("preset=" + value.toString());
    }

    // One shared list for every listener and hook, so a sequence such as pause, gesture begin,
    // engage=1, gesture end, preset=Default, resume keeps its true order.
    std::vector<juce::String> events;
};

class HubCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT failure here ends SetUp, and gtest then skips the test body.
        folder = qvtest::makeTemporaryFolder ("qv_hub_commands");
        ASSERT_TRUE (folder.isDirectory());
        // The override is static, so it stays in force for every hub, including ones built inside
        // a test, until TearDown lifts it.
        Hub::setPresetFolderOverride (folder);

        hub.showPresetMessage = [] (const juce::String&, const juce::String&) {};
        // No chooser is shown. The request is stored, and the completion is kept so a test can
        // later pass a file, or an empty File to stand for a cancelled chooser.
        hub.launchPresetChooser =
            [this] (const Hub::PresetChooserRequest& request, Hub::PresetChosenCallback done)
        {
            requests.push_back (request);
            completion = std::move (done);
        };
    }

    void TearDown() override
    {
        // Drops the listener handles taken in record() before the override is lifted and the
        // folder is deleted.
        recorderRegistrations = {};
        // An empty File lifts the override, so later tests start without it.
        Hub::setPresetFolderOverride (juce::File());
        folder.deleteRecursively();
    }

    /** Records from now on; a live bridge is stood in for by the batch hooks and the revert. */
    void record (bool withBridge = true)
    {
        auto& params = hub.getDrakParamsManager();
        recorderRegistrations.engage = params.addAutomatableParamListener (&recorder, ParamId::engage);
        recorderRegistrations.selectedPreset =
            params.addNonAutomatableParamListener (&recorder, ParamId::selectedPreset, true);

        // With no bridge the hooks stay unset, and only the listener events are recorded.
        if (withBridge)
        {
            params.onHardwareBatchBegin = [this] { recorder.events.push_back ("pause"); };
            params.onHardwareBatchEnd = [this] { recorder.events.push_back ("resume"); };
            hub.requestHardwareRevert = [this] { recorder.events.push_back ("revert"); };
        }
    }

    /** Posts the command and waits until the queue has delivered it. */
    void run (const juce::String& name)
    {
        hub.postCommand (std::make_unique<juce::QvCommand> (name));
        // Failing this ASSERT returns only from run(), but it still marks the test as failed.
        ASSERT_TRUE (pumpUntil ([this] { return hub.getNumQueuedCommands() == 0; }));
    }

    // Index 0 is read and written here as "ENGAGE"; the nullptr passes no source for the change.
    float engage() { return hub.getDrakParamsManager().getValue (0); }
    void setEngage (float v) { hub.getDrakParamsManager().setValue (nullptr, 0, v); }

    juce::File folder;
    // Before the hub: a command still queued when the hub goes writes its flag while it is deleted.
    bool firstDeleted = false, secondDeleted = false;
    // Holds one flag per case of the first test. Eight entries cover its seven cases.
    std::array<bool, 8> caseDeleted {};
    // Declared after the flags so that it is destroyed before them.
    Hub hub;
    Recorder recorder;
    struct
    {
        juce::QvParamsManager::AutomatableListenerHandle engage;
        juce::QvParamsManager::NonAutomatableListenerHandle selectedPreset;
    } recorderRegistrations;
    std::vector<Hub::PresetChooserRequest> requests;
    // Only the most recent completion is kept; each new chooser request replaces it.
    Hub::PresetChosenCallback completion;
};
} // namespace

// The expected events are exact. Command names are case-sensitive ("ResetPreset" does nothing),
// and unknown commands are still deleted. "showDeviceSelector" is kept by the hub, so its flag
// stays false. No command in this table asks for a chooser.
TEST_F (HubCommands, EachCommandHasItsEffectInsideTheBracket)
{
    const struct
    {
        const char* name;
        std::vector<juce::String> events;
        bool deleted;
    } cases[] = {
        { "resetPreset",
          { "pause", "gesture begin", "engage=1", "gesture end", "preset=Default", "resume" },
          true },
        // an empty clipboard changes nothing, but the unit is still sent everything again
        { "paste", { "pause", "resume" }, true },
        { "pasteToAll", { "pause", "resume" }, true },
        { "revertHardwareSettings", { "revert" }, true },
        { "noSuchCommand", {}, true },
        { "ResetPreset", {}, true },
        { "showDeviceSelector", {}, false },
    };

    record();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Engage is set to 0 before the events are cleared, so this change is not recorded, while
        // "resetPreset" still has a move to 1 to report.
        setEngage (0.0f);
        recorder.events.clear();

        // The pointer difference gives the case index; for example, the fourth case uses
        // caseDeleted[3].
        auto& deleted = caseDeleted[(size_t) (&c - cases)];
        hub.postCommand (std::make_unique<TrackedCommand> (c.name, deleted));
        ASSERT_TRUE (pumpUntil ([this] { return hub.getNumQueuedCommands() == 0; }));

        EXPECT_EQ (recorder.events, c.events);
        EXPECT_EQ (deleted, c.deleted);
        EXPECT_TRUE (requests.empty());
    }
}

TEST_F (HubCommands, WithoutABridgeTheChangesStillHappen)
{
    // Set before record(), so this change is not recorded either.
    setEngage (0.0f);
    record (false);

    run ("resetPreset");
    run ("revertHardwareSettings");

    // With no bridge there is no pause, resume or revert, and "revertHardwareSettings" leaves no
    // trace at all.
    EXPECT_EQ (recorder.events,
               (std::vector<juce::String> { "gesture begin", "engage=1", "gesture end", "preset=Default" }));
}

TEST_F (HubCommands, ResetPresetTouchesOnlyEngageAndTheSelectedPreset)
{
    auto& params = hub.getDrakParamsManager();
    setEngage (0.0f);
    params.setNonAutomatableValue (nullptr, Drak_ParamId::selectedPreset, "/somewhere/Vocal.qvrp");
    // Puts several other ids at non-default values, to show that the reset leaves them alone.
    for (const int id : { 20, 29, 300, 377, 410 })
        params.setNonAutomatableValue (nullptr, id, nonDefaultValue (id));

    const auto before = HubSnapshot::of (hub);
    run ("resetPreset");
    const auto after = HubSnapshot::of (hub);

    // Exactly one id, 9, differs between the two snapshots of state.
    EXPECT_EQ (before.differingIds (after), std::vector<int> { 9 });
    EXPECT_EQ (params.getNonAutomatableValue (Drak_ParamId::selectedPreset).toString(), "Default");
    EXPECT_EQ (after.engage, 1.0f);
    auto snapshots = before.snapshots;
    snapshots[0] = 1.0f; // the current snapshot keeps "ENGAGE"
    EXPECT_EQ (after.snapshots, snapshots);
    EXPECT_TRUE (sameVar (params.getNonAutomatableValue (Drak_ParamId::kMeterMode.left),
                          nonDefaultValue (Drak_ParamId::kMeterMode.left)));
}

TEST_F (HubCommands, PasteSetsEngageAndPasteToAllEverySnapshotToo)
{
    auto& snapshots = hub.getDrakParamsManager().getSnapshots();

    setEngage (0.0f);
    // Copies with engage at 0, so the clipboard holds 0.
    run ("copy");
    ASSERT_TRUE (snapshots.clipboardValid);
    setEngage (1.0f);

    // Alternating values: for example, four snapshots would read {1, 0, 1, 0}, and after "paste"
    // {0, 0, 1, 0}, because only slot 0 follows engage.
    for (int n = 0; n < Drak_ParamsManager::numSnapshots; ++n)
        snapshots.set (n, (n % 2 == 0) ? 1.0f : 0.0f);
    auto mixed = snapshots.getAll();

    // "paste" changes "ENGAGE", which the current snapshot keeps; the others stay
    run ("paste");
    EXPECT_EQ (engage(), 0.0f);
    mixed[0] = 0.0f;
    EXPECT_EQ (snapshots.getAll(), mixed);

    setEngage (1.0f);
    // "pasteToAll" writes the clipboard's 0 into engage and into every snapshot.
    run ("pasteToAll");
    EXPECT_EQ (engage(), 0.0f);
    for (const auto v : snapshots.getAll())
        EXPECT_EQ (v, 0.0f);
}

TEST_F (HubCommands, PasteToAllWithAnEmptyClipboardKeepsTheSnapshots)
{
    auto& snapshots = hub.getDrakParamsManager().getSnapshots();
    // A fresh hub has nothing copied yet.
    ASSERT_FALSE (snapshots.clipboardValid);
    snapshots.set (3, 0.0f);
    const auto kept = snapshots.getAll();

    run ("pasteToAll");

    EXPECT_EQ (snapshots.getAll(), kept);
    // Engage keeps its starting value of 1, so no paste took place.
    EXPECT_EQ (engage(), 1.0f);
}

TEST_F (HubCommands, PresetCommandsAskForTheRightFile)
{
    using Flags = juce::FileBrowserComponent::FileChooserFlags;
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);

    const struct
    {
        const char* command;
        const char* title;
        // In a TEST_F body, this folder is the fixture's temporary folder, which is where the
        // override sends both hidden-preset choosers. The old-format import opens on the desktop
        // instead.
        juce::File folder;
        int flags;
    } cases[] = {
        { "Save hidden preset",
          "Save preset...",
          folder,
          Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting },
        { "Load hidden preset", "Load preset...", folder, Flags::openMode | Flags::canSelectFiles },
        { "Load Drak 1 preset", "Load Drak 1.0 preset...", desktop, Flags::openMode | Flags::canSelectFiles },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.command);
        requests.clear();
        run (c.command);

        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].title, c.title);
        EXPECT_EQ (requests[0].folder, c.folder);
        EXPECT_EQ (requests[0].pattern, "*.qvrp");
        EXPECT_EQ (requests[0].flags, c.flags);
    }
}

TEST_F (HubCommands, SaveAndLoadThroughTheChooserRoundTrip)
{
    auto& params = hub.getDrakParamsManager();
    params.setNonAutomatableValue (nullptr, Drak_ParamId::lufsTarget.left, -16.0);

    run ("Save hidden preset");
    ASSERT_TRUE (completion);
    // The chosen name has no extension, and the saved file gains ".qvrp".
    completion (folder.getChildFile ("Mix"));
    const auto saved = folder.getChildFile ("Mix.qvrp");
    ASSERT_TRUE (saved.existsAsFile());

    params.setNonAutomatableValue (nullptr, Drak_ParamId::lufsTarget.left, -30.0);
    // Recording starts only after the -30 change, so only the load's own events are checked.
    record();
    recorder.events.clear();

    run ("Load hidden preset");
    completion (saved);
    // The load completes after the completion returns, so the test waits for it before reading the
    // value.
    ASSERT_TRUE (waitForStateLoad (params));

    EXPECT_EQ ((double) params.getNonAutomatableValue (Drak_ParamId::lufsTarget.left), -16.0);
    ASSERT_FALSE (recorder.events.empty());
    // Whatever the load changes in between, it is bracketed by pause and resume.
    EXPECT_EQ (recorder.events.front(), "pause");
    EXPECT_EQ (recorder.events.back(), "resume");
}

TEST_F (HubCommands, ACancelledChooserChangesNothing)
{
    record();

    for (const char* command : { "Save hidden preset", "Load hidden preset", "Load Drak 1 preset" })
    {
        SCOPED_TRACE (command);
        recorder.events.clear();
        run (command);
        ASSERT_TRUE (completion);
        // An empty File cancels the chooser. No event may follow, and nothing may be written
        // anywhere under the folder.
        completion (juce::File());

        EXPECT_TRUE (recorder.events.empty());
        EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, true, "*").isEmpty());
    }
}

TEST_F (HubCommands, OldFormatImportRunsTheBracketOnly)
{
    juce::MemoryOutputStream stream;
    // An empty tree of the legacy preset type, written in ValueTree binary form.
    juce::ValueTree (Hub::legacyPresetType).writeToStream (stream);
    const auto old = folder.getChildFile ("Old.qvrp");
    ASSERT_TRUE (old.replaceWithData (stream.getData(), stream.getDataSize()));

    const auto before = HubSnapshot::of (hub);
    record();
    recorder.events.clear();

    run ("Load Drak 1 preset");
    completion (old);

    // The import runs only the pause and resume bracket and leaves every value as it was.
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "pause", "resume" }));
    EXPECT_TRUE (before.sameAs (HubSnapshot::of (hub)));
}

TEST_F (HubCommands, AChooserOutlivingItsProcessorIsHarmless)
{
    // Declared outside the block so that the completion outlives the hub that issued it.
    Hub::PresetChosenCallback late;
    {
        Hub other;
        other.launchPresetChooser = [&late] (const Hub::PresetChooserRequest&, Hub::PresetChosenCallback done)
        { late = std::move (done); };
        other.postCommand (std::make_unique<juce::QvCommand> ("Save hidden preset"));
        ASSERT_TRUE (pumpUntil ([&] { return other.getNumQueuedCommands() == 0; }));
    }

    ASSERT_TRUE (late);
    // The issuing hub is gone, yet the override still names the same folder, so a file written
    // here would show up in the check below.
    late (folder.getChildFile ("Late"));
    EXPECT_FALSE (folder.getChildFile ("Late.qvrp").exists());
}

TEST_F (HubCommands, DeviceSelectorIsKeptOnceUntilAnEditorExists)
{
    // Two identical commands are posted back to back. The first is deleted, and the second is held
    // as the pending command.
    hub.postCommand (std::make_unique<TrackedCommand> ("showDeviceSelector", firstDeleted));
    hub.postCommand (std::make_unique<TrackedCommand> ("showDeviceSelector", secondDeleted));
    ASSERT_TRUE (pumpUntil ([this] { return hub.getNumQueuedCommands() == 0; }));

    EXPECT_TRUE (firstDeleted);
    EXPECT_FALSE (secondDeleted);
    EXPECT_TRUE (hub.hasPendingCommand());

    // Creating an editor clears the pending command and puts it back on the queue, still alive.
    std::unique_ptr<juce::AudioProcessorEditor> editor (hub.createEditor());
    EXPECT_FALSE (hub.hasPendingCommand());
    EXPECT_EQ (hub.getNumQueuedCommands(), 1);
    EXPECT_FALSE (secondDeleted);

    // The editor is destroyed while the hub still exists.
    editor.reset();
}

//==============================================================================
namespace
{
// Returns a zero-filled block. Byte 8 is set only when the block has more than 8 bytes, so block
// (8, x) ignores x and stays all zero.
juce::var block (size_t size, juce::uint8 byte8)
{
    juce::MemoryBlock b (size, true);
    if (size > 8)
        b[8] = (char) byte8;
    return b;
}
} // namespace

// Calls the listener directly with raw ids. The cases run in order and share the engines, so some
// expectations are values left behind by an earlier case. For example, "integration 3 ignored"
// still sees the 45000 set by "integration 2", and the unhandled index sees the scale 1 set by
// "K-meter scale right". Spectrum rates: byte 8 equal to 0xA0 gives 32, 0xD0 gives 16, any other
// byte gives 8, and a short block or an integer leaves the rate unchanged.
TEST_F (HubCommands, SettingsReachTheOwnEngines)
{
    auto& kmeter = hub.getKmtrPipeline().getEngine();
    auto& loudness = hub.getLufsPipeline().getEngine();
    auto& spectrum = hub.getFftPipeline().getEngine().getResponse();

    const struct
    {
        const char* what;
        int id;
        juce::var value;
        std::function<bool()> holds;
    } cases[] = {
        { "K-meter scale left",
          29,
          2,
          [&] { return kmeter.requestedScale == 2u && kmeter.settingsPending; } },
        { "K-meter scale right",
          35,
          1,
          [&] { return kmeter.requestedScale == 1u && kmeter.settingsPending; } },
        { "K-meter weighting on",
          34,
          1,
          [&] { return kmeter.requestedWeighting && kmeter.settingsPending; } },
        { "K-meter weighting only for 1", 40, 2, [&] { return ! kmeter.requestedWeighting; } },
        { "spectrum fast", 293, block (9, 0xA0), [&] { return spectrum.getReturnRate() == 32.0f; } },
        { "spectrum medium", 299, block (12, 0xD0), [&] { return spectrum.getReturnRate() == 16.0f; } },
        { "spectrum any other byte", 293, block (9, 0x11), [&] { return spectrum.getReturnRate() == 8.0f; } },
        { "spectrum short block ignored",
          293,
          block (8, 0xA0),
          [&] { return spectrum.getReturnRate() == 8.0f; } },
        { "spectrum integer ignored", 299, 0xA0, [&] { return spectrum.getReturnRate() == 8.0f; } },
        { "loudness target", 384, -18.5, [&] { return loudness.target == -18.5f; } },
        { "integration 0", 388, 0, [&] { return loudness.requestedIntegrationTimeMs == 5000; } },
        { "integration 1", 390, 1, [&] { return loudness.requestedIntegrationTimeMs == 20000; } },
        { "integration 2", 388, 2, [&] { return loudness.requestedIntegrationTimeMs == 45000; } },
        { "integration 3 ignored", 388, 3, [&] { return loudness.requestedIntegrationTimeMs == 45000; } },
        { "integration -1 ignored", 390, -1, [&] { return loudness.requestedIntegrationTimeMs == 45000; } },
        { "hold warnings", 389, true, [&] { return loudness.holdWarnings.load(); } },
        { "hold warnings off", 391, false, [&] { return ! loudness.holdWarnings.load(); } },
        { "LED-bar type", 365, 2, [&] { return hub.getDorrPipeline().getEngine().getType() == 2; } },
        { "VU style on all three",
          351,
          3,
          [&]
          {
              // The style must reach all three VU pipelines, not just one.
              for (int i = 0; i < 3; ++i)
                  if (hub.getVuPipeline (i).getEngine().getStyle() != 3)
                      return false;
              return true;
          } },
        { "an index nobody handles", 30, 7, [&] { return kmeter.requestedScale == 1u; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Cleared before each case, so a true settingsPending proves that this case set it.
        kmeter.settingsPending = false;
        hub.nonAutomatableParamValueChanged (c.id, c.value);
        EXPECT_TRUE (c.holds());
    }
}

TEST_F (HubCommands, SpectrumAndVuSettingsArriveThroughTheParameters)
{
    // These two are listened to from construction on, whichever pipelines run.
    auto& params = hub.getDrakParamsManager();
    params.setNonAutomatableValue (nullptr, Drak_ParamId::spectrumScale.right, block (9, 0xD0));
    // The same 0xD0 byte sent through the parameters gives 16, just as the direct call does.
    EXPECT_EQ (hub.getFftPipeline().getEngine().getResponse().getReturnRate(), 16.0f);

    params.setNonAutomatableValue (nullptr, Drak_ParamId::vuStyle, 2);
    EXPECT_EQ (hub.getVuPipeline (2).getEngine().getStyle(), 2);
}

TEST_F (HubCommands, ResetTriggersResetWhatTheyNameWhateverTheValue)
{
    auto& loudness = hub.getLufsPipeline().getEngine();
    auto& truePeak = hub.getLufsPipeline().getCapture().getTruePeakSource();
    auto& levels = hub.getLevelPipeline().getEngine();
    auto& holds = levels.getResponse();

    const struct
    {
        int id;
        juce::var value;
        bool truePeakCleared;
        bool holdsReleased;
    } cases[] = {
        { 453, 1, true, false }, // a full loudness reset takes the true peak as well
        { 454, 0, true, false },  { 455, false, true, false }, { 456, 7, true, false },
        { 457, 1, false, false }, { 458, 0, false, false },    { 459, 1, false, true },
        { 466, 0, false, true },  { 467, 1, false, true },     { 474, 0, false, true },
        { 475, 1, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Both markers are reset first, so each result shows only the effect of this case.
        truePeak = 0.0;
        holds.holdTimer[0] = 0.0f;

        hub.nonAutomatableParamValueChanged (c.id, c.value);
        // what the worker does at its next pass
        loudness.applyPendingChanges();
        levels.applyPendingChanges();

        // A cleared true peak reads -120, and a released hold reads 2.
        EXPECT_EQ (truePeak.load() == -120.0, c.truePeakCleared);
        EXPECT_EQ (holds.holdTimer[0] == 2.0f, c.holdsReleased);
    }
}
