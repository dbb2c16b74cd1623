// The K-meter on a real hub: the source switch, the refresh while visible, the end-to-end clip
// reset through the hub's own K-meter and through a node updater, non-finite readings, and
// renders of its modes and colour sets.

#include "QvGuiTestHarness.h"
#include "QvMessagePump.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "gui_toolkit/QvTypefaceResolver.h"
#include "hub/gui/meters/QVTL_KMeterComponent.h"
#include "hub/node_link/ShmPipelines.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/MeterTypeBits.h"
#include "shared_names/ScreenType.h"
#include "shm_format/ShmPayloadCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
namespace ParamId = Drak_ParamId;
using Record = QVTL_KMeterComponent::Record;
using Part = QVTL_KMeterComponent::Part;
using juce::qv::ScreenType;

// Builds a record that carries the same peak, RMS, holds and OVER count on both channels (indices
// 0 and 1); the count defaults to zero.
Record levelsRecord (float peak, float rms, float peakHold, float rmsHold, std::uint64_t overs = 0)
{
    Record r;
    for (int c = 0; c < 2; ++c)
    {
        r.peak[c] = peak;
        r.rms[c] = rms;
        r.peakHold[c] = peakHold;
        r.rmsHold[c] = rmsHold;
        r.overCount[c] = overs;
    }
    return r;
}

// Each test gets a fresh hub with shared memory open and the screen set to the clock, so the hub's
// own K-meter is not shown and no worker publishes into it on its own; mode 0 with OVERs and peak
// holds shown is the starting point.
class KMeter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::QvTypefaceResolver::install();
        registry.openSharedMemory (false);
        // A zero instance id would make hubEntry indistinguishable from the "id 0" slot used
        // below.
        ASSERT_NE (registry.getInstanceId(), 0u);
        set (ParamId::screenMeterType.left, juce::qv::toInt (ScreenType::clock));
        set (ParamId::kMeterMode.left, 0);
        set (ParamId::kMeterShowOvers.left, true);
        set (ParamId::kMeterShowPeaks.left, true);
    }

    void TearDown() override
    {
        // The meter goes first, before the reader threads it may still read through are
        // unregistered; the unregistering runs whether or not the test registered this thread.
        meter.reset();
        juce::qv::dsp_meter::ReaderThreadId self = juce::qv::dsp_meter::currentReaderThreadId();
        hub.unregisterReaderThreadOnOwnPipelines (self);
        updater.unregisterReaderThread (self);
    }

    // Writes a parameter with no automation source; tests read the meter straight after, so they
    // depend on the change reaching it synchronously.
    void set (int id, const juce::var& value) { params.setNonAutomatableValue (nullptr, id, value); }

    // A slot value naming a node id, in the same var form that the kMeterSlot parameter stores.
    juce::var entryFor (juce::int32 nodeId) const
    {
        juce::NodeEntry entry;
        entry.nodeId = nodeId;
        return entry.toVar();
    }
    juce::var hubEntry() const { return entryFor ((juce::int32) registry.getInstanceId()); }

    QVTL_KMeterComponent& makeMeter()
    {
        // Replaces any earlier meter; its bounds of 770 by 290 fix the click area and the pixel
        // positions checked in the render test.
        meter = std::make_unique<QVTL_KMeterComponent> (hub, 0);
        meter->setBounds (0, 0, 770, 290);
        return *meter;
    }

    /** What a node's block brings, handed to the updater as the registry's reader thread would. */
    void feedNode (const Record& r, double elapsedSeconds = 0.0)
    {
        // The result block starts zeroed, gets the packed record stamped with the current time,
        // and is then ticked with the given elapsed seconds; the default of 0.0 means no hold or
        // release time passes.
        Shm_ResultData data {};
        ShmPayloadCodec::pack (r, juce::qv::dsp_meter::MClock::system().now(), data);
        updater.update (data);
        updater.tick (elapsedSeconds);
    }

    /** Publishes a record through the hub's own K-meter, as its worker would (no worker runs it:
        the screen does not show the K-meter). */
    void publishOwn (const Record& r)
    {
        auto& engine = hub.getKmtrPipeline().getEngine();
        // Both the block and the held record are set so the published result carries r for levels
        // and holds alike.
        engine.blockRecord = r;
        engine.heldRecord = r;
        engine.publish (0.0);
    }

    juce::String text (juce::Label& label) const { return label.getText(); }
    bool anyDiodeLit()
    {
        // Parts 0 to 3 are the four bars, each with its own diode.
        for (int part = 0; part < 4; ++part)
            if (meter->getDiode (part).isLit())
                return true;
        return false;
    }

    // Members initialise in declaration order, and params, registry and updater are references
    // taken from hub, so hub has to stay declared first.
    Drak_PluginInstance hub;
    Drak_ParamsManager& params = hub.getDrakParamsManager();
    Drak_NodesManager& registry = hub.getNodesManager();
    // The updater of node K-meter pipeline 0, which is what feedNode drives and what the meter
    // reads when its slot is not the hub.
    Shm_Updater_KMTR& updater = registry.getKMeterPipeline (0).getTypedUpdater();
    std::unique_ptr<QVTL_KMeterComponent> meter;
};

