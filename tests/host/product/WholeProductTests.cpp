// The whole product as a user meets it: the hub in this process with its editor window on the
// desktop, its input fed a 1 kHz sine at -12 dBFS in real time, and two built nodes, each in a
// process of its own under qv_node_host: A plays 1 kHz at -18 dBFS on both channels in phase, B
// 1 kHz at -23 dBFS with the right channel inverted. The user drags node rows onto the screens'
// meters (A to the left screen, B to the right, one level bar and one VU cell of each side to the
// hub itself), then shows every screen type on both screens in turn (palette tiles, the screens'
// variant switches, a VU cell clicked alone; the types no tile gives arrive as a session brings
// them), lets the displays refresh themselves and keeps a picture of the whole window each time.
// The readings are checked against what the signals give by the meters' laws, and the pictures
// are probed where a reading shows as a length.

#include "QvGuiTestHarness.h"
#include "QvMessagePump.h"
#include "XWindowCapture.h"

#include "dsp_meter/MeterTypes.h"
#include "gui_toolkit/QvTypefaceResolver.h"
#include "hub/gui/editor/Drak_ChooserPanel.h"
#include "hub/gui/editor/Drak_MainView.h"
#include "hub/gui/editor/Drak_MeterTypesPanel.h"
#include "hub/gui/editor/Drak_NodesListPanel.h"
#include "hub/gui/editor/Drak_NodesListViewPort.h"
#include "hub/gui/editor/Drak_PluginEditor.h"
#include "hub/gui/editor/Drak_PluginEditor_DrakChooser.h"
#include "hub/gui/editor/Drak_ScreenView.h"
#include "hub/gui/screens/QVTL_CorrScrMB.h"
#include "hub/gui/screens/QVTL_DorrScr.h"
#include "hub/gui/screens/QVTL_KmtrScr.h"
#include "hub/gui/screens/QVTL_LevelsScr.h"
#include "hub/gui/screens/QVTL_LufsScr.h"
#include "hub/gui/screens/QVTL_RtaScr.h"
#include "hub/gui/screens/QVTL_VuScr.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"
#include "shm_format/ShmLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <set>
#include <sstream>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace ParamId = Drak_ParamId;
using juce::qv::toInt;
using Channel = DragAndDropSource_Node::DraggableChannel;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

/** What one side's node plays, and what the hub plays. */
struct Signal
{
    float peakDb;
    bool rightInverted;
};

constexpr Signal nodeA { -18.0f, false }, nodeB { -23.0f, true }, hubInput { -12.0f, false };
constexpr Signal sideSignal[] = { nodeA, nodeB };

/** A sine's RMS lies 3.01 dB under its peak. */
constexpr float sineRmsDb (float peakDb) { return peakDb - 3.0103f; }

/** One node under the host program, fed its signal until the test ends with it. */
class NodeProcess
{
public:
    explicit NodeProcess (const Signal& signal)
    {
        const auto level = std::to_string (signal.peakDb);
        pid = fork();
        if (pid == 0)
        {
            prctl (PR_SET_PDEATHSIG, SIGKILL);
            if (signal.rightInverted)
                execl (QV_NODE_HOST,
                       QV_NODE_HOST,
                       QV_NODE_VST2,
                       "--level",
                       level.c_str(),
                       "--invert-right",
                       (char*) nullptr);
            else
                execl (QV_NODE_HOST, QV_NODE_HOST, QV_NODE_VST2, "--level", level.c_str(), (char*) nullptr);
            _exit (127);
        }
    }

    ~NodeProcess()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

    bool isRunning() const { return pid > 0 && waitpid (pid, nullptr, WNOHANG) == 0; }

private:
    pid_t pid = -1;
};

