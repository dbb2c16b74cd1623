// Damaged and out-of-range states loaded, one after another, into a hub whose window is open on the
// display: after each the window must still be usable. Built by the "fuzz" preset (clang with the
// address and undefined-behaviour sanitizers), so a bad read ends the run with the case that caused
// it; a case that does not settle in time is a hang.
//
//   qv_window_state_fuzz [--seed=N] [--cases=N] [--jobs=N] [--verbose=1]
//       (or QV_WINDOW_FUZZ_SEED, QV_WINDOW_FUZZ_CASES, QV_WINDOW_FUZZ_JOBS, QV_WINDOW_FUZZ_VERBOSE)
//
// With several jobs the cases are dealt out to as many processes, each with its own hub and window:
// case n is the same in any of them.
//
// After each case: the window has a scale it can show (0.5..2) and the size of its mode at that
// scale within the display; every band it shows (menu bar, snapshot strip, main view, chooser, hint
// bar) is visible inside it at that scale; each screen shows the type its side names, built; and
// the whole window paints.

#include "DamagedHubStates.h"
#include "QvGuiTestHarness.h"
#include "QvIsolatedHubProcess.h"
#include "QvMessagePump.h"

#include "hub/gui/editor/Drak_PluginEditor.h"
#include "hub/gui/editor/Drak_PluginEditor_DrakChooser.h"
#include "hub/gui/screens/Drak_ScreenInterface.h"
#include "hub/gui/screens/QVTL_LufsScr.h"
#include "hub/gui/screens/QVTL_VuScr.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
    #if __has_feature(address_sanitizer)
        #include <sanitizer/common_interface_defs.h>
        #define QV_HAS_SANITIZER_CALLBACK 1
    #endif
#endif

namespace
{
namespace ParamId = Drak_ParamId;
using juce::qv::ScreenType;
using juce::qv::toInt;

juce::int64 seedOption = 1;
int casesOption = 1000;
bool verboseOption = false; // names each case as it starts
int shardIndex = 0, shardCount = 1; // this process runs the cases n with n % shardCount == shardIndex

// What a sanitizer's report or the watchdog prints last: the case that was running.
std::string currentCase;

void printCurrentCase() { std::fprintf (stderr, "\nwindow state fuzz: failed in %s\n", currentCase.c_str()); }

/** The failures this test has recorded so far (gtest records failed assertions only). */
int failureCount()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

/** Reaches the manager's records, to count who listens to each parameter. */
struct RecordAccess : juce::QvParamsManager
{
    static int registrationsOf (const juce::QvParamsManager& manager, int id)
    {
        const auto& records = manager.*(&RecordAccess::nonAutomatableParameters);
        return records[id] != nullptr ? records[id]->listeners.countRegistrations() : 0;
    }
};

/** Ends the process, naming the case, when a case does not settle within the time. */
class Watchdog
{
public:
    explicit Watchdog (int seconds) : limit (seconds)
    {
        thread = std::thread ([this] { run(); });
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }

    /** A new case begins: its time starts now. The watchdog keeps its own copy of the case's
        name, which the loop goes on rewriting while the watchdog may be printing it. */
    void arm (const std::string& caseName)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ++generation;
            watchedCase = caseName;
        }
        changed.notify_all();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);
        while (! stopping)
        {
            const auto watched = generation;
            if (! changed.wait_for (lock,
                                    std::chrono::seconds (limit),
                                    [&] { return stopping || generation != watched; }))
            {
                std::fprintf (stderr,
                              "\nwindow state fuzz: no progress for %d s (a hang) in %s\n",
                              limit,
                              watchedCase.c_str());
                std::abort();
            }
        }
    }

    const int limit;
    std::mutex mutex;
    std::condition_variable changed;
    juce::uint64 generation = 0;
    std::string watchedCase;
    bool stopping = false;
    std::thread thread;
};