TEST_F (KMeter, TheSlotChoosesTheSourceAndEachRefreshReadsIt)
{
    // The hub and the node get different levels, 5 and -7, so each refresh shows which source it
    // read.
    publishOwn (levelsRecord (5.0f, 1.0f, 6.0f, 2.0f));
    feedNode (levelsRecord (-7.0f, -9.0f, -6.0f, -8.0f));
    auto& m = makeMeter();

    // a freshly built meter shows its floor until its first refresh
    EXPECT_EQ (m.getRecord().peak[0], Record::floorLevel);
    EXPECT_EQ (m.getRecord().overCount[1], 0u);
    EXPECT_EQ (text (m.getHeldLabel (Part::peakLeft)), "-inf");

    // A zeroed 47-byte block serves as a slot value of the wrong shape.
    juce::MemoryBlock shortBlock (47, true);
    struct Case
    {
        const char* what;
        juce::var slot;
        bool internal;
    };
    // Hub and non-hub slots alternate so every case is a switch of source; each non-hub slot (a
    // node id, id 0, text, a short block, an integer) is expected to read the node updater and
    // show -7.
    const Case cases[] = {
        { "the hub's own id", hubEntry(), true },  { "a node's id", entryFor (0x4e01), false },
        { "the hub again", hubEntry(), true },     { "id 0", entryFor (0), false },
        { "back to the hub", hubEntry(), true },   { "text", juce::var ("hub"), false },
        { "the hub once more", hubEntry(), true }, { "47 bytes", juce::var (shortBlock), false },
        { "an integer", juce::var (405), false },
    };

    // as a registered reader every refresh blends, and settles on the newest record
    hub.registerReaderThreadOnOwnPipelines (juce::qv::dsp_meter::currentReaderThreadId());
    updater.registerReaderThread (juce::qv::dsp_meter::currentReaderThreadId());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (ParamId::kMeterSlot.left, c.slot);
        EXPECT_EQ (m.getDataSource().isInternalMeasurement(), c.internal);

        const float expected = c.internal ? 5.0f : -7.0f;
        // Refreshes repeat until the blend settles exactly on the new source's peak.
        EXPECT_TRUE (qvtest::pumpUntil (
            [&]
            {
                m.refresh();
                return m.getBar (Part::peakLeft).value == expected;
            }));
        EXPECT_EQ (m.getBar (Part::averageRight).value, c.internal ? 1.0f : -9.0f);
        // the node's response holds the node's peaks itself
        EXPECT_EQ (text (m.getHeldLabel (Part::peakRight)), c.internal ? "6.0" : "-7.0");
    }
}

