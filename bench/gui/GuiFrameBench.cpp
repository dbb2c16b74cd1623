// Paint cost of the meter components per display frame, with live data, as the editor pays it:
// each component at the size its screen gives it, and two screens side by side, drawn by JUCE's
// software renderer at the window scales 1 and 2. One frame is the refresh step (read, smooth,
// rebuild what changed) and the repaint of what the components asked to repaint, as a window
// repaints it; a full repaint of everything is timed beside it. The case "window" is the hub's
// editor window itself over a hub fed with moving audio, both screens live, its frame the screens'
// own display-frame refresh. Besides the benchmark table, each case prints
//     frame <case> scale <s>: <ms> ms (<share> % of a core at 60 Hz)
//     full <case> scale <s>: <ms> ms (...)

#include "gui_toolkit/QVTL_Colours.h"
#include "gui_toolkit/QvTypefaceResolver.h"
#include "hub/gui/editor/Drak_PluginEditor.h"
#include "hub/gui/meters/QVTL_ClockComponent.h"
#include "hub/gui/meters/QVTL_DbfsMeterComponent.h"
#include "hub/gui/meters/QVTL_DorroughComponent.h"
#include "hub/gui/meters/QVTL_KMeterComponent.h"
#include "hub/gui/meters/QVTL_LevelsComponent.h"
#include "hub/gui/meters/QVTL_LufsBasicComponent.h"
#include "hub/gui/meters/QVTL_LufsComponent.h"
#include "hub/gui/meters/QVTL_MbCorrComponent.h"
#include "hub/gui/meters/QVTL_NeedleFaces.h"
#include "hub/gui/meters/QVTL_PpmMeterComponent.h"
#include "hub/gui/meters/QVTL_RtaComponent.h"
#include "hub/gui/meters/QVTL_SCorrelChart.h"
#include "hub/gui/meters/QVTL_Vu1MeterComponent.h"
#include "hub/gui/meters/QVTL_Vu2MeterComponent.h"
#include "hub/gui/screens/QVTL_CorrScrMB.h"
#include "hub/gui/screens/QVTL_LevelsScr.h"
#include "hub/gui/screens/QVTL_ScreenLayout.h"
#include "hub/gui/screens/QVTL_VuScr.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/node_link/NodeEntry.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "hub/processor/QvSettingsFile.h"
#include "shared_names/MeterTypeBits.h"
#include "shared_names/ScreenType.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
namespace ParamId = Drak_ParamId;

/** A level that moves like programme material: a slow swell with a faster flutter, per frame. */
float liveLevel (int frame, float phase, float centreDb, float swingDb)
{
    const auto t = (float) frame / 60.0f;
    return centreDb
           + swingDb * (0.7f * std::sin (1.3f * t + phase) + 0.3f * std::sin (9.1f * t + 2.0f * phase));
}

/** A screen's background, and the parent of what the screen shows. */
struct ScreenBackdrop : juce::Component
{
    ScreenBackdrop() { setOpaque (true); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    }
};

/** What one case paints: a root component and the refresh that feeds it once per frame. */
struct Scene
{
    std::unique_ptr<juce::Component> root = std::make_unique<juce::Component>();
    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<std::function<void (int)>> refreshes;
    // per frame, outside the timed part: what other threads do meanwhile (the host's audio)
    std::vector<std::function<void (int)>> feeds;
    std::shared_ptr<int> frameNumber = std::make_shared<int> (0); // what the readers read
    // what must go before the components (an editor leaving its processor); destroyed first
    std::vector<std::shared_ptr<void>> sessions;

    template <typename C>
    C& add (juce::Component& parent, std::unique_ptr<C> c, juce::Rectangle<int> bounds)
    {
        auto& ref = *c;
        c->setBounds (bounds);
        parent.addAndMakeVisible (*c);
        owned.push_back (std::move (c));
        return ref;
    }

    void frame (int n)
    {
        *frameNumber = n;
        for (auto& r : refreshes)
            r (n);
    }

    void feed (int n)
    {
        for (auto& f : feeds)
            f (n);
    }
};

//==============================================================================
// Each builder adds one component (with what its screen gives it) to a parent at an offset.

