// The hub's window in hosts that do not follow its size requests. jalv.gtk3 grows its window when a
// plug-in asks for more but never shrinks it: closing the chooser with the pointer leaves the window
// at the larger size. JUCE's hosting of the VST3 and LV2 builds and our VST2 loader set the window
// wider than asked. Each time the hub keeps the scale chosen, shows every band, stores no new scale,
// and never opens larger than the display.

#include "HostProgram.h"
#include "HostedPlugins.h"
#include "HubWindowShot.h"
#include "QvMessagePump.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <signal.h>
#include <sys/wait.h>

namespace
{
using namespace qvtest;

/** The hub at scale 1 in the picture's top left 1224 x 673 and plain background to its right. */
void expectHubAtScaleOneBesideBackground (const juce::Image& shot)
{
    ASSERT_GE (shot.getWidth(), 1300);
    expectHubWindow (shot.getClippedImage ({ 0, 0, 1224, 673 }).createCopy());
    EXPECT_LE (coloursAround (shot, (1224 + shot.getWidth()) / 2, 300), 4) << "nothing drawn right of it";
}

constexpr int widerThanAsked = 1500;

//==============================================================================
// JUCE's LV2 host hands its view's size to the plug-in through the UI's resize call; its VST3 host
// leaves a view that cannot be resized at the view's size, so the test resizes the embedded window
// itself, as a host that does not follow does.
class HubWindowInAWiderHost : public testing::TestWithParam<Format>
{
};

TEST_P (HubWindowInAWiderHost, KeepsTheChosenScaleAndTheNextWindowOpensAtIt)
{
    auto hosted = loadJuceHosted (hubPlugin, GetParam());
    ASSERT_NE (hosted.instance, nullptr);
    auto& instance = *hosted.instance;
    const auto label = juce::String (GetParam() == Format::vst3 ? "VST3" : "LV2");

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        auto editor = openHostedEditor (instance);
        ASSERT_TRUE (editor != nullptr && editor->isShowing());

        // the window asks for the chosen scale: 1 at first, still 1 after the wider host
        EXPECT_EQ (editor->getWidth(), 1224);
        EXPECT_EQ (editor->getHeight(), 673);

        if (round == 0)
        {
            editor->setSize (widerThanAsked, 673);

            if (GetParam() == Format::vst3)
                for (auto* child : editor->getChildren())
                    if (auto* embedded = dynamic_cast<juce::XEmbedComponent*> (child))
                        embedded->setSize (widerThanAsked, 673);

            pumpPending();
            const auto shot =
                captureSettledWindow ((unsigned long) (juce::pointer_sized_int) editor->getWindowHandle(),
                                      { 0, 0, widerThanAsked, 673 },
                                      showsHubFrame);
            keepCapture (shot, "hub_editor_in_a_wider_" + label + "_host");
            expectHubAtScaleOneBesideBackground (shot);
        }

        closeHostedEditor (instance, editor);
    }
}

INSTANTIATE_TEST_SUITE_P (Artefacts,
                          HubWindowInAWiderHost,
                          testing::Values (Format::vst3, Format::lv2),
                          [] (const testing::TestParamInfo<Format>& format)
                          { return std::string (format.param == Format::vst3 ? "Vst3" : "Lv2"); });

