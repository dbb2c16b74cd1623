// The stand-alone hub as a user starts it: its own process and window on the display, read back
// as X shows it, driven by the pointer as a user does, and stopped each way a user stops it. Every run has a
// home of its own, where the standalone keeps its settings and the session.

#include "HostProgram.h"
#include "HostedPlugins.h"
#include "HubWindowShot.h"
#include "JackToneClient.h"
#include "TemporaryFolder.h"

#include "hub/params/Drak_ParamIds.h"
#include "shm_format/ShmLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using namespace qvtest;

juce::File standaloneHub() { return artefact (hubPlugin, "Standalone/QV Dialrack"); }

// the editor's size at scale 1, at the bottom of the window inside a border as wide as its sides
constexpr int editorWidth = 1224, editorHeight = 673;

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

    /** The editor has drawn its frame. The window is mapped a while before the editor paints: on a
        loaded machine a sanitizer build takes many seconds to get there. */
    bool editorDrawn()
    {
        return showsHubFrame (captureSettledWindow (window, editorArea(), showsHubFrame, 60000));
    }

    /** The part of the editor as X shows it, once two readings agree. */
    juce::Image settledShot (juce::Rectangle<int> inEditor)
    {
        return captureSettledWindow (window,
                                     inEditor.translated (editorArea().getX(), editorArea().getY()),
                                     [] (const juce::Image& shot) { return shot.isValid(); });
    }

    /** Drags from one point of the editor to another in one move. JUCE reads the button's real
        state with each move, so the button stays down until `arrived` holds; a release sent
        earlier would end the drag where JUCE then is. With one move the window shows what it
        showed before the drag or the whole drag, nothing in between: a slow build may paint
        between two of several moves, and that picture would pass for the drag's end. */
    bool dragInEditor (juce::Point<int> from, juce::Point<int> to, const std::function<bool()>& arrived)
    {
        return press (from) && moveAndRelease (from, to, 1, arrived);
    }

    /** Drags an item (a palette tile, a node's tab) and drops it at another point of the editor:
        the picture JUCE's drag puts up in a window of its own shows where JUCE has the pointer.
        Returns when the picture is gone. */
    bool dropInEditor (juce::Point<int> from, juce::Point<int> to)
    {
        const auto before = x11::topLevelWindowsOf (app.getPid());
        const auto picture = [&]
        {
            for (auto w : x11::topLevelWindowsOf (app.getPid()))
                if (std::find (before.begin(), before.end(), w) == before.end())
                    return w;
            return 0ul;
        };

        // JUCE's container takes no new drag until the last drag's picture is deleted, a moment
        // after its window went: a press that brings up no picture is let go and made again.
        unsigned long shown = 0;
        for (int attempt = 0; attempt < 5 && shown == 0; ++attempt)
        {
            if (! press (from))
                return false;
            if (! pumpNudging ([&] { return (shown = picture()) != 0; }, 10000))
                x11::pressButton (false);
        }

        if (shown == 0)
            return false;

        const auto start = x11::windowBounds (shown).getPosition();
        const auto dropped =
            moveAndRelease (from,
                            to,
                            8,
                            [&] { return x11::windowBounds (shown).getPosition() == start + (to - from); });

        pumpNudging ([&] { return picture() == 0; }, 5000);
        return dropped;
    }

    /** Waits for the program to end (after a close request or a stop signal): its exit status,
        or -1. */
    int waitForExit (int timeoutMs = 20000)
    {
        int status = -1;
        pumpNudging ([&] { return (status = app.waitForExit (0)) >= 0; }, timeoutMs);
        return status;
    }