/** The host's audio thread: one block of the hub's input every 10 ms. */
class HubAudio
{
public:
    explicit HubAudio (Drak_PluginInstance& hubToFeed) : hub (hubToFeed)
    {
        hub.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~HubAudio()
    {
        stop = true;
        thread.join();
        hub.releaseResources();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto amplitude = std::pow (10.0, hubInput.peakDb / 20.0);
        long long sample = 0;
        auto due = std::chrono::steady_clock::now();

        while (! stop)
        {
            for (int i = 0; i < blockSize; ++i, ++sample)
            {
                const auto value =
                    (float) (amplitude * std::sin (2.0 * M_PI * 1000.0 * (double) sample / sampleRate));
                buffer.setSample (0, i, value);
                buffer.setSample (1, i, value);
            }
            hub.processBlock (buffer, midi);
            midi.clear();
            due += std::chrono::microseconds ((long long) (1.0e6 * blockSize / sampleRate));
            std::this_thread::sleep_until (due);
        }
    }

    Drak_PluginInstance& hub;
    std::atomic<bool> stop { false };
    std::thread thread;
};

/** A reading against its law: within tolerance of the expected value. */
struct Readings
{
    std::ostringstream misses;

    void expectNear (const char* what, int side, double value, double expected, double tolerance)
    {
        if (! (std::abs (value - expected) <= tolerance))
            misses << (side == 0 ? "left " : "right ") << what << ": " << value << ", expected " << expected
                   << " +- " << tolerance << "\n";
    }

    void expectWithin (const char* what, int side, double value, double low, double high)
    {
        if (! (value >= low && value <= high))
            misses << (side == 0 ? "left " : "right ") << what << ": " << value << ", expected " << low
                   << " to " << high << "\n";
    }

    void expectTrue (const char* what, int side, bool holds)
    {
        if (! holds)
            misses << (side == 0 ? "left " : "right ") << what << "\n";
    }

    std::string text() const { return misses.str(); }
};

/** The band of a set whose range holds 1 kHz: 30 third-octave bands from 25 Hz, 10 octave bands
    from 31.5 Hz, or low, mid and high. */
int oneKilohertzBand (size_t numBands) { return numBands == 30 ? 16 : (numBands == 10 ? 5 : 1); }

class WholeProduct : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // the nodes meet the hub on the real segment: none of an earlier run may linger
        shm_unlink (ShmFormat::segmentName);
        juce::QvTypefaceResolver::install();
        Drak_PluginEditor::install();

        // The display's own pointer waits in a corner the window and its drag images never reach:
        // a drag image mapped under it would hear it, with no button down, and end the drag.
        juce::Desktop::setMousePosition ({ 1900, 1060 });

        set (ParamId::editorSize, 1.0);
        set (ParamId::hintsVisible, false);
        set (ParamId::meterChooserPanelOpened, true);

