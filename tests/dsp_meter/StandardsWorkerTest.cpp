// The standards meters served by a running worker while the message thread (here, the test
// thread) pushes audio, changes settings, requests resets and reads: every change reaches the
// worker as a request. Run under TSan to judge the hand-overs.

#include "MeterTestSupport.h"

#include "dsp_meter/MPipeline_Correl_WMB.h"
#include "dsp_meter/MPipeline_FFT.h"
#include "dsp_meter/MPipeline_KMTR.h"
#include "dsp_meter/MPipeline_LUFS.h"
#include "dsp_meter/MWorkerThread.h"

#include <gtest/gtest.h>

using namespace juce::qv::dsp_meter;

TEST (StandardsMetersWorker, SettingsAndResetsFromAnotherThreadWhileTheWorkerRuns)
{
    MPipeline_LUFS<2> lufs;
    MPipeline_KMTR<2, 2> kmtr;
    MPipeline_FFT<2> fft;
    MPipeline_Correl_WMB<2> correl;
    MWorkerThread<2> worker;

    lufs.prepare (256, 2, 48000.0);
    kmtr.prepare (256, 2, 48000.0);
    fft.prepare (256, 2, 48000.0);
    correl.prepare (256, 2, 48000.0);
    for (MWorkerPipeline<2>* p : { static_cast<MWorkerPipeline<2>*> (&lufs),
                                   static_cast<MWorkerPipeline<2>*> (&kmtr),
                                   static_cast<MWorkerPipeline<2>*> (&fft),
                                   static_cast<MWorkerPipeline<2>*> (&correl) })
        worker.addPipeline (p);
    ASSERT_TRUE (lufs.getEngine().registerReaderThread());
    worker.enableProcessing();

    const auto block = qvtest::makeNoise (2, 256, 77u, 0.5f);
    MData_LUFS lufsOut;
    MData_KMTR<2> kmtrOut;
    MData_FFT fftOut;
    MData_Correl_WMB correlOut (30);

    for (int i = 0; i < 2000; ++i)
    {
        lufs.getCapture().push (block);
        kmtr.getCapture().push (block);
        fft.getCapture().push (block);
        correl.getCapture().push (block);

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

        lufs.readResponse (lufsOut);
        kmtr.readResponse (kmtrOut);
        fft.readResponse (fftOut);
        correl.readResponse (correlOut);
    }

    worker.disableProcessing();
    worker.clearPipelines();
    lufs.getEngine().unregisterReaderThread();

    // What was asked last holds once the worker has taken it.
    for (MWorkerPipeline<2>* p : { static_cast<MWorkerPipeline<2>*> (&lufs),
                                   static_cast<MWorkerPipeline<2>*> (&kmtr),
                                   static_cast<MWorkerPipeline<2>*> (&correl) })
    {
        p->beginPass();
        p->publish (0.02);
    }
    EXPECT_EQ (kmtr.getEngine().getOffset(), 14.0f); // scale 7 % 3 = 1
    EXPECT_EQ (correl.getEngine().getBandCount(), 30);
    EXPECT_EQ (lufs.getEngine().getPlayState(), 1) << "the last integration-time change stopped it";
    EXPECT_TRUE (std::isfinite (lufsOut.momentary));
}