private:
    /** Waits for the effect of an input sent to the window, nudging the window meanwhile so that
        the input cannot wait in its queue (x11::nudge). */
    bool pumpNudging (const std::function<bool()>& done, int timeoutMs)
    {
        return pumpUntil (
            [&]
            {
                x11::nudge (window);
                return done();
            },
            timeoutMs);
    }

    bool press (juce::Point<int> at)
    {
        return x11::movePointer (window, at + editorArea().getPosition()) && x11::pressButton (true);
    }

    bool moveAndRelease (juce::Point<int> from,
                         juce::Point<int> to,
                         int steps,
                         const std::function<bool()>& arrived)
    {
        const auto origin = editorArea().getPosition();
        for (int step = 1; step <= steps; ++step)
            x11::movePointer (window, origin + from + (to - from) * step / steps);

        const auto followed = pumpNudging (arrived, 10000);
        x11::pressButton (false);
        x11::parkPointer();
        return followed;
    }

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
        EXPECT_EQ (run.waitForExit(), 0) << "ends by itself after the close request";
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
    // the bar's pictures at each step, kept to look at
    const auto keep = [this] (const juce::Image& picture, const char* step)
    { keepCapture (picture, juce::String ("standalone_stop_") + GetParam().name + "_" + step); };

    {
        StandaloneRun run (home);
        ASSERT_NE (run.getWindow(), 0u) << "no window of the stand-alone hub";
        ASSERT_TRUE (pumpUntil (segmentExists, 30000)) << "the hub never opened its segment";
        // the bar as it starts, drawn: a picture of the window before the editor paints would
        // pass the editor's first frame for the drag's result
        ASSERT_TRUE (run.editorDrawn()) << "the editor was never drawn";

        const auto defaultBar = run.settledShot (brightnessBar);
        const auto dragged = run.dragInEditor (
            barMiddle,
            barMiddle.translated (40, 0),
            [&] { return ! sameEveryThirdPixel (run.settledShot (brightnessBar), defaultBar); });
        if (! dragged)
            keep (x11::captureWindow (run.getWindow()), "undragged");
        ASSERT_TRUE (dragged) << "the drag did not move the bar (its window kept)";
        changedBar = run.settledShot (brightnessBar);
        keep (changedBar, "left");

        ASSERT_TRUE (GetParam().stop (run));
        EXPECT_EQ (run.waitForExit(), 0) << "a clean stop ends with status 0";
    }

    EXPECT_FALSE (segmentExists()) << "the segment stayed behind";
    const auto saved = savedBrightness (home);
    ASSERT_TRUE (saved.has_value()) << "no session saved";
    EXPECT_NE (*saved, 50.0) << "the session saved is the default one";

    {
        // the next start shows the session as it was left, and keeps it
        StandaloneRun run (home);
        ASSERT_NE (run.getWindow(), 0u) << "no window at the second start";
        ASSERT_TRUE (run.editorDrawn()) << "the editor was never drawn at the second start";

        // (the window may show its first frame before the editor has taken the value up)
        juce::Image restoredBar;
        EXPECT_TRUE (pumpUntil (
            [&] { return sameEveryThirdPixel (restoredBar = run.settledShot (brightnessBar), changedBar); },
            10000))
            << "the bar does not show the saved value";
        keep (restoredBar, "restored");

        ASSERT_TRUE (x11::requestClose (run.getWindow()));
        EXPECT_EQ (run.waitForExit(), 0);
    }

    EXPECT_EQ (savedBrightness (home), saved) << "the restored session was not kept";
    EXPECT_FALSE (segmentExists());
}

INSTANTIATE_TEST_SUITE_P (EachWay,
                          StandaloneHubStop,
                          ::testing::ValuesIn (stopWays),
                          [] (const ::testing::TestParamInfo<StopWay>& way)
                          { return std::string (way.param.name); });
//==============================================================================
// The standalone on a JACK server of its own, whose dummy backend keeps time without a sound card:
// the test's client feeds the hub's input a sine and listens to its outputs. At scale 1 with the
// chooser open, the K-meter tile, the left screen and the hub's own stereo tab in the chooser's
// node list lie at these points of the editor; a K-meter on the left screen draws its peak bars on
// these rows, from -24 K at the scale's left end to 0 K (-12 dBFS, K-12 as it opens).
constexpr juce::Point<int> kMeterTile { 317, 455 }, leftScreen { 324, 203 }, hubStereoTab { 452, 534 };
const juce::Rectangle<int> leftScreenOpening { 100, 80, 400, 250 };
constexpr int peakRows[] = { 138, 276 };
constexpr int scaleLeftX = 114, scaleZeroX = 389;
constexpr float tonePeakDb = -20.0f;

/** The level a K-meter peak bar reads on the given row: where its lit (green) run from the scale's
    left end stops; nothing when no part of it is lit. */
