// Which own pipelines the hub runs, which settings it listens to and which masks the audio path
// gets, as screens change and meter slots are bound to the hub itself.

#include "HubProcessorTestAccess.h"

#include "QvMessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Hub = Drak_PluginInstance;
using Access = Drak_PluginInstanceTestAccess;

// Screen indices passed to show, setInternalMeterRequest and getInternalMeterMask.
constexpr int left = 0, right = 1;

// Each TEST_F builds its own Hub, so masks, pipelines in the worker and listener registrations
// never carry over from one test to the next.
class InternalRouting : public testing::Test
{
protected:
    // Sets the screen's meter type with a null source, so the hub hears it like any listener; the
    // tests check routing right after show returns, so they rely on the hub reacting inside this
    // call.
    void show (int screen, ScreenType screenType)
    {
        hub.getDrakParamsManager().setNonAutomatableValue (nullptr,
                                                           ParamId::screenMeterType.of (screen),
                                                           toInt (screenType));
    }

    // Reads the pipeline's own attached flag rather than asking the worker, so a pipeline taken
    // out of the worker directly shows as not running.
    bool runs (juce::qv::dsp_meter::MWorkerPipeline<2>& pipeline) const
    {
        return pipeline.attached.load() != 0;
    }
    // Counts every pipeline the worker holds, reached through the test-access helper; runs checks
    // one pipeline, this checks that no others are there.
    int running() { return Access::worker (hub).getNumPipelines(); }

    Hub hub;
};

// Shows every listed type on both screens without any setInternalMeterRequest call; with no slot
// bound, the worker must stay empty and both masks zero for each type.
TEST_F (InternalRouting, NothingRunsWithoutASlotBoundToTheHub)
{
    for (const auto type : { ScreenType::kMeter,
                             ScreenType::levels,
                             ScreenType::loudnessVariant0,
                             ScreenType::spectrum,
                             ScreenType::correlation30,
                             ScreenType::correlation10,
                             ScreenType::correlation3,
                             ScreenType::singleVu,
                             ScreenType::quadVu,
                             ScreenType::ledBar })
    {
        show (left, type);
        show (right, type);
        // The type is printed so a failure names the iteration that broke.
        EXPECT_EQ (running(), 0) << "screen type " << toInt (type);
        EXPECT_EQ (hub.getInternalMeterMask (left), 0);
        EXPECT_EQ (hub.getInternalMeterMask (right), 0);
    }
}

// Binds each type in turn on the right screen and then unbinds it; a count of exactly one each
// time also proves that the previous row's pipeline was removed by its -1 request.
TEST_F (InternalRouting, EachShownAndBoundTypeRunsItsOwnPipeline)
{
    // One row per meter bit: the screen type that shows it and the hub pipeline it must start.
    struct Case
    {
        std::uint16_t bit;
        ScreenType screenType;
        juce::qv::dsp_meter::MWorkerPipeline<2>* pipeline;
    };

    // The VU row uses quadVu and pipeline 0 only; the correlation widths 30, 10 and 3 map to
    // correlation pipelines 0, 1 and 2; loudness uses variant 2, since any loudness variant
    // carries the same bit.
    const Case cases[] = {
        { MeterType::kMeter, ScreenType::kMeter, &hub.getKmtrPipeline() },
        { MeterType::levels, ScreenType::levels, &hub.getLevelPipeline() },
        { MeterType::loudness, ScreenType::loudnessVariant2, &hub.getLufsPipeline() },
        { MeterType::spectrum, ScreenType::spectrum, &hub.getFftPipeline() },
        { MeterType::correlation30, ScreenType::correlation30, &hub.getCorrelPipeline (0) },
        { MeterType::correlation10, ScreenType::correlation10, &hub.getCorrelPipeline (1) },
        { MeterType::correlation3, ScreenType::correlation3, &hub.getCorrelPipeline (2) },
        { MeterType::vu, ScreenType::quadVu, &hub.getVuPipeline (0) },
        { MeterType::ledBar, ScreenType::ledBar, &hub.getDorrPipeline() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "bit " << c.bit);
        show (right, c.screenType);
        // A source of 0 binds the right screen's slot; the screen already shows the type, so the
        // pipeline must start at once.
        hub.setInternalMeterRequest (c.bit, right, 0, true);

        EXPECT_TRUE (runs (*c.pipeline));
        EXPECT_EQ (running(), 1);
        EXPECT_EQ (hub.getInternalMeterMask (right), c.bit);

        // A source of -1 unbinds: the pipeline leaves the worker and the mask drops back to zero.
        hub.setInternalMeterRequest (c.bit, right, -1, true);
        EXPECT_FALSE (runs (*c.pipeline));
        EXPECT_EQ (hub.getInternalMeterMask (right), 0);
    }

    // The clock tile's bit and the second and third VU pipelines are never routed.
    show (left, ScreenType::clock);
    // After the loop the worker must be empty: nothing is left from the rows, and the clock screen
    // adds nothing.
    hub.setInternalMeterRequest (MeterType::noMeterSlot, left, 0, false);
    EXPECT_EQ (running(), 0);
    EXPECT_FALSE (runs (hub.getVuPipeline (1)));
}