class WindowStateFuzz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Drak_PluginEditor::install();
        buildHub();
    }

    void TearDown() override
    {
        closeEditor();
        hub.reset();
        qvtest::pumpPending();
        Drak_PluginInstance::setEditorFactory (nullptr);
    }

    juce::QvParamsManager& params() { return hub->getDrakParamsManager(); }
    juce::var get (int id) { return params().getNonAutomatableValue (id); }
    bool flag (int id) { return (bool) get (id); }

    void buildHub()
    {
        hub = std::make_unique<Drak_PluginInstance>();
        hub->prepareToPlay (48000.0, 512);
    }

    void openEditor()
    {
        closeEditor();
        window.reset (hub->createEditorIfNeeded());
        window->setOpaque (true);
        window->addToDesktop (0);
        window->setVisible (true);
        settle();
    }

    void closeEditor()
    {
        if (window == nullptr)
            return;

        hub->editorBeingDeleted (window.get());
        window.reset();
        qvtest::pumpPending();
    }

    Drak_PluginEditor& editor() { return dynamic_cast<Drak_PluginEditor&> (*window); }

    /** Feeds a block of tone, so the meters have readings to show with the settings. */
    void play()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.5f * std::sin (0.05f * (float) (i + phase)));
        phase += buffer.getNumSamples();

        juce::MidiBuffer midi;
        hub->processBlock (buffer, midi);
    }

    /** Delivers the load and what it set off, and ends every animation it started. */
    void settle()
    {
        auto& manager = hub->getDrakParamsManager();
        ASSERT_TRUE (qvtest::pumpUntil ([&] { return ! manager.isStateLoading(); }, 20000))
            << "the load never finished";
        qvtest::pumpPending();

        if (window == nullptr)
            return;

        for (int round = 0; round < 50; ++round)
        {
            auto busy = false;
            for (auto* animator : { &editor().getAnimator(), &editor().getMainView().getAnimator() })
            {
                for (auto* task : animator->getTasks())
                {
                    busy = true;
                    task->step (task->lastTimeMs + (juce::uint32) (task->totalMs - task->elapsedMs + 1));
                }
                animator->timerCallback();
            }

            qvtest::pumpPending();
            if (! busy && ! editor().isTimerRunning (Drak_PluginEditor::chooserTimerId))
                return;

            // the chooser waits 250 ms between its slide and the window's size
            qvtest::pumpUntil ([&] { return ! editor().isTimerRunning (Drak_PluginEditor::chooserTimerId); },
                               2000);
        }

        FAIL() << "the window's animations never ended";
    }

    void load (const juce::MemoryBlock& bytes, bool fromHostThread)
    {
        if (fromHostThread)
            std::thread ([&] { hub->setStateInformation (bytes.getData(), (int) bytes.getSize()); }).join();
        else
            hub->setStateInformation (bytes.getData(), (int) bytes.getSize());
    }

    /** The settings file is read as a hub is built: the hub and its window are built anew. */
    void replaceSettingsFile (const juce::ValueTree& settings)
    {
        closeEditor();
        hub.reset();
        qvtest::pumpPending();

        // a save still pending would be written over the file as the next hub reads it
        if (auto* file = juce::QvSettingsFile::getInstanceWithoutCreating())
            file->handleUpdateNowIfNeeded();

        juce::MemoryOutputStream out;
        settings.writeToStream (out);
        ASSERT_TRUE (juce::QvSettingsFile::getLocation().replaceWithData (out.getData(), out.getDataSize()));

        buildHub();
        openEditor();
    }

    /** The parameters whose values the window reads: those it listens to, with each screen type
        shown on both sides and the chooser open, and those it reads when it needs them. */
    std::vector<int> findWindowIds()
    {
        std::set<int> ids { ParamId::editorSize,
                            ParamId::snapshotVisible,
                            ParamId::hintsVisible,
                            ParamId::meterChooserPanelOpened,
                            ParamId::isConnected,
                            ParamId::connectedDeviceSn,
                            ParamId::selectedPreset,
                            ParamId::singleVuNodeEntry,
                            ParamId::vuStyle,
                            ParamId::chooserLayoutBarPosition,
                            ParamId::vuTextValuesKeepMax };
        for (int side = 0; side < 2; ++side)
            for (auto pair : { ParamId::screenMeterTypes,
                               ParamId::screenMeterType,
                               ParamId::vuVariant,
                               ParamId::correlationVariant,
                               ParamId::lufsVariant,
                               ParamId::lufsShowRelative,
                               ParamId::lufsEbuScale,
                               ParamId::screenNodeEntry })
                ids.insert (pair.of (side));

        auto& manager = params();
        const auto count = [&]
        {
            std::vector<int> registrations;
            for (int id = 0; id < manager.getNumNonAutomatableParameters(); ++id)
                registrations.push_back (RecordAccess::registrationsOf (manager, id));
            return registrations;
        };

        for (int type = 0; juce::qv::isScreenType (type); ++type)
        {
            closeEditor();
            for (auto id : { ParamId::screenMeterTypes.left, ParamId::screenMeterTypes.right })
                manager.setNonAutomatableValue (nullptr, id, juce::Array<juce::var> { type });
            qvtest::pumpPending();
            const auto without = count();

            openEditor();
            manager.setNonAutomatableValue (nullptr, ParamId::meterChooserPanelOpened, true);
            settle();
            const auto with = count();

            for (size_t id = 0; id < with.size(); ++id)
                if (with[id] > without[id])
                    ids.insert ((int) id);
        }

        manager.setNonAutomatableValue (nullptr, ParamId::meterChooserPanelOpened, false);
        settle();
        return { ids.begin(), ids.end() };
    }

    /** What makes the window unusable after the case, if anything. The picture of the whole
        window is written now and then, for a person to look at. */
    void checkWindow (int caseNumber)
    {
        auto& ed = editor();
        ASSERT_TRUE (ed.isShowing()) << "the window is not on the display";

        const auto scale = (double) ed.getEditorParameter (Drak_PluginEditor::scaleParameterIndex);
        ASSERT_TRUE (std::isfinite (scale) && scale >= 0.5 && scale <= 2.0) << "scale " << scale;
        EXPECT_TRUE (Drak_PluginEditor::isUsableScale (get (ParamId::editorSize)))
            << "stored scale " << get (ParamId::editorSize).toString();

        const auto chooserOpen = flag (ParamId::meterChooserPanelOpened);
        const auto stripShown = flag (ParamId::snapshotVisible);
        const auto hintsShown = flag (ParamId::hintsVisible);
        const auto mode = Drak_PluginEditor::sizeModeFor (chooserOpen, stripShown, hintsShown);
        const auto at = [scale] (int units) { return juce::roundToInt (units * scale); };

        EXPECT_EQ (ed.getSizeMode(), mode.mode);
        EXPECT_NEAR (ed.getWidth(), at (Drak_PluginEditor::designWidth), 1);
        EXPECT_NEAR (ed.getHeight(), at (mode.height), 1);
        EXPECT_EQ (ed.getLayoutBounds(), ed.getLocalBounds());

        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        {
            EXPECT_TRUE (display->userArea.getWidth() >= ed.getWidth()
                         && display->userArea.getHeight() >= ed.getHeight())
                << "a window of " << ed.getWidth() << " x " << ed.getHeight() << " on a display of "
                << display->userArea.toString();
        }

        const auto area = ed.getLocalBounds();
        const auto band = [&] (juce::Component& c, bool shown, const char* name)
        {
            EXPECT_EQ (c.isVisible(), shown) << name;
            if (! shown)
                return;

            EXPECT_FALSE (c.getBoundsInParent().isEmpty()) << name;
            EXPECT_TRUE (area.contains (c.getBoundsInParent()))
                << name << " at " << c.getBoundsInParent().toString();
        };

        band (ed.getMenuBar(), true, "menu bar");
        band (ed.getSnapshotStrip(), stripShown, "snapshot strip");
        band (ed.getMainView(), true, "main view");
        band (ed.getChooser(), chooserOpen, "chooser");
        band (ed.getHintBar(), hintsShown, "hint bar");

        EXPECT_EQ (ed.getMenuBar().getHeight(), at (Drak_PluginEditor::menuBarHeight));
        EXPECT_EQ (ed.getMainView().getHeight(), at (Drak_PluginEditor::mainViewHeight));
        EXPECT_EQ (ed.getMainView().getY(),
                   stripShown ? ed.getSnapshotStrip().getBottom() : ed.getMenuBar().getBottom());
        if (hintsShown)
        {
            EXPECT_EQ (ed.getHintBar().getBottom(), area.getBottom());
        }

        for (int side = 0; side < 2; ++side)
            checkScreen (side);

        // the whole window paints with what it holds now
        const auto picture = ed.createComponentSnapshot (ed.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (picture.getWidth(), ed.getWidth());
        if (caseNumber % 250 == 0)
            qvtest::gui::writeRender (picture, "window_state_fuzz_case_" + juce::String (caseNumber));
    }

    void checkScreen (int side)
    {
        SCOPED_TRACE (side == 0 ? "left screen" : "right screen");
        auto& view = editor().getMainView().getView (side);
        const auto type = (int) get (ParamId::screenMeterType.of (side));
        const auto list = get (ParamId::screenMeterTypes.of (side));

        ASSERT_TRUE (juce::qv::isScreenType (type)) << "screen type " << type;
        ASSERT_TRUE (list.isArray() && ! list.getArray()->isEmpty()) << "types " << list.toString();
        for (const auto& element : *list.getArray())
            EXPECT_TRUE (element.isInt() && juce::qv::isScreenType ((int) element))
                << "types " << juce::JSON::toString (list, true);
        EXPECT_EQ ((int) list.getArray()->getLast(), type);
        EXPECT_EQ (view.getAppliedType(), type);

        if (type == toInt (ScreenType::intro))
            return;

        auto* screen = view.getScreen();
        ASSERT_NE (screen, nullptr) << "no screen for type " << type;
        EXPECT_TRUE (screen->isVisible());
        EXPECT_EQ (screen->getParentComponent(), &view.getHolder());

        if (type == toInt (ScreenType::singleVu) || type == toInt (ScreenType::quadVu))
            EXPECT_NE (dynamic_cast<QVTL_VuScr*> (screen), nullptr) << "type " << type;
        else if (juce::qv::isLoudnessScreen (juce::qv::toScreenType (type)))
            EXPECT_NE (dynamic_cast<QVTL_LufsScr*> (screen), nullptr) << "type " << type;
        else if (auto* screenInterface = Drak_ScreenView::interfaceOf (screen))
            EXPECT_EQ (screenInterface->mScreenType, type);
        else
            ADD_FAILURE() << "type " << type << " shows no screen of ours";
    }

    qvtest::IsolatedHubProcess isolation { "winfuzz" };
    std::unique_ptr<Drak_PluginInstance> hub;
    std::unique_ptr<juce::AudioProcessorEditor> window;
    int phase = 0;
};

