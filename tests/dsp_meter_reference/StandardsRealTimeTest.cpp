// Counts heap allocations of the calling thread to prove that the standards meters allocate
// nothing after prepare: not on the audio thread's push, not in the worker's passes, not for
// settings requests and not in reads.

#include "AllocationCounter.h"

#include "MeterTestSupport.h"
#include "StandardsMeterSet.h"

#include <gtest/gtest.h>

using namespace juce::qv::dsp_meter;

TEST (StandardsMetersRealTime, PushPassesRequestsAndReadsNeverAllocate)
{
    // The meter set and the blocks are built before counting starts, so any allocation during
    // preparation is not counted.
    qvtest::StandardsMeterSet meters (512, 44100.0);
    auto& lufs = meters.lufs;
    auto& kmtr = meters.kmtr;
    auto& fft = meters.fft;
    auto& correl = meters.correl;
    // Reader registration happens outside the counted region and is undone after it.
    ASSERT_TRUE (lufs.getEngine().registerReaderThread());
    ASSERT_TRUE (fft.getEngine().registerReaderThread());
    ASSERT_TRUE (correl.getEngine().registerReaderThread());

    const auto block = qvtest::makeNoise (2, 512, 5u, 0.9f);
    juce::AudioBuffer<float> silent (2, 512);
    silent.clear();

    // allocationsDuring counts allocations made on this thread while the lambda runs; pushes,
    // passes, requests and reads all run on it here.
    const long n = qvtest::allocationsDuring (
        [&]
        {
            for (int i = 0; i < 600; ++i)
            {
                // Settings change at i = 10, 110, …, 510. The i % 200 test alternates two settings
                // sets (10, 210, 410 against 110, 310, 510), and the K-meter scale cycles 0, 1, 2,
                // 0, 1, 2.
                if (i % 100 == 10)
                {
                    lufs.getEngine().setRequestedPlayState (i % 200 == 10 ? 2 : 1);
                    lufs.getEngine().setIntegrationTimeMs (i % 200 == 10 ? 5000 : 20000);
                    lufs.getEngine().reset();
                    lufs.getEngine().resetTruePeak();
                    lufs.getEngine().resetMomentary();
                    lufs.getEngine().setShortTermMin (-40.0);
                    kmtr.getEngine().setScale ((unsigned) (i / 100) % 3);
                    kmtr.getEngine().setWeighting (i % 200 == 10);
                    fft.getEngine().getResponse().setReturnRate (8.0f);
                    correl.setBandCount (i % 200 == 10 ? 30 : 3);
                    correl.setIntegrationTime (i % 200 == 10 ? 100.0f : 150.0f);
                }
                // Each meter gets a worker pass before every push, so passes, pushes and reads
                // interleave.
                for (auto* p : meters.all())
                    qvtest::runPass (*p, 0.02);
                // Every seventh block (i % 7 == 3) is silent, so the meters also see a change to
                // silence.
                meters.push (i % 7 == 3 ? silent : block);
                meters.read();
            }
        });
    EXPECT_EQ (n, 0);
    // Zero allocations only count if the loop really produced readings.
    EXPECT_GT (meters.lufsOut.maxMomentary, -120.0f) << "the loop measured something";

    lufs.getEngine().unregisterReaderThread();
    fft.getEngine().unregisterReaderThread();
    correl.getEngine().unregisterReaderThread();
}