        editorWindow.reset (hub.createEditorIfNeeded());
        ASSERT_NE (editorWindow, nullptr);
        editor().setTopLeftPosition (40, 40);
        editor().addToDesktop (0);
        editor().setVisible (true);
        ASSERT_NE (editor().getPeer(), nullptr);
        audio = std::make_unique<HubAudio> (hub);
    }

    void TearDown() override
    {
        audio.reset();
        if (editorWindow != nullptr)
        {
            editor().removeFromDesktop();
            hub.editorBeingDeleted (editorWindow.get());
            editorWindow.reset();
        }
        qvtest::pumpPending();
        Drak_PluginInstance::setEditorFactory (nullptr);
        nodes.clear();
        shm_unlink (ShmFormat::segmentName);
    }

    void set (int id, const juce::var& value) { params.setNonAutomatableValue (nullptr, id, value); }
    juce::var get (int id) const { return params.getNonAutomatableValue (id); }

    Drak_PluginEditor& editor() { return dynamic_cast<Drak_PluginEditor&> (*editorWindow); }
    Drak_ScreenView& view (int side) { return editor().getMainView().getView (side); }
    Drak_ChooserPanel& chooser() { return editor().getChooser(); }
    Drak_NodesListPanel& nodeList() { return chooser().getNodeList().getPanel(); }

    template <typename Screen>
    Screen* shown (int side)
    {
        return dynamic_cast<Screen*> (view (side).getScreen());
    }

    //==============================================================================
    /** Starts a node and waits until the window's node list shows it; its id. */
    juce::int32 startNode (const Signal& signal)
    {
        const auto before = listedNodes();
        nodes.push_back (std::make_unique<NodeProcess> (signal));

        juce::int32 id = 0;
        qvtest::pumpUntil (
            [&]
            {
                for (auto n : listedNodes())
                    if (std::find (before.begin(), before.end(), n) == before.end())
                        id = n;
                return id != 0;
            },
            30000);
        return id;
    }

    std::vector<juce::int32> listedNodes()
    {
        std::vector<juce::int32> ids;
        if (auto* box = nodeList().getStereoBox())
            for (int i = 0; i < box->getNumRows(); ++i)
                ids.push_back (box->getRow (i).getNodeEntry().nodeId);
        return ids;
    }

    DragAndDropSource_Node* rowOf (juce::int32 nodeId)
    {
        for (auto* box : nodeList().getBoxes())
            for (int i = 0; i < box->getNumRows(); ++i)
                if (box->getRow (i).getNodeEntry().nodeId == nodeId)
                    return &box->getRow (i);
        return nullptr;
    }

    //==============================================================================
    // The pointer, as the window's peer hears it from the desktop.

    void send (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        qvtest::gui::sendPointer (*editor().getPeer(), at, buttons, mouseTime += 20);
        qvtest::pumpPending();
    }

    juce::Point<float> inWindow (juce::Component& c, juce::Point<int> p)
    {
        return editor().getLocalPoint (&c, p).toFloat();
    }

    /** Presses at one point, moves in steps to another and lets go, and waits until the drag
        image has faded. */
    void drag (juce::Component& from, juce::Component& to, juce::Point<int> toPoint)
    {
        // a container takes no new drag from the pointer until its last drag image is gone
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&from);
        ASSERT_NE (container, nullptr);
        ASSERT_TRUE (qvtest::pumpUntil ([container] { return ! container->isDragAndDropActive(); }));

        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        const auto start = inWindow (from, from.getLocalBounds().getCentre());
        const auto end = inWindow (to, toPoint);

        send (start, {});
        send (start, left);
        for (int step = 1; step <= 12; ++step)
            send (start + (end - start) * ((float) step / 12.0f), left);
        send (end, left);
        send (end, {});
        send (end + juce::Point<float> (0.0f, 1.0f), {});
        EXPECT_TRUE (qvtest::pumpUntil (
            [container]
            {
                return ! container->isDragAndDropActive()
                       && ! juce::Desktop::getInstance().getAnimator().isAnimating();
            }));
    }

    void clickAt (juce::Component& c, juce::Point<int> p)
    {
        const auto at = inWindow (c, p);
        send (at, {});
        send (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        send (at, {});
    }

    /** Drags a palette tile onto a screen, as a user picks a meter. */
    void dropTile (int tile, int side)
    {
        auto& t = chooser().getPalette().getTile (tile);
        drag (t, view (side), view (side).getLocalBounds().getCentre().translated (0, -60));
    }

    /** Drags a row's stereo tab onto a meter slot, as a user binds a node; waits for the binding. */
    void bindByDrag (juce::int32 nodeId, juce::Component& slot, int slotParam)
    {
        auto* row = rowOf (nodeId);
        ASSERT_NE (row, nullptr) << "node " << nodeId << " listed";
        auto& tab = row->getChannel (Channel::stereo);

        // the list scrolls the row into sight first, as a user would
        auto& viewport = chooser().getNodeList().getViewport();
        const auto inList = viewport.getViewedComponent()->getLocalArea (&tab, tab.getLocalBounds());
        if (! viewport.getViewArea().contains (inList))
            viewport.setViewPosition (0, juce::jmax (0, inList.getY() - 10));

        drag (tab, slot, slot.getLocalBounds().getCentre());
        EXPECT_TRUE (
            qvtest::pumpUntil ([&] { return juce::NodeEntry::fromVar (get (slotParam)).nodeId == nodeId; },
                               5000))
            << "slot " << slotParam << " holds " << juce::NodeEntry::fromVar (get (slotParam)).nodeId;
    }

    /** Waits until both screens show what was asked and nothing moves any more. */
    bool settleOn (int leftType, int rightType)
    {
        return qvtest::pumpUntil (
            [&]
            {
                return view (0).getAppliedType() == leftType && view (1).getAppliedType() == rightType
                       && editor().getMainView().getAnimator().getTasks().isEmpty()
                       && ! juce::Desktop::getInstance().getAnimator().isAnimating();
            },
            10000);
    }

    /** Brings a type no tile gives onto a side's screen, as a loaded session does. */
    void showFromSession (int type, int side)
    {
        juce::Array<juce::var> list;
        if (const auto* types = get (ParamId::screenMeterTypes.of (side)).getArray())
            for (const auto& t : *types)
                if ((int) t != type)
                    list.add (t);
        list.add (type);
        set (ParamId::screenMeterTypes.of (side), list);
    }

    //==============================================================================
    /** What the side's screen reads against what its signals give; empty when all agree. */
    std::string readingsOf (int type, int side)
    {
        Readings r;
        const auto& node = sideSignal[side];
        using juce::qv::ScreenType;

        switch (juce::qv::toScreenType (type))
        {
            case ScreenType::levels:
            {
                auto* s = shown<QVTL_LevelsScr> (side);
                r.expectTrue ("levels screen", side, s != nullptr);
                if (s == nullptr)
                    break;
                for (int c = 0; c < 2; ++c)
                {
                    r.expectNear ("node's level bar",
                                  side,
                                  s->levels.getValues (0).level[c],
                                  node.peakDb,
                                  0.3);
                    r.expectNear ("hub's level bar",
                                  side,
                                  s->levels.getValues (1).level[c],
                                  hubInput.peakDb,
                                  0.3);
                }
                break;
            }
            case ScreenType::kMeter:
            {
                auto* s = shown<QVTL_KmtrScr> (side);
                r.expectTrue ("K-meter screen", side, s != nullptr);
                if (s == nullptr)
                    break;
                // full scale reads the scale's offset: 12, 14 or 20 dB
                const float offsets[] = { 12.0f, 14.0f, 20.0f };
                const auto offset = offsets[juce::jlimit (0, 2, (int) get (ParamId::kMeterMode.of (side)))];
                for (int c = 0; c < 2; ++c)
                {
                    r.expectNear ("K-meter peak",
                                  side,
                                  s->meter.getRecord().peak[c],
                                  node.peakDb + offset,
                                  0.3);
                    r.expectNear ("K-meter RMS",
                                  side,
                                  s->meter.getRecord().rms[c],
                                  sineRmsDb (node.peakDb) + offset,
                                  0.3);
                }
                break;
            }
            case ScreenType::loudnessVariant0:
            case ScreenType::loudnessVariant1:
            case ScreenType::loudnessVariant2:
            case ScreenType::loudnessVariant3:
            {
                auto* s = shown<QVTL_LufsScr> (side);
                r.expectTrue ("loudness screen of the type",
                              side,
                              s != nullptr && s->mLufsScreenType == type);
                if (s == nullptr)
                    break;
                // a 1 kHz sine in both channels reads its peak level in LUFS, whatever its phase;
                // the momentary bar rises at once and falls 12 dB/s between the node's updates
                r.expectWithin ("momentary loudness",
                                side,
                                s->display.getRecord().momentary,
                                node.peakDb - 1.5,
                                node.peakDb + 0.1);
                r.expectNear ("short-term loudness",
                              side,
                              s->display.getRecord().shortTerm,
                              node.peakDb,
                              0.3);
                break;
            }
            case ScreenType::spectrum:
            {
                auto* s = shown<QVTL_RtaScr> (side);
                r.expectTrue ("spectrum screen", side, s != nullptr);
                if (s == nullptr)
                    break;
                const auto& bands = s->spectrum.getRecord().bands;
                const auto highest =
                    (int) (std::max_element (std::begin (bands), std::end (bands)) - std::begin (bands));
                r.expectNear ("highest spectrum band", side, highest, oneKilohertzBand (30), 0);
                break;
            }
            case ScreenType::correlation30:
            case ScreenType::correlation10:
            case ScreenType::correlation3:
            {
                auto* s = dynamic_cast<Drak_ScreenInterface*> (view (side).getScreen());
                r.expectTrue ("correlation screen of the type", side, s != nullptr && s->mScreenType == type);
                const auto check = [&] (const auto* corr)
                {
                    if (corr == nullptr)
                        return;
                    const auto expected = node.rightInverted ? -1.0 : 1.0;
                    const auto& record = corr->getRecord();
                    r.expectNear ("phase correlation", side, record.mainPhase, expected, 0.05);
                    const auto band = oneKilohertzBand (record.bands.size());
                    r.expectTrue ("band count", side, (int) record.bands.size() > band);
                    if ((int) record.bands.size() > band)
                        r.expectNear ("1 kHz band's correlation",
                                      side,
                                      record.bands[(size_t) band],
                                      expected,
                                      0.05);
                };
                check (shown<QVTL_CorrScrMB<0>> (side));
                check (shown<QVTL_CorrScrMB<1>> (side));
                check (shown<QVTL_CorrScrMB<2>> (side));
                break;
            }
            case ScreenType::quadVu:
            case ScreenType::singleVu:
            {
                auto* s = shown<QVTL_VuScr> (side);
                r.expectTrue ("VU screen", side, s != nullptr);
                if (s == nullptr)
                    break;
                // the quad shows its four cells; a single VU one, the clicked node's (of a split
                // pair, one channel on each screen)
                std::vector<int> shownCells;
                for (int cell = s->getFirstCell(); cell < s->getEndCell(); ++cell)
                    if (s->mCells[(size_t) cell] != nullptr && s->mCells[(size_t) cell]->isVisible())
                        shownCells.push_back (cell);
                const auto single = type == toInt (ScreenType::singleVu);
                r.expectNear ("shown cells", side, (double) shownCells.size(), single ? 1.0 : 4.0, 0.0);

                // cell 0 the node, cell 1 the hub: the peak and the RMS needle (300 ms window) in
                // dBFS, never below the face's rest level
                const auto rest = QVTL_VuScr::referenceLevelOf (s->mStyle) - s->getCurrentShift();
                for (const auto cell : shownCells)
                {
                    if (cell > 1)
                        continue; // unbound
                    const auto peak =
                        single ? sideSignal[zoomedSide].peakDb : (cell == 0 ? node.peakDb : hubInput.peakDb);
                    const auto& record = *s->getRecord (cell);
                    for (int c = 0; c < 2; ++c)
                    {
                        r.expectNear ("VU cell peak", side, record.peak[c], juce::jmax (rest, peak), 0.3);
                        r.expectNear ("VU cell RMS",
                                      side,
                                      record.rms[c],
                                      juce::jmax (rest, sineRmsDb (peak)),
                                      0.3);
                    }
                    // the face's needle follows the peak moved by the reference shift
                    if (auto* face = s->mFaces[(size_t) cell].get())
                        r.expectNear ("VU needle level",
                                      side,
                                      face->getSmoothedLevel(),
                                      juce::jmax (rest, peak) + s->getCurrentShift(),
                                      0.3);
                }
                break;
            }
            case ScreenType::ledBar:
            {
                auto* s = shown<QVTL_DorrScr> (side);
                r.expectTrue ("LED-bar screen", side, s != nullptr);
                if (s == nullptr)
                    break;
                QVTL_DorroughComponent::Record record;
                s->meter.getDataSource().read (record);
                // peak and RMS in dBFS, never below the type's rest level
                const auto rest = juce::qv::dsp_meter::dorrough::referenceLevelDb (
                    (int) get (ParamId::ledBarType.of (side)));
                for (int c = 0; c < 2; ++c)
                {
                    r.expectNear ("LED-bar peak", side, record.peak[c], juce::jmax (rest, node.peakDb), 0.3);
                    r.expectNear ("LED-bar RMS",
                                  side,
                                  record.rms[c],
                                  juce::jmax (rest, sineRmsDb (node.peakDb)),
                                  0.3);
                }
                break;
            }
            case ScreenType::intro:
                r.expectTrue ("no screen for the intro",
                              side,
                              view (side).getScreen() == nullptr || ! view (side).getScreen()->isVisible());
                break;
            case ScreenType::clock:
            case ScreenType::metronome:
            case ScreenType::message:
            case ScreenType::service:
            {
                auto* s = dynamic_cast<Drak_ScreenInterface*> (view (side).getScreen());
                r.expectTrue ("screen of the type", side, s != nullptr && s->mScreenType == type);
                break;
            }
        }

        return r.text();
    }

    /** Waits for both screens' readings to agree with the signals; the misses otherwise. */
    std::string waitForReadings (int leftType, int rightType, int timeoutMs = 20000)
    {
        std::string misses;
        qvtest::pumpUntil (
            [&]
            {
                misses = readingsOf (leftType, 0) + readingsOf (rightType, 1);
                return misses.empty();
            },
            timeoutMs);
        return misses;
    }

    /** The window as it shows now, kept as a picture. */
    juce::Image keepPicture (const juce::String& name)
    {
        auto image = editor().createComponentSnapshot (editor().getLocalBounds(), true, 1.0f);
        qvtest::gui::writeRender (image, name);
        return image;
    }

    juce::Rectangle<int> screenArea (int side)
    {
        return editor().getLocalArea (&view (side), view (side).getLocalBounds());
    }

    /** Pixels of a window area that stand out from the screens' near-black background. */
    static int inkIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        return qvtest::gui::countPixels (image,
                                         area,
                                         [] (juce::Colour c) { return c.getBrightness() > 0.4f; });
    }

    /** Lit rows of a level bar's column in the picture (the bar's own area, value texts and the
        label strip left out). */
    int litRowsOfBar (const juce::Image& image, int side, int slot, int channel)
    {
        auto* s = shown<QVTL_LevelsScr> (side);
        if (s == nullptr)
            return -1;
        auto& meterSlot = s->levels.getSlot (slot);
        const auto area = editor().getLocalArea (&meterSlot, meterSlot.getBar (channel).toNearestInt());

        int lit = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (image.getPixelAt (area.getCentreX(), y).getBrightness() > 0.55f)
                ++lit;
        return lit;
    }

    Drak_PluginInstance hub;
    Drak_ParamsManager& params = hub.getDrakParamsManager();
    std::unique_ptr<juce::AudioProcessorEditor> editorWindow;
    std::unique_ptr<HubAudio> audio;
    std::vector<std::unique_ptr<NodeProcess>> nodes;
    juce::int64 mouseTime = juce::Time::currentTimeMillis();
    int zoomedSide = 0; // the side whose VU cell went alone
};