TEST_F (WindowStateFuzz, DamagedStatesLeaveTheOpenWindowUsable)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto windowIds = findWindowIds();
    std::vector<int> fileIds;
    for (auto id : windowIds)
        if (Drak_ParamsManager::isSettingsFileParameter (id))
            fileIds.push_back (id);

    qvtest::DamagedHubStates states (seedOption, windowIds, fileIds);
    if (shardIndex == 0)
    {
        std::printf (
            "window state fuzz: the window reads %d parameters: %d of them come with a state, %d from the "
            "settings file\n",
            (int) windowIds.size(),
            (int) states.getSavedWindowIds().size(),
            (int) fileIds.size());
        std::fflush (stdout);
    }

    juce::Random choices (seedOption ^ 0x5eed);
    std::set<int> damaged;
    int ran = 0, failingCases = 0, fromHostThread = 0, reopened = 0, newSettings = 0;
    Watchdog watchdog (300);

    openEditor();

    for (int n = 0; n < casesOption; ++n)
    {
        // every process draws every case, so case n is the same whichever process runs it
        auto state = states.next();
        const auto reopen = choices.nextInt (20) == 0;
        const auto hostThread = choices.nextInt (5) == 0;

        if (n % shardCount != shardIndex)
            continue;

        currentCase =
            "case " + std::to_string (n) + " of seed " + std::to_string (seedOption) + ": " + state.what;
        if (verboseOption)
            std::printf ("%s\n", currentCase.c_str());
        watchdog.arm (currentCase);
        SCOPED_TRACE (currentCase);
        damaged.insert (state.damagedIds.begin(), state.damagedIds.end());
        ++ran;
        const auto failuresBefore = failureCount();

        if (state.settingsFile.isValid())
        {
            ++newSettings;
            replaceSettingsFile (state.settingsFile);
        }
        else if (reopen)
        {
            ++reopened;
            openEditor();
        }

        fromHostThread += hostThread ? 1 : 0;
        load (state.bytes, hostThread);
        play();
        settle();
        checkWindow (n);
        if (verboseOption)
            std::printf ("  chooser %d, strip %d, hints %d, window %s\n",
                         (int) flag (ParamId::meterChooserPanelOpened),
                         (int) flag (ParamId::snapshotVisible),
                         (int) flag (ParamId::hintsVisible),
                         editor().getBounds().toString().toRawUTF8());

        if (failureCount() > failuresBefore && ++failingCases >= 10)
            break;
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    std::printf (
        "window state fuzz, process %d of %d: %d cases in %.0f s (%d loaded from a host thread, %d windows "
        "reopened, %d settings files), %d parameters damaged\n",
        shardIndex + 1,
        shardCount,
        ran,
        seconds,
        fromHostThread,
        reopened,
        newSettings,
        (int) damaged.size());
    std::fflush (stdout);
}