TEST_F (KMeter, RefreshesOnlyWhileVisible)
{
    // A real window on the desktop, so the refresh driver produces frames.
    juce::Component window;
    window.setBounds (0, 0, 800, 320);
    window.addToDesktop (0);
    window.setVisible (true);

    // The probe has its own refresh that only counts frames; it proves frames kept coming while
    // the meter was hidden.
    juce::Component probe;
    int probeFrames = 0;
    juce::qv::QvMeterRefresh probeRefresh (probe, [&] { ++probeFrames; });
    window.addAndMakeVisible (probe);
    probeRefresh.update();

    auto& m = makeMeter();
    int reads = 0;
    // The data source's read callback is wrapped to count reads while still filling the record as
    // before.
    auto inner = m.getDataSource().mUpdateCallback;
    m.getDataSource().mUpdateCallback = [&reads, inner] (Record& r)
    {
        ++reads;
        inner (r);
    };

    // Added hidden, so the refresh must not attach at any point before it is shown.
    m.setVisible (false);
    window.addChildComponent (m);
    EXPECT_FALSE (m.isRefreshAttached());

    m.setVisible (true);
    EXPECT_TRUE (m.isRefreshAttached());
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return reads >= 3; }));

    m.setVisible (false);
    EXPECT_FALSE (m.isRefreshAttached());
    const int readsWhenHidden = reads;
    probeFrames = 0;
    // Five probe frames pass with the meter hidden; its read count must stay unchanged.
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return probeFrames >= 5; }));
    EXPECT_EQ (reads, readsWhenHidden);

    m.setVisible (true);
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return reads > readsWhenHidden; }));
    // The meter is a fixture member and outlives the local window, so it is detached before the
    // window is destroyed.
    window.removeChildComponent (&m);
    window.removeFromDesktop();
}

TEST_F (KMeter, AClickInsideResetsTheShownValuesAndPostsTheResetForItsScreen)
{
    auto& m = makeMeter();
    // The click area spans x from -3 to 764 and y from 25 to 276: its right edge at 765 is
    // exclusive, which the first case below relies on.
    EXPECT_EQ (m.getClickArea(), juce::Rectangle<int> (-3, 25, 768, 252));
    m.setVisible (true);
    // Points over the bars, the middle and the OVER area: no child component may intercept the
    // mouse there.
    for (const auto at :
         { juce::Point<int> (100, 40), juce::Point<int> (300, 150), juce::Point<int> (716, 100) })
        EXPECT_EQ (m.getComponentAt (at), &m)
            << "nothing on the meter takes its clicks, at " << at.toString();

    struct Case
    {
        juce::Point<float> at;
        bool resets;
    };
    // Adding 3 to the count before each case makes the count rise, so the diodes light again after
    // the previous case's reset.
    std::uint64_t overs = 0;
    for (const auto& c : { Case { { 765.0f, 25.0f }, false }, Case { { -3.0f, 25.0f }, true } })
    {
        SCOPED_TRACE (c.at.toString());
        // 13 dB is past mode 0's full scale of 12 dB, which lights the left peak diode.
        feedNode (levelsRecord (13.0f, 0.0f, 13.0f, 0.0f, overs += 3));
        m.refresh();
        ASSERT_TRUE (m.getDiode (Part::peakLeft).isLit());
        const int queued = hub.getNumQueuedCommands();
        const auto overText = text (m.getOverLabel (0));
        ASSERT_NE (overText, "0");

        // (765, 25) lies one pixel past the click area's right edge and must do nothing; (-3, 25)
        // is its top-left corner and must reset.
        m.mouseDown (qvtest::gui::mouseEvent (m, c.at));
        EXPECT_EQ (m.getDiode (Part::peakLeft).isLit(), ! c.resets);
        EXPECT_EQ (text (m.getHeldLabel (Part::peakLeft)), c.resets ? "-inf" : "13.0");
        EXPECT_EQ (text (m.getOverLabel (0)), c.resets ? "0" : overText);
        // A reset queues exactly one command for the hub; a click outside queues none.
        EXPECT_EQ (hub.getNumQueuedCommands(), queued + (c.resets ? 1 : 0));
        // Lets the hub take the queued command before the next case counts the queue again.
        qvtest::pumpPending();
    }
}