// A VST2 host sets the plug-in's window to its own size, which the plug-in's copy of JUCE takes
// from the X server while the host idles the editor.
TEST (HubWindowInAWiderVst2Host, KeepsTheChosenScaleAndTheNextWindowOpensAtIt)
{
    auto plugin = loadVst2 (hubPlugin);
    ASSERT_NE (plugin, nullptr);

    juce::Component hostWindow;
    hostWindow.setSize (1600, 900);
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return hostWindow.isShowing(); }));
    const auto host = (unsigned long) (juce::pointer_sized_int) hostWindow.getWindowHandle();

    const auto idled = [&] (const juce::Image& shot)
    {
        plugin->idleEditor();
        return showsHubFrame (shot);
    };

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        const auto [width, height] = plugin->openEditor (hostWindow.getWindowHandle());
        EXPECT_EQ (width, 1224);
        EXPECT_EQ (height, 673);

        if (round == 0)
        {
            for (int i = 0; i < 20; ++i)
            {
                plugin->idleEditor();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }

            const auto pluginWindow = x11::innermostWindow (host);
            ASSERT_NE (pluginWindow, host);
            ASSERT_TRUE (x11::resizeWindow (pluginWindow, widerThanAsked, 673));

            const auto shot = captureSettledWindow (host, { 0, 0, widerThanAsked, 673 }, idled);
            keepCapture (shot, "hub_editor_in_a_wider_VST2_host");
            EXPECT_EQ (x11::windowBounds (pluginWindow).getWidth(), widerThanAsked);
            expectHubAtScaleOneBesideBackground (shot);
        }

        plugin->closeEditor();
        pumpPending();
    }
}

//==============================================================================
#if QV_EXTERNAL_HOSTS

/** jalv.gtk3 with the hub's LV2 build, on a dummy JACK server of its own, with a home folder of its
    own for the hub's per-user settings. */
class HubInJalv : public testing::Test
{
protected:
    void SetUp() override
    {
        home = juce::File::createTempFile ("qv-jalv-home");
        ASSERT_TRUE (home.createDirectory());
        server = "qv-window-" + std::to_string (getpid());

        jack = std::make_unique<Program> (std::vector<std::string> { QV_JACKD,
                                                                     "--no-realtime",
                                                                     "--name",
                                                                     server,
                                                                     "-d",
                                                                     "dummy",
                                                                     "--rate",
                                                                     "48000" },
                                          std::map<std::string, std::string> {});
        Program waiting ({ QV_JACK_WAIT, "--server", server, "--wait", "--timeout", "20" });
        ASSERT_EQ (waiting.waitForExit (30000), 0) << "the JACK server did not start";
    }

    void TearDown() override
    {
        jalv.reset();
        jack.reset();
        home.deleteRecursively();
    }

    juce::File settingsFile() const { return home.getChildFile (".config/Quorvane/QV_Dialrack.qvs"); }

    /** Starts jalv.gtk3 and waits for the hub's window in it; returns the plug-in's own window. */
    unsigned long startJalv()
    {
        jalv = std::make_unique<Program> (
            std::vector<std::string> { QV_JALV_GTK3, QV_HUB_LV2_URI },
            std::map<std::string, std::string> {
                { "HOME", home.getFullPathName().toStdString() },
                { "LV2_PATH", artefact (hubPlugin, "LV2").getFullPathName().toStdString() },
                { "JACK_DEFAULT_SERVER", server } });

        jalvWindow = 0;
        if (! pumpUntil ([&]
                         { return (jalvWindow = x11::findWindowOf (jalv->getPid(), "QV Dialrack")) != 0; },
                         30000))
            return 0;

        // drawn: metal between the screens, in the middle of the frame at any scale (chooser open)
        unsigned long view = 0;
        const auto drawn = pumpUntil (
            [&]
            {
                view = x11::innermostWindow (jalvWindow);
                const auto shot = x11::captureWindow (view);
                return view != jalvWindow && shot.isValid()
                       && coloursAround (shot, shot.getWidth() / 2, shot.getHeight() * 206 / 673) >= 20;
            },
            20000);
        return drawn ? view : 0;
    }

    /** A click as the pointer makes it, at a point of the plug-in's window. */
    static void click (unsigned long view, juce::Point<int> at)
    {
        const auto origin = x11::windowBounds (view).getPosition();
        Program xdotool ({ QV_XDOTOOL,
                           "mousemove",
                           std::to_string (origin.x + at.x),
                           std::to_string (origin.y + at.y),
                           "click",
                           "1" });
        ASSERT_EQ (xdotool.waitForExit (10000), 0);
    }