// The request comes before the screen shows levels, so it is held back; showing levels starts the
// pipeline and listens only to the bound bar's reset, and switching away stops both.
TEST_F (InternalRouting, ALevelsSlotStartsOnlyWhenTheScreenShowsLevelsAndListensToItsOwnBar)
{
    show (left, ScreenType::kMeter);
    hub.setInternalMeterRequest (MeterType::levels, left, 5, false);
    EXPECT_FALSE (runs (hub.getLevelPipeline()));

    show (left, ScreenType::levels);
    EXPECT_TRUE (runs (hub.getLevelPipeline()));
    // Source 5 must make only bar 5's reset of the eight left bars a listened parameter.
    for (int bar = 0; bar < 8; ++bar)
        EXPECT_EQ (qvtest::isListening (hub, ParamId::levelReset.left.at (bar)), bar == 5) << "bar " << bar;

    show (left, ScreenType::kMeter);
    EXPECT_FALSE (runs (hub.getLevelPipeline()));
    EXPECT_FALSE (qvtest::isListening (hub, ParamId::levelReset.left.at (5)));
}

// Source 8 is one past the last bar index 0..7: the pipeline still starts, but no reset on either
// side gets a listener.
TEST_F (InternalRouting, ALevelsSourceOutsideTheEightBarsRunsButListensToNoBar)
{
    show (left, ScreenType::levels);
    hub.setInternalMeterRequest (MeterType::levels, left, 8, false);

    EXPECT_TRUE (runs (hub.getLevelPipeline()));
    for (const auto& resets : { ParamId::levelReset.left, ParamId::levelReset.right })
        for (int bar = 0; bar < resets.count; ++bar)
            EXPECT_FALSE (qvtest::isListening (hub, resets.at (bar))) << bar;
}

// Both screens bind the LED bar; the shared pipeline is added once and stays until the last
// request is gone.
TEST_F (InternalRouting, ATypeRequestedOnBothScreensRunsOnceUntilTheLastRequestGoes)
{
    show (left, ScreenType::ledBar);
    show (right, ScreenType::ledBar);
    hub.setInternalMeterRequest (MeterType::ledBar, left, 0, true);
    hub.setInternalMeterRequest (MeterType::ledBar, right, 0, true);

    EXPECT_EQ (running(), 1);
    EXPECT_TRUE (qvtest::isListening (hub, ParamId::ledBarType.left));
    EXPECT_TRUE (qvtest::isListening (hub, ParamId::ledBarType.right));

    // Dropping only the left request leaves the pipeline running, because the right screen still
    // asks for it.
    hub.setInternalMeterRequest (MeterType::ledBar, left, -1, true);
    EXPECT_TRUE (runs (hub.getDorrPipeline()));
    EXPECT_EQ (hub.getInternalMeterMask (left), MeterType::ledBar); // still needed by the right screen

    hub.setInternalMeterRequest (MeterType::ledBar, right, -1, true);
    EXPECT_FALSE (runs (hub.getDorrPipeline()));
    EXPECT_FALSE (qvtest::isListening (hub, ParamId::ledBarType.right));

    // The left screen keeps its last mask and settings until it is rebuilt itself.
    EXPECT_EQ (hub.getInternalMeterMask (left), MeterType::ledBar);
    // An explicit rebuild of the left screen recomputes its mask from the current requests; only
    // then does its ledBarType listener go away.
    hub.rebuildInternalPipelines (left);
    EXPECT_EQ (hub.getInternalMeterMask (left), 0);
    EXPECT_FALSE (qvtest::isListening (hub, ParamId::ledBarType.left));
}

