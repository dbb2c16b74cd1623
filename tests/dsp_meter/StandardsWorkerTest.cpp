// The standards meters served by a running worker while the message thread (here, the test
// thread) pushes audio, changes settings, requests resets and reads: every change reaches the
// worker as a request. Run under TSan to judge the hand-overs.

#include "MeterTestSupport.h"
#include "StandardsMeterSet.h"

#include "dsp_meter/MWorkerThread.h"

#include <gtest/gtest.h>

using namespace juce::qv::dsp_meter;

TEST (StandardsMetersWorker, SettingsAndResetsFromAnotherThreadWhileTheWorkerRuns)
{
    qvtest::StandardsMeterSet meters (256, 48000.0);
    auto& lufs = meters.lufs;
    auto& kmtr = meters.kmtr;
    auto& fft = meters.fft;
    auto& correl = meters.correl;
    MWorkerThread<2> worker;

    for (auto* p : meters.all())
        worker.addPipeline (p);
    ASSERT_TRUE (lufs.getEngine().registerReaderThread());
    worker.enableProcessing();

    const auto block = qvtest::makeNoise (2, 256, 77u, 0.5f);

    // After each round of requests, a pass that began later: the worker sees every request, as
    // a user's changes are seconds apart, not microseconds.
    auto letTheWorkerTakeThem = [&]
    {
        const auto passes = worker.getPassCount();
        return qvtest::eventually (
            [&]
            {
                worker.wakeUp();
                return worker.getPassCount() > passes + 1;
            });
    };

    for (int i = 0; i < 2000; ++i)
    {
        meters.push (block);

        if (i % 50 == 0 && i > 0)
        {
            ASSERT_TRUE (letTheWorkerTakeThem());
        }

        switch (i % 250)
        {
            case 0:
                lufs.getEngine().setRequestedPlayState (2);
                kmtr.getEngine().setScale ((unsigned) (i / 250) % 3);
                break;
            case 50:
                lufs.getEngine().reset();
                lufs.getEngine().setShortTermMax (-30.0);
                kmtr.getEngine().setWeighting ((i / 250) % 2 == 0);
                break;
            case 100:
                lufs.getEngine().resetTruePeak();
                lufs.getEngine().resetMomentary();
                fft.getEngine().getResponse().setReturnRate ((i / 250) % 2 == 0 ? 8.0f : 32.0f);
                break;
            case 150:
                correl.setBandCount ((i / 250) % 2 == 0 ? 3 : 30);
                correl.setIntegrationTime (100.0f);
                lufs.getEngine().setRequestedPlayState (3);
                break;
            case 200:
                lufs.getEngine().setTarget (-20.0f);
                lufs.getEngine().setIntegrationTimeMs ((i / 250) % 2 == 0 ? 20000 : 5000);
                break;
            default:
                break;
        }

        meters.read();
    }

    worker.disableProcessing();
    worker.clearPipelines();
    lufs.getEngine().unregisterReaderThread();

    // What was asked last holds once the worker has taken it.
    for (auto* p : std::initializer_list<MWorkerPipeline<2>*> { &lufs, &kmtr, &correl })
    {
        p->beginPass();
        p->publish (0.02);
    }
    EXPECT_EQ (kmtr.getEngine().getOffset(), 14.0f); // scale 7 % 3 = 1
    EXPECT_EQ (correl.getEngine().getBandCount(), 30);
    EXPECT_EQ (lufs.getEngine().getPlayState(), 1) << "the last integration-time change stopped it";
    EXPECT_TRUE (std::isfinite (meters.lufsOut.momentary));
}