void addKMeter (Drak_PluginInstance& hub, Scene& scene, juce::Component& parent, juce::Point<int> at)
{
    auto& meter =
        scene.add (parent, std::make_unique<QVTL_KMeterComponent> (hub, 0), { at.x, at.y, 766, 296 });
    meter.getDataSource().mUpdateCallback = [frame = scene.frameNumber] (QVTL_KMeterComponent::Record& r)
    {
        const int n = *frame;
        for (int c = 0; c < 2; ++c)
        {
            r.peak[c] = liveLevel (n, (float) c, -4.0f, 8.0f);
            r.peakHold[c] = r.peak[c] + 2.0f;
            r.rms[c] = r.peak[c] - 8.0f;
            r.rmsHold[c] = r.rms[c] + 1.0f;
            r.overCount[c] = (std::uint64_t) (n / 90);
        }
    };
    scene.refreshes.push_back ([&meter] (int) { meter.refresh(); });
}

void addLevels (Drak_PluginInstance& hub, Scene& scene, juce::Component& parent, juce::Point<int> at)
{
    auto& levels = scene.add (parent,
                              std::make_unique<QVTL_LevelsComponent> (hub, 0),
                              QVTL_ScreenLayout::displayArea() + at);
    levels.setScaleRange (42);
    const juce::uint32 colours[] = { 0xffef4206, 0xffece80e, 0xff0bafec, 0xffef07c3 };
    for (int k = 0; k < QVTL_LevelsComponent::numSlots; ++k)
    {
        levels.setTrackColour (k, juce::Colour (colours[k % 4]));
        levels.getSource (k).mUpdateCallback =
            [frame = scene.frameNumber, k] (QVTL_LevelsComponent::Record& r)
        {
            const int n = *frame;
            for (int c = 0; c < 2; ++c)
            {
                r.level[c] = liveLevel (n, (float) (2 * k + c), -18.0f, 14.0f);
                r.peakHold[c] = r.level[c] + 3.0f;
                // a new maximum now and then, as programme peaks come
                r.peakMax[c] = std::round (liveLevel (n / 30, (float) k, -6.0f, 4.0f) * 10.0f) / 10.0f;
                r.clip[c] = (std::uint8_t) (r.peakMax[c] > -2.5f);
            }
        };
    }
    scene.refreshes.push_back ([&levels] (int) { levels.refresh(); });
}

void addLoudness (Drak_PluginInstance& hub, Scene& scene, juce::Component& parent, juce::Point<int> at)
{
    auto& groupA = scene.add (parent, std::make_unique<QVTL_LufsBasicComponent> ("INTEGRATED"), {});
    auto& groupB = scene.add (parent, std::make_unique<QVTL_LufsBasicComponent> ("SHORT"), {});
    auto& groupC = scene.add (parent, std::make_unique<QVTL_LufsBasicComponent> ("RANGE"), {});
    auto meterOwned = std::make_unique<QVTL_LufsComponent> (0, hub, groupA, groupB, groupC);
    auto& meter = scene.add (parent, std::move (meterOwned), { at.x, at.y, 800, 480 });
    groupA.setBounds (at.x + 17, at.y + 250, 350, 215);
    groupB.setBounds (at.x + 380, at.y + 250, 195, 215);
    groupC.setBounds (at.x + 588, at.y + 250, 195, 215);
    for (auto* g : { &groupA, &groupB, &groupC })
        g->toFront (false);
    meter.setBarRange (-18.0f, 9.0f);
    groupA.setText (QVTL_LufsBasicComponent::topRight, "INTEGRATED");
    groupB.setText (QVTL_LufsBasicComponent::topRight, "SHORT");
    groupC.setText (QVTL_LufsBasicComponent::topRight, "RANGE");
    for (auto* g : { &groupA, &groupB })
        g->setText (QVTL_LufsBasicComponent::bottomRight, "LUFS");
    groupC.setText (QVTL_LufsBasicComponent::bottomRight, "LU");

    meter.getDataSource().mUpdateCallback = [frame = scene.frameNumber] (QVTL_LufsComponent::Record& r)
    {
        const int n = *frame;
        r.integrationTimeReached = 1;
        r.momentary = liveLevel (n, 0.0f, -20.0f, 6.0f);
        r.truePeak = liveLevel (n, 1.0f, -6.0f, 4.0f);
        r.shortTerm = std::round (liveLevel (n / 6, 2.0f, -21.0f, 3.0f) * 10.0f) / 10.0f;
        r.integrated = std::round (liveLevel (n / 30, 3.0f, -22.0f, 1.0f) * 10.0f) / 10.0f;
        r.loudnessRange = 6.2f;
        r.maxMomentary = -12.5f;
        r.maxTruePeak = -1.25f;
        r.minIntegrated = -24.1f;
        r.maxIntegrated = -21.9f;
        r.aboveShortMaxCount = (std::uint32_t) (n / 120);
        r.belowShortMinCount = 11;
    };
    scene.refreshes.push_back ([&meter] (int) { meter.refresh(); });
}

