// The stand-alone hub as a user starts it: its own process and window on the display, read back
// as X shows it, driven by the pointer as a user does, and stopped each way a user stops it. Every run has a
// home of its own, where the standalone keeps its settings and the session.

#include "HostedPlugins.h"
#include "HubWindowShot.h"
#include "TemporaryFolder.h"

#include "hub/params/Drak_ParamIds.h"
#include "shm_format/ShmLayout.h"

#include <functional>
#include <map>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{
using namespace qvtest;

juce::File standaloneHub() { return artefact (hubPlugin, "Standalone/QV Dialrack"); }

// the editor's size at scale 1, at the bottom of the window inside a border as wide as its sides
constexpr int editorWidth = 1224, editorHeight = 673;

/** A program started with this process's environment, changed by the given variables; killed if
    it is still running at the end. */
class Program
{
public:
    Program (const juce::File& file,
             const std::map<std::string, std::string>& changedEnvironment,
             const std::vector<std::string>& arguments = {})
    {
        std::vector<std::string> args { file.getFullPathName().toStdString() };
        args.insert (args.end(), arguments.begin(), arguments.end());

        std::vector<std::string> env;
        for (auto** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string variable (*entry);
            if (changedEnvironment.count (variable.substr (0, variable.find ('='))) == 0)
                env.push_back (variable);
        }
        for (const auto& [name, value] : changedEnvironment)
            env.push_back (name + "=" + value);

        auto argv = pointersTo (args);
        auto envp = pointersTo (env);
        if (posix_spawn (&pid, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
    }

    ~Program()
    {
        if (pid > 0 && ! exited)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    int getPid() const noexcept { return pid; }

    /** Waits for the program to end; its exit status (128 + the signal that ended it), or -1 when
        it did not end in time. */
    int waitForExit (int timeoutMs)
    {
        int status = 0;
        const bool ended = pumpUntil ([&] { return waitpid (pid, &status, WNOHANG) == pid; }, timeoutMs);
        if (! ended)
            return -1;
        exited = true;
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

private:
    static std::vector<char*> pointersTo (std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;
        for (auto& s : strings)
            pointers.push_back (s.data());
        pointers.push_back (nullptr);
        return pointers;
    }

    pid_t pid = -1;
    bool exited = false;
};

/** The standalone hub run in the given home, with its window found on the display. */
class StandaloneRun
{
public:
    explicit StandaloneRun (const juce::File& home,
                            const std::map<std::string, std::string>& environment = {})
        : app (standaloneHub(), withHome (home, environment))
    {
        if (app.getPid() > 0)
            pumpUntil ([this] { return (window = x11::findWindowOf (app.getPid(), "QV Dialrack")) != 0; },
                       30000);
    }

    Program& program() noexcept { return app; }
    unsigned long getWindow() const noexcept { return window; }

    /** Where the editor lies in the window. */
    juce::Rectangle<int> editorArea() const
    {
        const auto bounds = x11::windowBounds (window);
        const auto border = (bounds.getWidth() - editorWidth) / 2;
        return { border, bounds.getHeight() - border - editorHeight, editorWidth, editorHeight };
    }

    /** The part of the editor as X shows it, once two readings agree. */
    juce::Image settledShot (juce::Rectangle<int> inEditor)
    {
        return captureSettledWindow (window,
                                     inEditor.translated (editorArea().getX(), editorArea().getY()),
                                     [] (const juce::Image& shot) { return shot.isValid(); });
    }

    bool dragInEditor (juce::Point<int> from, juce::Point<int> to)
    {
        const auto origin = editorArea().getPosition();
        return x11::drag (window, from + origin, to + origin);
    }

private:
    static std::map<std::string, std::string> withHome (const juce::File& home,
                                                        std::map<std::string, std::string> environment)
    {
        environment["HOME"] = home.getFullPathName().toStdString();
        return environment;
    }

    Program app;
    unsigned long window = 0;
};

bool segmentExists()
{
    return juce::File ("/dev/shm")
        .getChildFile (juce::String (ShmFormat::segmentName).substring (1))
        .exists();
}

class StandaloneHub : public ::testing::Test
{
protected:
    void TearDown() override { home.deleteRecursively(); }

    const juce::File home = makeTemporaryFolder ("qv_standalone_home");
};

TEST_F (StandaloneHub, ShowsItsWindowAndClosesWhenAsked)
{
    ASSERT_TRUE (standaloneHub().existsAsFile()) << standaloneHub().getFullPathName();

    // started twice: the second start finds what the first one left and opens alike
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        StandaloneRun run (home);
        ASSERT_NE (run.getWindow(), 0u) << "no window of the stand-alone hub";

        const auto bounds = x11::windowBounds (run.getWindow());
        ASSERT_GE (bounds.getWidth(), editorWidth);
        ASSERT_GE (bounds.getHeight(), editorHeight);
        const auto shot = captureSettledWindow (run.getWindow(), run.editorArea(), showsHubFrame);
        keepCapture (shot, "hub_editor_Standalone_" + juce::String (round));
        expectHubWindow (shot);

        ASSERT_TRUE (x11::requestClose (run.getWindow()));
        EXPECT_EQ (run.program().waitForExit (20000), 0) << "ends by itself after the close request";
    }
}

//==============================================================================
// The screens' brightness bar in the menu bar (x 942 to 1067 at y 12 of the editor at scale 1): a
// drag along it changes the session, and the bar shows the value it holds.
const juce::Rectangle<int> brightnessBar { 930, 2, 150, 21 };
constexpr juce::Point<int> barMiddle { 1004, 12 };

/** The screens' brightness in the session the standalone keeps in its settings file. */
std::optional<double> savedBrightness (const juce::File& home)
{
    const auto settings = juce::parseXML (home.getChildFile (".config/QV Dialrack.settings"));
    if (settings == nullptr)
        return {};

    for (auto* value : settings->getChildWithTagNameIterator ("VALUE"))
    {
        if (value->getStringAttribute ("name") != "filterState")
            continue;

        juce::MemoryBlock state;
        if (! state.fromBase64Encoding (value->getStringAttribute ("val")))
            return {};

        const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());
        for (const auto& entry : tree.getChildWithName ("SETTINGS"))
            if ((int) entry["PARAM_ID"] == Drak_ParamId::screenBrightness)
                return (double) entry["VALUE"];
    }

    return {};
}

struct StopWay
{
    const char* name;
    std::function<bool (StandaloneRun&)> stop;
};

void PrintTo (const StopWay& way, std::ostream* out) { *out << way.name; }

bool sendSignal (StandaloneRun& run, int sig) { return kill (run.program().getPid(), sig) == 0; }

const StopWay stopWays[] = {
    { "CloseButton", [] (StandaloneRun& run) { return x11::requestClose (run.getWindow()); } },
    { "CtrlC", [] (StandaloneRun& run) { return sendSignal (run, SIGINT); } },
    { "Sigterm", [] (StandaloneRun& run) { return sendSignal (run, SIGTERM); } },
};

class StandaloneHubStop
    : public StandaloneHub
    , public ::testing::WithParamInterface<StopWay>
{
};

TEST_P (StandaloneHubStop, KeepsTheSessionAndLeavesNoSegment)
{
    juce::Image changedBar;

    {
        StandaloneRun run (home);
        ASSERT_NE (run.getWindow(), 0u) << "no window of the stand-alone hub";
        ASSERT_TRUE (pumpUntil (segmentExists, 30000)) << "the hub never opened its segment";

        const auto defaultBar = run.settledShot (brightnessBar);
        ASSERT_TRUE (run.dragInEditor (barMiddle, barMiddle.translated (40, 0)));
        ASSERT_TRUE (
            pumpUntil ([&] { return ! sameEveryThirdPixel (run.settledShot (brightnessBar), defaultBar); },
                       10000))
            << "the drag did not move the bar";
        changedBar = run.settledShot (brightnessBar);

        ASSERT_TRUE (GetParam().stop (run));
        EXPECT_EQ (run.program().waitForExit (20000), 0) << "a clean stop ends with status 0";
    }

    EXPECT_FALSE (segmentExists()) << "the segment stayed behind";
    const auto saved = savedBrightness (home);
    ASSERT_TRUE (saved.has_value()) << "no session saved";
    EXPECT_NE (*saved, 50.0) << "the session saved is the default one";

    {
        // the next start shows the session as it was left, and keeps it
        StandaloneRun run (home);
        ASSERT_NE (run.getWindow(), 0u) << "no window at the second start";
        // (the window may show its first frame before the editor has taken the value up)
        EXPECT_TRUE (pumpUntil ([&]
                                { return sameEveryThirdPixel (run.settledShot (brightnessBar), changedBar); },
                                10000))
            << "the bar does not show the saved value";

        ASSERT_TRUE (x11::requestClose (run.getWindow()));
        EXPECT_EQ (run.program().waitForExit (20000), 0);
    }

    EXPECT_EQ (savedBrightness (home), saved) << "the restored session was not kept";
    EXPECT_FALSE (segmentExists());
}

INSTANTIATE_TEST_SUITE_P (EachWay,
                          StandaloneHubStop,
                          ::testing::ValuesIn (stopWays),
                          [] (const ::testing::TestParamInfo<StopWay>& way)
                          { return std::string (way.param.name); });
} // namespace
