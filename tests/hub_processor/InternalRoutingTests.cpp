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

constexpr int left = 0, right = 1;

class InternalRouting : public testing::Test
{
protected:
    void show (int screen, int screenType)
    {
        hub.getDrakParamsManager().setNonAutomatableValue (nullptr,
                                                           screen == left ? Hub::screenMeterTypeLeftId
                                                                          : Hub::screenMeterTypeRightId,
                                                           screenType);
    }

    bool runs (juce::qv::dsp_meter::MWorkerPipeline<2>& pipeline) const
    {
        return pipeline.attached.load() != 0;
    }
    int running() { return Access::worker (hub).getNumPipelines(); }

    Hub hub;
};

TEST_F (InternalRouting, NothingRunsWithoutASlotBoundToTheHub)
{
    for (const int type : { 3, 4, 5, 9, 10, 11, 12, 13, 14, 15 })
    {
        show (left, type);
        show (right, type);
        EXPECT_EQ (running(), 0) << "screen type " << type;
        EXPECT_EQ (hub.getInternalMeterMask (left), 0);
        EXPECT_EQ (hub.getInternalMeterMask (right), 0);
    }
}

TEST_F (InternalRouting, EachShownAndBoundTypeRunsItsOwnPipeline)
{
    struct Case
    {
        std::uint16_t bit;
        int screenType;
        juce::qv::dsp_meter::MWorkerPipeline<2>* pipeline;
    };

    const Case cases[] = {
        { Hub::kmeterBit, 3, &hub.getKmtrPipeline() },
        { Hub::levelsBit, 4, &hub.getLevelPipeline() },
        { Hub::loudnessBit, 7, &hub.getLufsPipeline() },
        { Hub::spectrumBit, 9, &hub.getFftPipeline() },
        { Hub::correlation30Bit, 10, &hub.getCorrelPipeline (0) },
        { Hub::correlation10Bit, 11, &hub.getCorrelPipeline (1) },
        { Hub::correlation3Bit, 12, &hub.getCorrelPipeline (2) },
        { Hub::vuBit, 14, &hub.getVuPipeline (0) },
        { Hub::ledBarBit, 15, &hub.getDorrPipeline() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "bit " << c.bit);
        show (right, c.screenType);
        hub.setInternalMeterRequest (c.bit, right, 0, true);

        EXPECT_TRUE (runs (*c.pipeline));
        EXPECT_EQ (running(), 1);
        EXPECT_EQ (hub.getInternalMeterMask (right), c.bit);

        hub.setInternalMeterRequest (c.bit, right, -1, true);
        EXPECT_FALSE (runs (*c.pipeline));
        EXPECT_EQ (hub.getInternalMeterMask (right), 0);
    }

    // The clock tile's bit and the second and third VU pipelines are never routed.
    show (left, 1);
    hub.setInternalMeterRequest (Hub::clockBit, left, 0, false);
    EXPECT_EQ (running(), 0);
    EXPECT_FALSE (runs (hub.getVuPipeline (1)));
}

TEST_F (InternalRouting, ALevelsSlotStartsOnlyWhenTheScreenShowsLevelsAndListensToItsOwnBar)
{
    show (left, 3);
    hub.setInternalMeterRequest (Hub::levelsBit, left, 5, false);
    EXPECT_FALSE (runs (hub.getLevelPipeline()));

    show (left, 4);
    EXPECT_TRUE (runs (hub.getLevelPipeline()));
    for (int bar = 0; bar < 8; ++bar)
        EXPECT_EQ (qvtest::isListening (hub, 459 + bar), bar == 5) << "bar " << bar;

    show (left, 3);
    EXPECT_FALSE (runs (hub.getLevelPipeline()));
    EXPECT_FALSE (qvtest::isListening (hub, 464));
}

TEST_F (InternalRouting, ALevelsSourceOutsideTheEightBarsRunsButListensToNoBar)
{
    show (left, 4);
    hub.setInternalMeterRequest (Hub::levelsBit, left, 8, false);

    EXPECT_TRUE (runs (hub.getLevelPipeline()));
    for (int id = 459; id <= 474; ++id)
        EXPECT_FALSE (qvtest::isListening (hub, id)) << id;
}