void addSpectrum (Drak_PluginInstance& hub, Scene& scene, juce::Component& parent, juce::Point<int> at)
{
    auto& rta = scene.add (parent,
                           std::make_unique<QVTL_RtaComponent> (hub, 0),
                           QVTL_ScreenLayout::displayArea() + at);
    rta.getDataSource().mUpdateCallback = [frame = scene.frameNumber] (QVTL_RtaComponent::Record& r)
    {
        for (size_t b = 0; b < r.size(); ++b)
            r[b] = liveLevel (*frame, (float) b * 0.7f, -30.0f - 0.5f * (float) b, 12.0f);
    };
    scene.refreshes.push_back ([&rta] (int) { rta.refresh(); });
}

void addCorrelation (Drak_PluginInstance& hub, Scene& scene, juce::Component& parent, juce::Point<int> at)
{
    auto& bars = scene.add (parent,
                            std::make_unique<QVTL_MbCorrComponent<0>> (hub, 0),
                            QVTL_CorrScrMB<0>::barsArea() + at);
    scene.refreshes.push_back (
        [&bars] (int n)
        {
            juce::qv::dsp_meter::MData_Correl_WMB record (30);
            for (size_t b = 0; b < record.bands.size(); ++b)
                record.bands[b] = 0.6f * std::sin (0.05f * (float) n + 0.3f * (float) b);
            bars.updateBands (record);
            bars.repaint();
        });
}

void addPhaseChart (Drak_PluginInstance& hub, Scene& scene, juce::Component& parent, juce::Point<int> at)
{
    auto& chart =
        scene.add (parent, std::make_unique<QVTL_SCorrelChart> (hub, 0), { at.x + 115, at.y + 90, 560, 360 });
    scene.refreshes.push_back (
        [&chart] (int n)
        {
            chart.updatePhase (0.8f * std::sin (0.03f * (float) n));
            chart.repaint();
        });
}

void addLedBar (Drak_PluginInstance& hub, Scene& scene, juce::Component& parent, juce::Point<int> at)
{
    auto& meter = scene.add (parent,
                             std::make_unique<QVTL_DorroughComponent> (hub, 0),
                             QVTL_ScreenLayout::meterArea() + at);
    meter.getDataSource().mUpdateCallback = [frame = scene.frameNumber] (QVTL_DorroughComponent::Record& r)
    {
        r.peak[0] = liveLevel (*frame, 0.0f, -10.0f, 10.0f);
        r.peak[1] = liveLevel (*frame, 1.0f, -10.0f, 10.0f);
    };
    scene.refreshes.push_back ([&meter] (int) { meter.refresh(); });
}

void addClock (Drak_PluginInstance& hub, Scene& scene, juce::Component& parent, juce::Point<int> at)
{
    scene.add (parent, std::make_unique<QVTL_ClockComponent> (hub, 0), { at.x + 20, at.y + 90, 760, 370 });
    auto& params = hub.getDrakParamsManager();
    // the worst case: a new session time every frame
    scene.refreshes.push_back ([&params] (int n)
                               { params.setNonAutomatableValue (nullptr, ParamId::clockCounter.left, n); });
}

void feedFace (QVTL_AnalogMeterInterface& face, int n, float phase)
{
    const float level = liveLevel (n, phase, -12.0f, 10.0f);
    face.setLevel (level);
    face.setHoldLevel (level + 3.0f);
    face.setPeakText (std::round ((level + 6.0f) * 10.0f) / 10.0f);
    face.setRmsLevel (level - 6.0f);
    face.setRmsText (std::round ((level - 4.0f) * 10.0f) / 10.0f);
    face.repaint();
}

/** One face at its own size, as a VU cell holds it. */
void addFace (int style, Scene& scene, juce::Component& parent, juce::Point<int> at)
{
    auto face = QVTL_NeedleFaces::make (style);
    const auto h = juce::roundToInt (380.0f * face->getAspectRatio());
    auto& f = scene.add (parent, std::move (face), { at.x, at.y, 380, h });
    f.renderFace();
    f.setFaceVariant (true);
    scene.refreshes.push_back ([&f] (int n) { feedFace (f, n, 0.0f); });
}

/** The quad VU screen: four faces of the default style, each drawn about 1.01 times its size at
    its cell's place. */