TEST_F (KMeter, ANodeFedResetCountsFromTheClickAndTheDiodesStayDark)
{
    auto& m = makeMeter();
    // The fixture never sets a slot, so by default the meter reads the node updater.
    ASSERT_FALSE (m.getDataSource().isInternalMeasurement());

    // full scale on the left peak and five OVERs on the left
    Record hot = levelsRecord (-20.0f, -20.0f, -20.0f, -20.0f);
    // Only the left channel goes past full scale and gets OVERs; the right channel stays at -20
    // with a count of 0.
    hot.peak[0] = hot.peakHold[0] = 12.0f;
    hot.overCount[0] = 5;
    feedNode (hot);
    m.refresh();
    EXPECT_EQ (text (m.getOverLabel (0)), "5");
    EXPECT_EQ (text (m.getOverLabel (1)), "0");
    EXPECT_TRUE (m.getDiode (Part::peakLeft).isLit());
    EXPECT_TRUE (m.getDiode (Part::averageLeft).isLit()); // the channel's count rose
    EXPECT_FALSE (m.getDiode (Part::peakRight).isLit());
    EXPECT_FALSE (m.getDiode (Part::averageRight).isLit());

    // the level falls back below full scale; the diodes stay lit until the click
    Record quiet = levelsRecord (-20.0f, -20.0f, -20.0f, -20.0f, 5);
    // Two frames of half a second each: the bar falls while the diodes keep their latch.
    for (int frame = 0; frame < 2; ++frame)
    {
        feedNode (quiet, 0.5);
        m.refresh();
    }
    EXPECT_LT (m.getBar (Part::peakLeft).value, 12.0f);
    EXPECT_TRUE (m.getDiode (Part::peakLeft).isLit());

    qvtest::gui::click (m, { 100.0f, 100.0f });
    EXPECT_FALSE (anyDiodeLit());
    qvtest::pumpPending(); // the hub takes the command

    // the node's own counter stays at 5: the meter shows 0 from now on, the holds are released
    for (int frame = 0; frame < 10; ++frame)
    {
        feedNode (quiet, 0.5);
        m.refresh();
        EXPECT_EQ (text (m.getOverLabel (0)), "0") << "frame " << frame;
        EXPECT_FALSE (anyDiodeLit()) << "frame " << frame;
        // The shown count is the node's counter minus the 5 it had at the click.
        EXPECT_EQ (m.getRecord().overCount[0], 0u);
    }
    // Ten half-second frames have released the holds, so the held text falls to the quiet level
    // itself.
    EXPECT_EQ (text (m.getHeldLabel (Part::peakLeft)), "-20.0");

    // 7 against the baseline of 5 shows 2, and the rise lights the channel's average diode again.
    quiet.overCount[0] = 7;
    feedNode (quiet);
    m.refresh();
    EXPECT_EQ (text (m.getOverLabel (0)), "2");
    EXPECT_TRUE (m.getDiode (Part::averageLeft).isLit());
}

TEST_F (KMeter, ANodeFedBarReachesTheFullScaleOfEveryMode)
{
    auto& m = makeMeter();
    for (const int mode : { 0, 1, 2 })
    {
        set (ParamId::kMeterMode.left, mode);
        updater.configure (48000.0, 512, 2); // from the floor again
        // 30 dB is past every mode's full scale; the bar is expected to stop 0.1 dB above it,
        // which also lights the diode.
        feedNode (levelsRecord (30.0f, -20.0f, 30.0f, -20.0f));
        m.refresh();
        EXPECT_FLOAT_EQ (m.getBar (Part::peakLeft).value, m.getTranslator().getFullScaleDb() + 0.1f)
            << "mode " << mode;
        EXPECT_TRUE (m.getDiode (Part::peakLeft).isLit()) << "mode " << mode;
    }
}