std::optional<float> peakBarDb (const juce::Image& editor, int row)
{
    const auto lit = [&] (int x)
    {
        const auto c = editor.getPixelAt (x, row);
        return c.getGreen() > 90 && c.getGreen() > c.getRed() + 40;
    };

    if (! lit (scaleLeftX + 2))
        return {};

    auto end = scaleLeftX + 2;
    while (end < editor.getWidth() && lit (end))
        ++end;

    return -12.0f + 24.0f * (float) (end - scaleZeroX) / (float) (scaleZeroX - scaleLeftX);
}

TEST_F (StandaloneHub, MetersItsInputFromTheStartAndPlaysNothing)
{
#if defined(__SANITIZE_THREAD__)
    // At the thread sanitizer's pace JUCE's drag picture does not follow the pointer the test
    // moves, and the drags that bind the meter end early; the drags are what this test can not do
    // there, the metering is the same code as in the other builds.
    GTEST_SKIP() << "the pointer's drags do not reach the window at the thread sanitizer's pace";
#endif
    const auto server = "qv_standalone_" + juce::String (getpid());
    // synchronous (-S): every cycle ends before the next begins, so the test's client never reads
    // the hub's output buffers while the hub is still writing them
    const auto dummyServer = "--no-realtime -S -n " + server + " -d dummy -r 48000 -p 256 -C 2 -P 2";
    Program jackd (juce::File (QV_JACKD), {}, juce::StringArray::fromTokens (dummyServer, false));
    ASSERT_GT (jackd.getPid(), 0);

    std::unique_ptr<JackToneClient> tone;
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            tone = std::make_unique<JackToneClient> (server, tonePeakDb);
            return tone->isActive();
        },
        20000))
        << "the JACK server did not start";

    // the audio device a user picked in the audio settings: JACK, its system ports
    home.getChildFile (".config/QV Dialrack.settings")
        .replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
)");

    StandaloneRun run (home, { { "JACK_DEFAULT_SERVER", server.toStdString() } });
    ASSERT_NE (run.getWindow(), 0u) << "no window of the stand-alone hub";
    ASSERT_TRUE (pumpUntil ([&] { return tone->hasPort ("QV Dialrack:out_2"); }, 20000))
        << "the hub is not on JACK";

    for (int c = 0; c < 2; ++c)
    {
        const auto number = juce::String (c + 1);
        ASSERT_TRUE (tone->connect (tone->getOutputName (c), "QV Dialrack:in_" + number));
        ASSERT_TRUE (tone->connect ("QV Dialrack:out_" + number, tone->getInputName (c)));
    }

    // a K-meter on the left screen, bound to the hub itself, as a user sets one up
    const auto emptyScreen = run.settledShot (leftScreenOpening);
    ASSERT_TRUE (run.dropInEditor (kMeterTile, leftScreen));
    ASSERT_TRUE (
        pumpUntil ([&] { return ! sameEveryThirdPixel (run.settledShot (leftScreenOpening), emptyScreen); }))
        << "no meter came onto the screen";
    ASSERT_TRUE (run.dropInEditor (hubStereoTab, leftScreen));

    const auto readsTheTone = [&]
    {
        const auto editor = run.settledShot ({ 0, 0, editorWidth, editorHeight });
        for (const auto row : peakRows)
        {
            const auto db = peakBarDb (editor, row);
            if (! db.has_value() || std::abs (*db - tonePeakDb) > 1.0f)
                return false;
        }
        return true;
    };
    EXPECT_TRUE (pumpUntil (readsTheTone, 20000)) << "the hub's meter does not read its input";

    const auto editor = run.settledShot ({ 0, 0, editorWidth, editorHeight });
    keepCapture (editor, "standalone_meters_its_input");
    for (const auto row : peakRows)
        EXPECT_NEAR (peakBarDb (editor, row).value_or (-100.0f), tonePeakDb, 1.0f)
            << "peak bar on row " << row;

    // whatever it meters, the standalone plays nothing
    tone->resetListening();
    ASSERT_TRUE (pumpUntil ([&] { return tone->getHeardFrames() >= 48000; }, 20000));
    EXPECT_EQ (tone->getHeardPeak(), 0.0f) << "the standalone plays its input";

    ASSERT_TRUE (x11::requestClose (run.getWindow()));
    EXPECT_EQ (run.waitForExit(), 0);
    tone.reset();
    EXPECT_EQ (jackd.stop (SIGTERM), 0);
}
} // namespace