TEST_F (WholeProduct, EveryScreenTypeOnBothScreensReadsTheNodesAndTheHubByTheMetersLaws)
{
    using juce::qv::ScreenType;

    // the hub lists itself in the main box; A, then B, arrive in the stereo box
    // (with its id once its segment is open)
    ASSERT_TRUE (qvtest::pumpUntil (
        [&]
        {
            return nodeList().getMainBox().getNumRows() == 1
                   && nodeList().getMainBox().getRow (0).getNodeEntry().nodeId != 0;
        },
        10000));
    const auto hubId = nodeList().getMainBox().getRow (0).getNodeEntry().nodeId;
    ASSERT_NE (hubId, 0);
    const juce::int32 nodeIds[] = { startNode (nodeA), startNode (nodeB) };
    ASSERT_NE (nodeIds[0], 0) << "node A listed";
    ASSERT_NE (nodeIds[1], 0) << "node B listed";
    ASSERT_NE (nodeIds[0], nodeIds[1]);

    // Binding, as a user does it: a node dropped on the K-meter becomes the node of every
    // single-slot meter of its screen; level bars and VU cells are bound one by one.
    for (int side = 0; side < 2; ++side)
        dropTile (1, side);
    ASSERT_TRUE (settleOn (toInt (ScreenType::kMeter), toInt (ScreenType::kMeter)));
    for (int side = 0; side < 2; ++side)
    {
        auto* s = shown<QVTL_KmtrScr> (side);
        ASSERT_NE (s, nullptr);
        bindByDrag (nodeIds[side], *s, ParamId::kMeterSlot.of (side));
        EXPECT_EQ (juce::NodeEntry::fromVar (get (ParamId::screenNodeEntry.of (side))).nodeId, nodeIds[side])
            << "the screen's node";
        EXPECT_EQ (juce::NodeEntry::fromVar (get (ParamId::spectrumSlot.of (side))).nodeId, nodeIds[side]);
    }

    for (int side = 0; side < 2; ++side)
        dropTile (0, side);
    ASSERT_TRUE (settleOn (toInt (ScreenType::levels), toInt (ScreenType::levels)));
    for (int side = 0; side < 2; ++side)
    {
        auto* s = shown<QVTL_LevelsScr> (side);
        ASSERT_NE (s, nullptr);
        const auto& slots = ParamId::levelsSlots.of (side);
        bindByDrag (nodeIds[side], s->levels.getSlot (0), slots.at (0));
        bindByDrag (hubId, s->levels.getSlot (1), slots.at (1));
    }

    for (int side = 0; side < 2; ++side)
        dropTile (5, side);
    ASSERT_TRUE (settleOn (toInt (ScreenType::quadVu), toInt (ScreenType::quadVu)));
    for (int side = 0; side < 2; ++side)
    {
        auto* s = shown<QVTL_VuScr> (side);
        ASSERT_NE (s, nullptr);
        const auto& slots = ParamId::quadVuSlots.of (side);
        bindByDrag (nodeIds[side], *s->mCells[0], slots.at (0));
        bindByDrag (hubId, *s->mCells[1], slots.at (1));
    }

    // The walk through every type. Each step says how the user brings it to both screens.
    enum class How
    {
        tile,
        loudnessVariant,
        correlationVariant,
        vuCellClickLeft,
        vuCellClickRight,
        session
    };
    struct Step
    {
        int leftType, rightType;
        How how;
        int argument; // the tile, the variant or nothing
        const char* name;
    };
    const Step steps[] = {
        { 4, 4, How::tile, 0, "levels" },
        { 3, 3, How::tile, 1, "k_meter" },
        { 5, 5, How::tile, 2, "loudness_0" },
        { 6, 6, How::loudnessVariant, 1, "loudness_1" },
        { 7, 7, How::loudnessVariant, 2, "loudness_2" },
        { 8, 8, How::loudnessVariant, 3, "loudness_3" },
        { 9, 9, How::tile, 3, "spectrum" },
        { 10, 10, How::tile, 4, "correlation_30" },
        { 11, 11, How::correlationVariant, 1, "correlation_10" },
        { 12, 12, How::correlationVariant, 2, "correlation_3" },
        { 14, 14, How::tile, 5, "vu_quad" },
        // a stereo cell goes alone as a split pair: its left channel on the left screen, its
        // right channel on the right one; a click on it brings the quads back
        { 13, 13, How::vuCellClickLeft, 0, "vu_single_left" },
        { 14, 14, How::vuCellClickLeft, 0, "vu_quad_again" },
        { 13, 13, How::vuCellClickRight, 0, "vu_single_right" },
        { 14, 14, How::vuCellClickRight, 0, "vu_quad_back" },
        { 15, 15, How::tile, 7, "led_bar" },
        { 1, 1, How::tile, 6, "clock" },
        { 2, 2, How::session, 0, "metronome" },
        { 0, 0, How::session, 0, "intro" },
        { 16, 16, How::session, 0, "message" },
        { 17, 17, How::session, 0, "service" },
    };

    std::set<int> shownTypes;
    int number = 0;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        ++number;

        switch (step.how)
        {
            case How::tile:
                for (int side = 0; side < 2; ++side)
                    dropTile (step.argument, side);
                break;
            case How::loudnessVariant:
                // what the loudness panel's variant switch writes
                for (int side = 0; side < 2; ++side)
                    params.setNonAutomatableValue (&editor(), ParamId::lufsVariant.of (side), step.argument);
                break;
            case How::correlationVariant:
                // what the correlation panel's band-count switch writes
                for (int side = 0; side < 2; ++side)
                    params.setNonAutomatableValue (&editor(),
                                                   ParamId::correlationVariant.of (side),
                                                   step.argument);
                break;
            case How::vuCellClickLeft:
            case How::vuCellClickRight:
            {
                const auto side = step.how == How::vuCellClickLeft ? 0 : 1;
                zoomedSide = side;
                auto* s = shown<QVTL_VuScr> (side);
                ASSERT_NE (s, nullptr);
                ASSERT_TRUE (s->hasCell (0));
                auto& cell = *s->mCells[0];
                // the face's middle: clear of the channel label and the remove button
                clickAt (cell, cell.getLocalBounds().getCentre().translated (0, 20));
                break;
            }
            case How::session:
                for (int side = 0; side < 2; ++side)
                    showFromSession (step.leftType, side);
                break;
        }

        ASSERT_TRUE (settleOn (step.leftType, step.rightType))
            << "shown " << view (0).getAppliedType() << " and " << view (1).getAppliedType();
        shownTypes.insert (step.leftType);
        shownTypes.insert (step.rightType);

        EXPECT_EQ (waitForReadings (step.leftType, step.rightType), "");
        // a few display frames more, then the picture at a moment the readings agree again (a
        // bar falls by its ballistics when a loaded machine delays the audio between updates)
        const auto frames = juce::Time::getMillisecondCounter() + 500;
        qvtest::pumpUntil ([frames] { return juce::Time::getMillisecondCounter() > frames; }, 1000);
        EXPECT_EQ (waitForReadings (step.leftType, step.rightType, 5000), "") << "the readings hold";
        const auto picture = keepPicture (juce::String::formatted ("product_%02d_", number) + step.name);

        // what the pictures show: a screen's content over its dark background, none for the intro
        for (int side = 0; side < 2; ++side)
        {
            const auto type = side == 0 ? step.leftType : step.rightType;
            const auto ink = inkIn (picture, screenArea (side));
            if (type == toInt (ScreenType::intro))
                EXPECT_LT (ink, 100) << "side " << side;
            else
                EXPECT_GT (ink, 800) << "side " << side;
        }

        if (step.how == How::tile
            && (step.leftType == toInt (ScreenType::levels) || step.leftType == toInt (ScreenType::quadVu)))
        {
            // The window as the display shows it, built up from the screens' own repaints of what
            // moved, is the window drawn whole: nothing a refresh left out stays behind (the
            // signals are steady, so bars and needles stand still by now).
            auto* peer = editor().getPeer();
            juce::Image onScreen;
            qvtest::pumpUntil (
                [&]
                {
                    onScreen = qvtest::x11::captureWindow (
                        (unsigned long) (juce::pointer_sized_int) peer->getNativeHandle());
                    return onScreen.isValid() && onScreen.getBounds() == picture.getBounds()
                           && qvtest::gui::countDifferences (onScreen, picture, 12)
                                  < picture.getWidth() * picture.getHeight() / 200;
                },
                5000);
            ASSERT_TRUE (onScreen.isValid());
            qvtest::gui::writeRender (onScreen,
                                      juce::String::formatted ("product_%02d_", number) + step.name
                                          + "_on_screen");
            EXPECT_LT (qvtest::gui::countDifferences (onScreen, picture, 12),
                       picture.getWidth() * picture.getHeight() / 200);
        }

        if (step.leftType == toInt (ScreenType::levels))
        {
            // the lengths of the bars: A's -18 dB reaches higher than B's -23 dB; the hub's
            // -12 dB higher still, the same on both screens
            const auto a = litRowsOfBar (picture, 0, 0, 0), b = litRowsOfBar (picture, 1, 0, 0);
            const auto hubLeft = litRowsOfBar (picture, 0, 1, 0), hubRight = litRowsOfBar (picture, 1, 1, 0);
            EXPECT_GT (a, b);
            EXPECT_GT (hubLeft, a);
            EXPECT_NEAR (hubLeft, hubRight, 2);
            EXPECT_NEAR (litRowsOfBar (picture, 0, 0, 1), a, 2) << "both channels of A";
            EXPECT_NEAR (litRowsOfBar (picture, 1, 0, 1), b, 2) << "both channels of B";
        }
    }

    EXPECT_EQ (shownTypes.size(), 18u) << "every screen type was shown";
    for (const auto& node : nodes)
        EXPECT_TRUE (node->isRunning()) << "a node's process ended";
}
} // namespace