// All loudness variants carry one bit, so switching among them must keep the pipeline and must not
// register the settings again.
TEST_F (InternalRouting, SwitchingAmongLoudnessScreensKeepsThePipelineWithoutAnotherReset)
{
    show (left, ScreenType::loudnessVariant0);
    hub.setInternalMeterRequest (MeterType::loudness, left, 0, true);

    // The eight left-screen loudness parameters the hub listens to while loudness is bound on the
    // left.
    const int loudnessSettings[] = { ParamId::lufsIntegrationTime.left, ParamId::lufsHoldAllWarnings.left,
                                     ParamId::lufsTarget.left,          ParamId::lufsShortMin.left,
                                     ParamId::lufsShortMax.left,        ParamId::resetLufs.left,
                                     ParamId::resetLufsTruePeak.left,   ParamId::resetLufsMomentary.left };
    for (const auto id : loudnessSettings)
        EXPECT_TRUE (qvtest::isListening (hub, id)) << id;
    // Binding the left screen registers nothing for the right screen's loudness settings.
    EXPECT_FALSE (qvtest::isListening (hub, ParamId::lufsIntegrationTime.right));

    // A listener registered again would get the initial call, which resets the meter; drop the
    // registrations to see whether the switch makes new ones.
    Access::dropSettingListeners (hub, left, MeterType::loudness);

    // With the registrations dropped, each switch must leave them absent, which shows that no new
    // registration was made.
    for (const auto type :
         { ScreenType::loudnessVariant1, ScreenType::loudnessVariant2, ScreenType::loudnessVariant3 })
    {
        show (left, type);
        EXPECT_TRUE (runs (hub.getLufsPipeline()));
        for (const auto id : loudnessSettings)
            EXPECT_FALSE (qvtest::isListening (hub, id)) << id;
    }
}

// Takes the pipeline out of the worker while the left mask still holds its bit; the rebuild must
// put it back even though the mask shows no change.
TEST_F (InternalRouting, ARebuildHandsANeededPipelineToTheWorkerEvenWhenItsBitIsAlreadySet)
{
    show (left, ScreenType::kMeter);
    hub.setInternalMeterRequest (MeterType::kMeter, left, 0, true);
    ASSERT_EQ (hub.getInternalMeterMask (left), MeterType::kMeter);

    // As a rebuild of the other screen does when that screen no longer needs it.
    Access::worker (hub).removePipeline (&hub.getKmtrPipeline());

    // The rebuild must add the pipeline exactly once, so the worker holds one pipeline.
    hub.rebuildInternalPipelines (left);
    EXPECT_TRUE (runs (hub.getKmtrPipeline()));
    EXPECT_EQ (running(), 1);
}

// Prepare rebuilds both screens, and afterwards each mask holds the union of both screens' bits,
// so spectrum and correlation3 appear on both.
TEST_F (InternalRouting, PrepareRebuildsBothScreensToTheSameMask)
{
    show (left, ScreenType::spectrum);
    show (right, ScreenType::correlation3);
    hub.setInternalMeterRequest (MeterType::spectrum, left, 0, true);
    hub.setInternalMeterRequest (MeterType::correlation3, right, 0, true);
    ASSERT_EQ (hub.getInternalMeterMask (left), MeterType::spectrum);

    // releaseResources follows prepareToPlay so the hub is left unprepared before it is destroyed.
    hub.prepareToPlay (48000.0, 256);
    EXPECT_EQ (hub.getInternalMeterMask (left), MeterType::spectrum | MeterType::correlation3);
    EXPECT_EQ (hub.getInternalMeterMask (right), MeterType::spectrum | MeterType::correlation3);
    hub.releaseResources();
}

// prepareToPlay runs on a plain thread, as some hosts do, and the routing it causes must be
// deferred to the message thread.
TEST_F (InternalRouting, AHostThatPreparesOnAnotherThreadGetsTheRoutingOnTheMessageThread)
{
    // The parameter manager has no lock: its listener lists are only touched on the message
    // thread, so the rebuild that registers the loudness settings must happen there.
    show (left, ScreenType::loudnessVariant0);
    hub.setInternalMeterRequest (MeterType::loudness, left, 0, true);
    Access::dropSettingListeners (hub, left, MeterType::loudness);
    // Clears the left mask and its listeners so the rebuild caused by prepare has to set the mask
    // and register the settings again.
    Access::setMask (hub, left, 0);

    std::thread host ([this] { hub.prepareToPlay (48000.0, 512); });
    host.join();

    // Right after the host thread ends, nothing is registered yet, because the rebuild has not run
    // on the prepare thread.
    EXPECT_FALSE (qvtest::isListening (hub, ParamId::lufsIntegrationTime.left));
    // pumpUntil runs the message loop until the right mask shows loudness, which marks the
    // deferred rebuild as done; the left mask and its listener are checked after that.
    EXPECT_TRUE (
        qvtest::pumpUntil ([this] { return hub.getInternalMeterMask (right) == MeterType::loudness; }));
    EXPECT_EQ (hub.getInternalMeterMask (left), MeterType::loudness);
    EXPECT_TRUE (qvtest::isListening (hub, ParamId::lufsIntegrationTime.left));
    hub.releaseResources();
}
} // namespace