TEST_F (InternalRouting, ATypeRequestedOnBothScreensRunsOnceUntilTheLastRequestGoes)
{
    show (left, 15);
    show (right, 15);
    hub.setInternalMeterRequest (Hub::ledBarBit, left, 0, true);
    hub.setInternalMeterRequest (Hub::ledBarBit, right, 0, true);

    EXPECT_EQ (running(), 1);
    EXPECT_TRUE (qvtest::isListening (hub, 364));
    EXPECT_TRUE (qvtest::isListening (hub, 365));

    hub.setInternalMeterRequest (Hub::ledBarBit, left, -1, true);
    EXPECT_TRUE (runs (hub.getDorrPipeline()));
    EXPECT_EQ (hub.getInternalMeterMask (left), Hub::ledBarBit); // still needed by the right screen

    hub.setInternalMeterRequest (Hub::ledBarBit, right, -1, true);
    EXPECT_FALSE (runs (hub.getDorrPipeline()));
    EXPECT_FALSE (qvtest::isListening (hub, 365));

    // The left screen keeps its last mask and settings until it is rebuilt itself.
    EXPECT_EQ (hub.getInternalMeterMask (left), Hub::ledBarBit);
    hub.rebuildInternalPipelines (left);
    EXPECT_EQ (hub.getInternalMeterMask (left), 0);
    EXPECT_FALSE (qvtest::isListening (hub, 364));
}

TEST_F (InternalRouting, SwitchingAmongLoudnessScreensKeepsThePipelineWithoutAnotherReset)
{
    show (left, 5);
    hub.setInternalMeterRequest (Hub::loudnessBit, left, 0, true);

    const int loudnessSettings[] = { 388, 389, 377, 378, 379, 453, 455, 457 };
    for (const auto id : loudnessSettings)
        EXPECT_TRUE (qvtest::isListening (hub, id)) << id;
    EXPECT_FALSE (qvtest::isListening (hub, 390));

    // A listener registered again would get the initial call, which resets the meter; drop the
    // registrations to see whether the switch makes new ones.
    for (const auto id : loudnessSettings)
        hub.getDrakParamsManager().removeNonAutomatableParamListener (&hub, id);

    for (const int type : { 6, 7, 8 })
    {
        show (left, type);
        EXPECT_TRUE (runs (hub.getLufsPipeline()));
        for (const auto id : loudnessSettings)
            EXPECT_FALSE (qvtest::isListening (hub, id)) << id;
    }
}

TEST_F (InternalRouting, ARebuildHandsANeededPipelineToTheWorkerEvenWhenItsBitIsAlreadySet)
{
    show (left, 3);
    hub.setInternalMeterRequest (Hub::kmeterBit, left, 0, true);
    ASSERT_EQ (hub.getInternalMeterMask (left), Hub::kmeterBit);

    // As a rebuild of the other screen does when that screen no longer needs it.
    Access::worker (hub).removePipeline (&hub.getKmtrPipeline());

    hub.rebuildInternalPipelines (left);
    EXPECT_TRUE (runs (hub.getKmtrPipeline()));
    EXPECT_EQ (running(), 1);
}

TEST_F (InternalRouting, PrepareRebuildsBothScreensToTheSameMask)
{
    show (left, 9);
    show (right, 12);
    hub.setInternalMeterRequest (Hub::spectrumBit, left, 0, true);
    hub.setInternalMeterRequest (Hub::correlation3Bit, right, 0, true);
    ASSERT_EQ (hub.getInternalMeterMask (left), Hub::spectrumBit);

    hub.prepareToPlay (48000.0, 256);
    EXPECT_EQ (hub.getInternalMeterMask (left), Hub::spectrumBit | Hub::correlation3Bit);
    EXPECT_EQ (hub.getInternalMeterMask (right), Hub::spectrumBit | Hub::correlation3Bit);
    hub.releaseResources();
}

TEST_F (InternalRouting, AHostThatPreparesOnAnotherThreadGetsTheRoutingOnTheMessageThread)
{
    // The parameter manager has no lock: its listener lists are only touched on the message
    // thread, so the rebuild that registers the loudness settings must happen there.
    show (left, 5);
    hub.setInternalMeterRequest (Hub::loudnessBit, left, 0, true);
    hub.getDrakParamsManager().removeNonAutomatableParamListener (&hub, 388);
    Access::setMask (hub, left, 0);

    std::thread host ([this] { hub.prepareToPlay (48000.0, 512); });
    host.join();

    EXPECT_FALSE (qvtest::isListening (hub, 388));
    EXPECT_TRUE (qvtest::pumpUntil ([this] { return hub.getInternalMeterMask (right) == Hub::loudnessBit; }));
    EXPECT_EQ (hub.getInternalMeterMask (left), Hub::loudnessBit);
    EXPECT_TRUE (qvtest::isListening (hub, 388));
    hub.releaseResources();
}
} // namespace