TEST_F (KMeter, TheHubsOwnResetCountsFromZeroAfterAFullScaleSine)
{
    constexpr int blockSize = 480;
    // Blocks of 480 samples at 48 kHz; the pump lets the hub finish preparing before the screen
    // switches to the K-meter.
    hub.prepareToPlay (48000.0, blockSize);
    qvtest::pumpPending();
    set (ParamId::screenMeterType.left, juce::qv::toInt (ScreenType::kMeter));
    set (ParamId::kMeterSlot.left, hubEntry());
    // Waits until the hub actually runs its own K-meter on screen 0 before any audio is processed.
    ASSERT_TRUE (qvtest::pumpUntil (
        [&] { return (hub.getInternalMeterMask (0) & juce::qv::MeterType::kMeter) != 0; }));
    hub.registerReaderThreadOnOwnPipelines (juce::qv::dsp_meter::currentReaderThreadId());

    auto& m = makeMeter();
    ASSERT_TRUE (m.getDataSource().isInternalMeasurement());

    juce::AudioBuffer<float> sine (2, blockSize), silence (2, blockSize);
    silence.clear();
    int phase = 0;
    juce::MidiBuffer midi;
    // Processes one block, loud or silent, then refreshes the meter once.
    auto play = [&] (bool loud)
    {
        if (loud)
        {
            // 1 kHz peaking 1.6 dB above full scale
            for (int i = 0; i < blockSize; ++i, ++phase)
                for (int c = 0; c < 2; ++c)
                    sine.setSample (
                        c,
                        i,
                        1.2f * std::sin (juce::MathConstants<float>::twoPi * (float) (phase % 48) / 48.0f));
            hub.processBlock (sine, midi);
        }
        else
        {
            // processBlock works on a copy, so the silent buffer stays zero whatever is written
            // into the block.
            juce::AudioBuffer<float> block (silence);
            hub.processBlock (block, midi);
        }
        m.refresh();
    };

    // At least three OVERs per channel make sure both channels have counted before the reset is
    // tried.
    ASSERT_TRUE (qvtest::pumpUntil (
        [&]
        {
            play (true);
            return m.getRecord().overCount[0] > 2 && m.getRecord().overCount[1] > 2;
        },
        10000));
    // The loud sine is past full scale on both channels, so each of the four diodes lights.
    for (int part = 0; part < 4; ++part)
        EXPECT_TRUE (m.getDiode (part).isLit()) << "part " << part;
    EXPECT_NE (text (m.getOverLabel (0)), "0");

    // silence until the peaks are back below full scale; the diodes stay lit meanwhile
    ASSERT_TRUE (qvtest::pumpUntil (
        [&]
        {
            play (false);
            return m.getBar (Part::peakLeft).value < 0.0f && m.getBar (Part::peakRight).value < 0.0f;
        },
        10000));
    EXPECT_TRUE (m.getDiode (Part::peakLeft).isLit());

    qvtest::gui::click (m, { 100.0f, 100.0f });
    EXPECT_FALSE (anyDiodeLit());

    // the worker takes the request at its next pass: counts from 0, holds released
    ASSERT_TRUE (qvtest::pumpUntil (
        [&]
        {
            play (false);
            // Below -66 dB the held text is "---", so this waits until the holds are released down
            // to the silence.
            return m.getRecord().overCount[0] == 0 && m.getRecord().overCount[1] == 0
                   && text (m.getHeldLabel (Part::peakLeft)) == "---";
        },
        10000));
    // Twenty more silent blocks must keep both counts at zero and every diode dark.
    for (int frame = 0; frame < 20; ++frame)
    {
        play (false);
        qvtest::pumpPending();
        EXPECT_EQ (text (m.getOverLabel (0)), "0");
        EXPECT_EQ (text (m.getOverLabel (1)), "0");
        EXPECT_FALSE (anyDiodeLit());
    }
    hub.releaseResources();
}