void addVuQuad (Scene& scene, juce::Component& parent, juce::Point<int> at)
{
    const float W = 800.0f, H = 480.0f, p = W * 0.48f / 380.0f;
    const float xs[] = { W / 3.15f - 48.0f, W - W / 3.15f + 48.0f };
    const float ys[] = { H / 3.25f - 24.0f, H - H / 3.25f + 25.0f };
    for (int cell = 0; cell < 4; ++cell)
    {
        auto face = QVTL_NeedleFaces::make (2);
        const auto h = juce::roundToInt (380.0f * face->getAspectRatio());
        const float cx = (float) at.x + xs[cell % 2], cy = (float) at.y + ys[cell / 2];
        auto& f =
            scene.add (parent,
                       std::move (face),
                       { juce::roundToInt (cx - 190.0f), juce::roundToInt (cy - (float) h / 2.0f), 380, h });
        f.setTransform (juce::AffineTransform::scale (p, p, cx, cy));
        f.renderFace();
        f.setFaceVariant (true);
        scene.refreshes.push_back ([&f, cell] (int n) { feedFace (f, n, (float) cell); });
    }
}

//==============================================================================
// The editor window: the hub's own editor as a host opens it, over the hub's processor playing
// programme-like audio, the left screen the levels (its first bar bound to the hub), the right the
// quad VU (every cell bound to the hub, one per channel role).

constexpr double windowSampleRate = 48000.0;
constexpr int windowFrameSamples = 800; // one display frame of audio at 60 Hz

/** The editor and the hub's audio state for one run; the editor leaves the processor's list of
    open editors before it goes, as a host closes it. */
struct WindowSession
{
    explicit WindowSession (Drak_PluginInstance& h) : hub (h) {}
    ~WindowSession()
    {
        if (editor != nullptr)
            hub.editorBeingDeleted (editor.get());
        editor.reset();
        hub.releaseResources();
    }