    /** The window once the meter palette, left in the chooser band, shows or hides as wanted, and
        the hub draws all of it: none of the black that jalv's view shows around a smaller one. */
    static juce::Image settledWith (unsigned long view, bool paletteShown)
    {
        return captureSettledWindow (view,
                                     {},
                                     [paletteShown] (const juce::Image& shot)
                                     {
                                         return shot.getHeight() >= 673
                                                && (coloursAround (shot, 135, 480) > 4) == paletteShown
                                                && shot.getPixelAt (612, 660) != juce::Colours::black;
                                     });
    }

    juce::File home;
    std::string server;
    std::unique_ptr<Program> jack, jalv;
    unsigned long jalvWindow = 0;
};

// The menu bar's chooser toggle, left of the USB button at its right end, at scale 1.
const juce::Point<int> chooserToggle { 1171, 12 };

TEST_F (HubInJalv, ClosingTheChooserKeepsTheScaleInTheWindowJalvKeepsAndTheToggleInReach)
{
    auto view = startJalv();
    ASSERT_NE (view, 0u) << "no hub window in jalv";
    ASSERT_EQ (x11::windowBounds (view).getWidth(), 1224);
    ASSERT_EQ (x11::windowBounds (view).getHeight(), 673);

    x11::SizeWatch sizes (view);
    click (view, chooserToggle);

    // the hub asks for the closed mode (1224 x 423) once the panel has slid in; jalv sets its
    // own size back
    const auto askedAndSetBack = [&]
    {
        const auto& seen = sizes.sizesSeen();
        const auto asked = std::find (seen.begin(), seen.end(), juce::Point<int> (1224, 423));
        return asked != seen.end() && seen.back() == juce::Point<int> (1224, 673);
    };
    ASSERT_TRUE (pumpUntil (askedAndSetBack, 10000)) << "sizes seen: " << sizes.sizesSeen().size();
    const auto closed = settledWith (view, false);
    keepCapture (closed, "hub_editor_jalv_chooser_closed");

    // the bands stay at scale 1 at the top of the window jalv kept, the rest is background
    EXPECT_EQ (x11::windowBounds (view), x11::windowBounds (view).withSize (1224, 673));
    expectHubFrameAtScaleOne (closed);
    EXPECT_LE (coloursAround (closed, 612, 548), 4) << "background under the bands";

    // the toggle is where it was: the chooser opens into the same window
    click (view, chooserToggle);
    const auto opened = settledWith (view, true);
    keepCapture (opened, "hub_editor_jalv_chooser_opened_again");
    EXPECT_GT (coloursAround (opened, 135, 480), 4) << "the toggle opened the chooser";
    expectHubFrameAtScaleOne (opened);
    EXPECT_EQ (opened.getWidth(), 1224);
    EXPECT_EQ (opened.getHeight(), 673);

    // no new scale was kept: the next window opens as the first did
    jalv.reset(); // asked to stop as a user closes it: the plug-in saves its settings
    view = startJalv();
    ASSERT_NE (view, 0u);
    EXPECT_EQ (x11::windowBounds (view).getWidth(), 1224);
    EXPECT_EQ (x11::windowBounds (view).getHeight(), 673);
}

TEST_F (HubInJalv, AStoredScaleLargerThanTheDisplayOpensAWindowThatFits)
{
    // the scale a self-zoomed window used to keep: 1947 x 1071 pixels with the chooser open
    juce::ValueTree settings ("Dialrack");
    settings.setProperty ("EDITOR_SIZE", 1.590686321258545, nullptr);
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    {
        juce::FileOutputStream out (settingsFile());
        ASSERT_TRUE (out.openedOk());
        settings.writeToStream (out);
    }

    const auto view = startJalv();
    ASSERT_NE (view, 0u) << "no hub window in jalv";

    // jalv's whole window, its menu bar above the hub's, on the display
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto bounds = x11::windowBounds (view);
    const auto whole = x11::windowBounds (jalvWindow);
    keepCapture (x11::captureWindow (jalvWindow), "hub_editor_jalv_fitted_to_the_display");
    ASSERT_FALSE (whole.isEmpty());
    EXPECT_TRUE (display->userArea.contains (whole)) << whole.toString();
    EXPECT_GT (bounds.getWidth(), 1224) << "as large as fits, not back to 1";
}

#endif
} // namespace