TEST_F (KMeter, NonFiniteReadingsShowAsTheFloorOrTheEndAndDoNotStick)
{
    auto& m = makeMeter();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Record reading = levelsRecord (nan, inf, nan, -inf, 4);
    // Every refresh hands the meter the same non-finite reading: NaN peaks and peak holds, +inf
    // RMS and -inf RMS holds.
    m.getDataSource().mUpdateCallback = [&reading] (Record& r) { r = reading; };

    // Three frames show that no non-finite value enters the blend and remains there.
    for (int frame = 0; frame < 3; ++frame)
    {
        m.refresh();
        for (int part = 0; part < 4; ++part)
        {
            EXPECT_TRUE (std::isfinite (m.getBar (part).value));
            EXPECT_TRUE (std::isfinite (m.getBar (part).hold));
        }
        const auto& r = m.getRecord();
        for (const float level : { r.peak[0], r.peakHold[1], r.rms[0], r.rmsHold[1] })
            EXPECT_TRUE (std::isfinite (level));
    }
    // NaN peak shows as the floor, +inf RMS as the ceiling, and both NaN and -inf holds as "---";
    // the OVER count of 4 comes through untouched.
    EXPECT_EQ (m.getBar (Part::peakLeft).value, Record::floorLevel);
    EXPECT_EQ (m.getBar (Part::averageLeft).value, QVTL_KMeterComponent::ceilingDb);
    EXPECT_EQ (text (m.getHeldLabel (Part::peakLeft)), "---");
    EXPECT_EQ (text (m.getHeldLabel (Part::averageRight)), "---");
    EXPECT_EQ (text (m.getOverLabel (0)), "4");

    // One refresh with finite values must show them exactly, so nothing of the non-finite frames
    // is left in the blend.
    reading = levelsRecord (-3.0f, -6.0f, -2.0f, -5.0f, 6);
    m.refresh();
    EXPECT_EQ (m.getBar (Part::peakLeft).value, -3.0f);
    EXPECT_EQ (m.getBar (Part::averageRight).value, -6.0f);
    EXPECT_EQ (m.getBar (Part::averageLeft).hold, -5.0f);
    EXPECT_EQ (text (m.getHeldLabel (Part::peakLeft)), "-2.0");
    EXPECT_EQ (text (m.getOverLabel (1)), "6");
}

TEST_F (KMeter, ParametersSetTheScaleColoursOversAndHolds)
{
    auto& m = makeMeter();
    feedNode (levelsRecord (-3.0f, -6.0f, -2.0f, -5.0f, 42));
    m.refresh();
    EXPECT_EQ (text (m.getOverLabel (0)), "42");

    set (ParamId::kMeterMode.left, 2);
    // The mode reaches both the translator and the ruler at once.
    EXPECT_EQ (m.getTranslator().mode, 2);
    EXPECT_EQ (m.getRuler().mode, 2);
    set (ParamId::kMeterShowOvers.left, false);
    EXPECT_FALSE (m.getOverLabel (0).isVisible());
    set (ParamId::kMeterShowOvers.left, true);
    EXPECT_TRUE (m.getOverLabel (1).isVisible());
    EXPECT_EQ (text (m.getOverLabel (0)), "0"); // cleared by the mode change until the next refresh
    // Only the label is cleared; the record still holds the 42 the node sent.
    EXPECT_EQ (m.getRecord().overCount[0], 42u);

    set (ParamId::kMeterShowPeaks.left, false);
    for (int part = 0; part < 4; ++part)
        EXPECT_FALSE (m.getBar (part).showHold);
    set (ParamId::kMeterScaleColour.left, true);
    for (int part = 0; part < 4; ++part)
        EXPECT_TRUE (m.getBar (part).standardColours);

    // the peak hold time changes nothing that is drawn
    const auto before = qvtest::gui::render (m);
    set (ParamId::kMeterPeakHoldTime, 5);
    EXPECT_EQ (qvtest::gui::countDifferences (before, qvtest::gui::render (m)), 0);
}