    Drak_PluginInstance& hub;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** One display frame of audio: two tones whose levels swell and flutter apart, so every meter of
    both screens moves each frame. */
void playWindowFrame (Drak_PluginInstance& hub, juce::AudioBuffer<float>& block, int frame)
{
    const auto twoPi = juce::MathConstants<double>::twoPi;
    for (int c = 0; c < 2; ++c)
    {
        const auto gain = juce::Decibels::decibelsToGain (liveLevel (frame, (float) c, -18.0f, 12.0f));
        const auto hz = c == 0 ? 997.0 : 441.0;
        auto* out = block.getWritePointer (c);
        for (int i = 0; i < windowFrameSamples; ++i)
        {
            const auto t = (double) ((long long) frame * windowFrameSamples + i) / windowSampleRate;
            out[i] = gain * (float) std::sin (twoPi * hz * t);
        }
    }
    juce::MidiBuffer midi;
    hub.processBlock (block, midi);
}

void addWindow (Drak_PluginInstance& hub, Scene& scene, juce::Component& parent, juce::Point<int>)
{
    auto session = std::make_shared<WindowSession> (hub);
    scene.sessions.push_back (session);

    auto& registry = hub.getNodesManager();
    registry.openSharedMemory (false);
    hub.prepareToPlay (windowSampleRate, windowFrameSamples);

    auto& params = hub.getDrakParamsManager();
    const auto set = [&params] (int id, const juce::var& v)
    { params.setNonAutomatableValue (nullptr, id, v); };
    const auto types = [] (juce::qv::ScreenType shown)
    {
        // the list a user's picks leave: the intro first, the shown type last
        return juce::var (juce::Array<juce::var> { 0, juce::qv::toInt (shown) });
    };
    const auto hubEntry = [&registry] (int role)
    {
        juce::NodeEntry e;
        e.nodeId = (juce::int32) registry.getInstanceId();
        e.isStereo = role;
        e.setLabel ("Hub");
        return e.toVar();
    };

    set (ParamId::screenMeterTypes.left, types (juce::qv::ScreenType::levels));
    set (ParamId::screenMeterTypes.right, types (juce::qv::ScreenType::quadVu));
    // a node shows in one bar of a side (the registry keeps it out of the others)
    set (ParamId::levelsSlots.left.at (0), hubEntry (1));
    const int roles[] = { 1, 0, 2, 3 }; // stereo (the louder channel), as it is, left, right
    for (int cell = 0; cell < QVTL_VuScr::numCells; ++cell)
        set (ParamId::quadVuSlots.right.at (cell), hubEntry (roles[cell]));

    session->editor.reset (hub.createEditorIfNeeded());
    auto* editor = dynamic_cast<Drak_PluginEditor*> (session->editor.get());
    if (editor == nullptr)
        throw std::runtime_error ("the hub made no editor window");
    parent.setSize (editor->getWidth(), editor->getHeight());
    parent.addAndMakeVisible (*editor);

    // the views build their screens and the hub starts measuring for them on the message thread
    auto block = std::make_shared<juce::AudioBuffer<float>> (2, windowFrameSamples);
    const auto measuring = [&hub]
    {
        return (hub.getInternalMeterMask (0) & juce::qv::MeterType::levels) != 0
               && (hub.getInternalMeterMask (1) & juce::qv::MeterType::vu) != 0;
    };
    for (int i = 0; i < 500 && ! measuring(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    for (int i = 0; i < 8; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    auto& main = editor->getMainView();
    auto* levels = dynamic_cast<QVTL_LevelsScr*> (main.getView (0).getScreen());
    auto* vu = dynamic_cast<QVTL_VuScr*> (main.getView (1).getScreen());
    if (! measuring() || levels == nullptr || vu == nullptr || ! levels->isVisible() || ! vu->isVisible())
        throw std::runtime_error ("the window shows no live levels and VU screens");

    scene.feeds.push_back ([&hub, block] (int n) { playWindowFrame (hub, *block, n); });
    // what each screen's display attachment calls once per display frame
    scene.refreshes.push_back (
        [levels, vu] (int)
        {
            levels->refresh();
            vu->refresh();
        });
}

using Builder = void (*) (Drak_PluginInstance&, Scene&, juce::Component&, juce::Point<int>);

/** A case: one screen-sized backdrop per builder, side by side, or a component alone. */
struct Case
{
    const char* name;
    std::vector<Builder> screens; // empty: a lone component (component below)
    Builder component = nullptr;
    juce::Rectangle<int> componentBounds {};
    int faceStyle = -1;
};

Scene buildCase (Drak_PluginInstance& hub, const Case& c)
{
    Scene scene;
    if (! c.screens.empty())
    {
        scene.root->setSize (800 * (int) c.screens.size(), 480);
        for (size_t i = 0; i < c.screens.size(); ++i)
        {
            auto& backdrop =
                scene.add (*scene.root, std::make_unique<ScreenBackdrop>(), { 800 * (int) i, 0, 800, 480 });
            c.screens[i](hub, scene, backdrop, {});
        }
        return scene;
    }

    // a lone component: the root is its own area; the K-meter's ruler strip needs the parent
    const auto b = c.componentBounds;
    scene.root->setSize (b.getWidth(), b.getHeight());
    if (c.faceStyle >= 0)
        addFace (c.faceStyle, scene, *scene.root, {});
    else
        c.component (hub, scene, *scene.root, -b.getPosition());
    return scene;
}

void vuQuadScreen (Drak_PluginInstance&, Scene& s, juce::Component& p, juce::Point<int> at)
{
    addVuQuad (s, p, at);
}

const Case cases[] = {
    { "kmeter", {}, addKMeter, { 0, 0, 766, 296 } },
    { "levels", {}, addLevels, QVTL_ScreenLayout::displayArea() },
    { "loudness", {}, addLoudness, { 0, 0, 800, 480 } },
    { "spectrum", {}, addSpectrum, QVTL_ScreenLayout::displayArea() },
    { "correlation", {}, addCorrelation, QVTL_CorrScrMB<0>::barsArea() },
    { "phase", {}, addPhaseChart, { 115, 90, 560, 360 } },
    { "ledbar", {}, addLedBar, QVTL_ScreenLayout::meterArea() },
    { "clock", {}, addClock, { 20, 90, 760, 370 } },
    { "needle-ppm", {}, nullptr, { 0, 0, 380, 231 }, 0 },
    { "needle-vu1", {}, nullptr, { 0, 0, 380, 228 }, 1 },
    { "needle-vu2", {}, nullptr, { 0, 0, 380, 210 }, 2 },
    { "needle-dbfs", {}, nullptr, { 0, 0, 380, 228 }, 3 },
    { "spectrum+loudness", { addSpectrum, addLoudness } },
    { "vuquad+levels", { vuQuadScreen, addLevels } },
    { "window", {}, addWindow, { 0, 0, Drak_PluginEditor::designWidth, 673 } },
};

/** Collects what the components ask to repaint, as a window's peer collects it. */
struct RepaintRecorder final : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& rootToWatch) : root (rootToWatch) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        dirty.add (root.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::Component& root;
    juce::RectangleList<int> dirty;
};

/** JUCE's message thread and the embedded faces, made once for the whole run. The hubs keep
    their per-user settings in a folder of their own and open a segment named after the process,
    so a run neither changes the user's settings nor meets a hub running on this machine. */
struct GuiRuntime
{
    GuiRuntime()
    {
        juce::QvTypefaceResolver::install();
        Drak_PluginEditor::install();
        settingsFolder.createDirectory();
        juce::QvSettingsFile::setLocationOverride (settingsFolder.getChildFile ("QV_Dialrack.qvs"));
        Drak_NodesManager::setSegmentNameOverride (segmentName);
    }

    ~GuiRuntime()
    {
        juce::QvSettingsFile::deleteInstance();
        juce::QvSettingsFile::setLocationOverride (juce::File());
        settingsFolder.deleteRecursively();
        Drak_NodesManager::setSegmentNameOverride ({});
        shm_unlink (segmentName.toRawUTF8());
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const juce::String segmentName = "/com.quorvane.bench.hub." + juce::String (getpid());
    const juce::File settingsFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                          .getChildFile ("qv_bench_settings_" + juce::String (getpid()));
};

void paintFrames (benchmark::State& state)
{
    static GuiRuntime runtime;
    const auto& c = cases[(size_t) state.range (0)];
    const auto scale = (float) state.range (1);
    const bool fullRepaint = state.range (2) != 0;

    Drak_PluginInstance hub;
    Scene scene;
    try
    {
        scene = buildCase (hub, c);
    }
    catch (const std::exception& e)
    {
        state.SkipWithError (e.what());
        return;
    }
    auto& root = *scene.root;
    root.setVisible (true); // so that repaints reach it
    juce::Image target (juce::Image::ARGB,
                        juce::roundToInt ((float) root.getWidth() * scale),
                        juce::roundToInt ((float) root.getHeight() * scale),
                        true,
                        juce::SoftwareImageType());

    int n = 0;
    double dirtyArea = 0.0; // summed over the timed frames
    auto paint = [&] (const juce::RectangleList<int>* region)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        if (region != nullptr && ! g.reduceClipRegion (*region))
            return;
        root.paintEntireComponent (g, false);
    };

    // The root's cached image is used only when a parent paints it, so it can collect the repaints
    // while the root is painted directly. Owned by the root.
    auto* recorder = new RepaintRecorder (root);
    root.setCachedComponentImage (recorder);

    auto frame = [&]
    {
        if (! scene.feeds.empty())
        {
            state.PauseTiming();
            scene.feed (n);
            state.ResumeTiming();
        }

        if (fullRepaint)
        {
            scene.frame (n++);
            paint (nullptr);
            return;
        }

        recorder->dirty.clear();
        scene.frame (n++);
        auto dirty = recorder->dirty;
        dirty.consolidate();
        for (const auto& r : dirty)
            dirtyArea += (double) r.getWidth() * (double) r.getHeight();
        paint (&dirty);
    };

    // the first frames paint everything once, making what is cached per size and scale
    for (int i = 0; i < 3; ++i)
    {
        scene.feed (n);
        scene.frame (n++);
        paint (nullptr);
    }

    dirtyArea = 0.0;
    for (auto _ : state)
        frame();

    // the share of the root's area repainted per frame
    if (! fullRepaint && state.iterations() > 0)
        state.counters["repainted"] =
            dirtyArea / (double) state.iterations() / ((double) root.getWidth() * (double) root.getHeight());

    state.SetLabel (juce::String (fullRepaint ? "full " : "frame ").toStdString() + c.name + " scale "
                    + std::to_string ((int) scale));
}

/** The console table, and one line per case in the form the notes quote. */
class FrameReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns (reports);
        for (const auto& run : reports)
        {
            // one line per case: the run itself, or the median of repeated runs
            const bool repeated = run.repetitions > 1;
            if (repeated ? (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                         : (run.run_type != Run::RT_Iteration || run.iterations == 0))
                continue;
            // the benchmark's unit is the millisecond
            const auto msPerFrame = run.GetAdjustedCPUTime();
            std::printf ("%s: %.2f ms (%.1f %% of a core at 60 Hz)\n",
                         run.report_label.c_str(),
                         msPerFrame,
                         msPerFrame * 60.0 / 1000.0 * 100.0);
        }
        std::fflush (stdout);
    }
};
} // namespace

BENCHMARK (paintFrames)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, (int) std::size (cases) - 1, 1), { 1, 2 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