juce::int64
    option (int argc, char** argv, const char* flagName, const char* environmentName, juce::int64 fallback)
{
    const juce::String prefix = juce::String ("--") + flagName + "=";
    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]).startsWith (prefix))
            return juce::String (argv[i]).fromFirstOccurrenceOf (prefix, false, false).getLargeIntValue();

    if (const auto* value = std::getenv (environmentName); value != nullptr && *value != 0)
        return juce::String (value).getLargeIntValue();

    return fallback;
}

/** Runs the cases in the given number of processes, each taking every jobs-th case, and returns
    the status of the first that failed (0 when none did). */
int runInProcesses (int jobs)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    std::printf (
        "window state fuzz: seed %lld, %d cases in %d processes (--seed=N or QV_WINDOW_FUZZ_SEED=N to "
        "repeat or vary)\n",
        (long long) seedOption,
        casesOption,
        jobs);
    std::fflush (stdout);

    if (jobs == 1)
        return -1;

    std::vector<pid_t> children;
    for (int k = 0; k < jobs; ++k)
    {
        const auto child = fork();
        if (child == 0)
        {
            shardIndex = k;
            shardCount = jobs;
            return -1; // the child runs its cases
        }
        if (child > 0)
            children.push_back (child);
    }

    int status = children.size() == (size_t) jobs ? 0 : 1;
    for (auto child : children)
    {
        int childStatus = 0;
        waitpid (child, &childStatus, 0);
        if (status == 0 && ! (WIFEXITED (childStatus) && WEXITSTATUS (childStatus) == 0))
            status = WIFEXITED (childStatus) ? WEXITSTATUS (childStatus) : 128 + WTERMSIG (childStatus);
    }

    std::printf ("window state fuzz: %d cases of seed %lld in %.0f s, %s\n",
                 casesOption,
                 (long long) seedOption,
                 (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0,
                 status == 0 ? "the window stayed usable in every one" : "FAILED");
    return status;
}
} // namespace

int main (int argc, char** argv)
{
    seedOption = option (argc, argv, "seed", "QV_WINDOW_FUZZ_SEED", seedOption);
    casesOption = (int) option (argc, argv, "cases", "QV_WINDOW_FUZZ_CASES", casesOption);
    const auto jobs = juce::jlimit (1, 16, (int) option (argc, argv, "jobs", "QV_WINDOW_FUZZ_JOBS", 1));
    verboseOption = option (argc, argv, "verbose", "QV_WINDOW_FUZZ_VERBOSE", 0) != 0;

    // before JUCE or any thread starts: each process builds its own hubs and window
    if (const auto status = runInProcesses (jobs); status >= 0)
        return status;

    ::testing::InitGoogleTest (&argc, argv);

#if QV_HAS_SANITIZER_CALLBACK
    __sanitizer_set_death_callback (&printCurrentCase);
#endif

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