//==============================================================================
/** The meter over the screen's dark background, as the window shows it. */
juce::Image onBackground (QVTL_KMeterComponent& m)
{
    // The meter is placed at (15, 10) on an 800 by 320 screen, painted over the screen background
    // colour, and then moved back and unparented so the fixture's meter can be used again.
    juce::Component screen;
    screen.setBounds (0, 0, 800, 320);
    screen.addAndMakeVisible (m);
    m.setTopLeftPosition (15, 10);
    auto image = qvtest::gui::draw (
        800,
        320,
        [&] (juce::Graphics& g) { screen.paintEntireComponent (g, false); },
        QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    screen.removeChildComponent (&m);
    m.setTopLeftPosition (0, 0);
    return image;
}

TEST_F (KMeter, RendersItsModesColourSetsHoldsAndDiodes)
{
    struct Case
    {
        int mode;
        bool standard, lit;
    };
    // Mode 0 with standard colours and a dark diode, mode 1 teal and lit, mode 2 standard and lit.
    for (const auto& c : { Case { 0, true, false }, Case { 1, false, true }, Case { 2, true, true } })
    {
        set (ParamId::kMeterMode.left, c.mode);
        set (ParamId::kMeterScaleColour.left, c.standard);
        // The slot is set before the meter is rebuilt, so every case reads the hub's record that
        // publishOwn sends.
        set (ParamId::kMeterSlot.left, hubEntry());
        auto& m = makeMeter();
        Record r = levelsRecord (-6.0f, -12.0f, -2.0f, -9.0f);
        r.peak[1] = 2.0f;
        r.peakHold[1] = 6.0f;
        r.rms[1] = c.lit ? 30.0f : -1.0f; // beyond full scale: the bar ends there
        r.rmsHold[1] = 1.0f;
        publishOwn (r);
        m.refresh();
        EXPECT_EQ (m.getDiode (Part::averageRight).isLit(), c.lit);

        const auto image = onBackground (m);
        const auto name = "kmeter_mode" + juce::String (c.mode) + (c.standard ? "_standard" : "_teal")
                          + (c.lit ? "_lit" : "_dark");
        qvtest::gui::writeRender (image, name);

        // ticks where the law puts them, in the gap between the upper two bars
        const int y = 10 + 70;
        for (const float position : m.getRuler().tickPositions())
        {
            // Meter offset 15 plus the bar's start 50 into the meter, plus the tick's position on
            // the ruler.
            const int x = 15 + 50 + (int) position;
            if (x >= 15 + 675)
                break; // the OVER label covers the rest
            // a one-pixel line centred on the position covers one or two pixels
            const bool inked =
                ! qvtest::gui::sameColour (qvtest::gui::pixelAt (image, x - 1, y),
                                           QVTL_GuiColours[QVTL_GuiColourId::screenBackground],
                                           10)
                || ! qvtest::gui::sameColour (qvtest::gui::pixelAt (image, x, y),
                                              QVTL_GuiColours[QVTL_GuiColourId::screenBackground],
                                              10);
            EXPECT_TRUE (inked) << name << " tick at " << position;
            // Ticks are at least 30 pixels apart (660 pixels over 22 steps of 2 dB in mode 2), so
            // 6 pixels to the right must be background within a tolerance of 2.
            EXPECT_TRUE (qvtest::gui::sameColour (qvtest::gui::pixelAt (image, x + 6, y),
                                                  QVTL_GuiColours[QVTL_GuiColourId::screenBackground],
                                                  2))
                << name << " between ticks at " << position;
        }

        // the right peak bar at +2: the normal colour up to 0, yellow beyond only with standard colours
        const auto law = m.getTranslator();
        const int barY = 10 + 245 + 15;
        // 1 dB falls in the middle of the 0 to +2 dB stretch of the right peak bar.
        const auto zeroTo2 = qvtest::gui::pixelAt (image, 15 + 50 + (int) law.dbToDimension (1.0f), barY);
        EXPECT_EQ (qvtest::gui::sameColour (zeroTo2, QVTL_MeterColours[QVTL_MeterColourId::meterYellow], 40),
                   c.standard)
            << name;

        // beyond a bar's level only the faint zone colours show
        const auto beyond =
            qvtest::gui::pixelAt (image, 15 + 50 + (int) law.dbToDimension (9.0f), 10 + 25 + 15);
        EXPECT_LT (beyond.getRed(), 0x30) << name;
        EXPECT_GT (beyond.getRed(), QVTL_GuiColours[QVTL_GuiColourId::screenBackground].getRed()) << name;
    }
}
} // namespace
