// Threads hammer the publish/read protocol, the capture hand-over and the hand-over of
// settings; run under ThreadSanitizer to check the protocol, and the checks below catch torn
// records. Loops are bounded by counts, never by time.

#include "MeterTestSupport.h"

#include "dsp_meter/MPipeline_Dorr.h"
#include "dsp_meter/MPipeline_LEVEL.h"
#include "dsp_meter/MPipeline_VU_dbfs.h"
#include "dsp_meter/MWorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace juce::qv::dsp_meter;

namespace
{
struct Wide
{
    // A record much larger than a machine word, so a torn copy shows as unequal fields.
    double values[24];
};

bool allEqual (const Wide& w)
{
    for (double v : w.values)
        if (v != w.values[0])
            return false;
    return true;
}

template <typename Record>
bool channelsMatch (const Record& r)
{
    return r.peak[0] == r.peak[1] && r.peakHold[0] == r.peakHold[1] && r.rms[0] == r.rms[1]
           && r.peakMax[0] == r.peakMax[1] && r.rmsMax[0] == r.rmsMax[1];
}

bool channelsMatch (const MData_LEVEL& r)
{
    return r.level[0] == r.level[1] && r.peakHold[0] == r.peakHold[1] && r.peakMax[0] == r.peakMax[1]
           && r.clip[0] == r.clip[1];
}
} // namespace

TEST (ConcurrencyStress, ReadersNeverSeeATornOrOlderRecord)
{
    Wide initial {};
    MPublishBuffer<Wide> buffer (initial, 0.0);
    constexpr int publishes = 200000;
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, backwards { 0 }, skipped { 0 };

    auto blend = [] (Wide& previous,
                     double& previousTime,
                     const Wide& current,
                     const double& currentTime,
                     Wide& out,
                     double)
    {
        // Takes the newest as it is: whole-record consistency is what is checked.
        out = current;
        previousTime = currentTime;
        previous = out;
    };

    auto reader = [&] (bool registered)
    {
        if (registered)
        {
            EXPECT_TRUE (buffer.registerReader (currentReaderThreadId()));
        }
        double last = -1.0;
        Wide out;
        while (! done.load())
        {
            const double time = buffer.read (out, 0.0, blend);
            if (! allEqual (out))
                ++torn;
            if (out.values[0] < last)
                ++backwards;
            if (out.values[0] != time)
                ++torn; // the time belongs to the record it was published with
            last = out.values[0];
        }
        if (registered)
            buffer.unregisterReader (currentReaderThreadId());
    };

    std::thread r1 (reader, true), r2 (reader, true), r3 (reader, false);
    std::thread writer (
        [&]
        {
            Wide w;
            for (int i = 1; i <= publishes; ++i)
            {
                for (double& v : w.values)
                    v = i;
                if (! buffer.publishRecord (w, (double) i))
                    ++skipped;
            }
            done.store (true);
        });

    writer.join();
    r1.join();
    r2.join();
    r3.join();
    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (backwards.load(), 0);
    EXPECT_LT (skipped.load(), publishes);
}

// The whole engine under load: an audio thread pushing, the worker running three pipelines,
// two registered readers and one other reading, and a message thread changing settings and
// re-preparing (with the audio paused, as a host does around prepareToPlay).
TEST (ConcurrencyStress, EnginesUnderConcurrentAudioReadersAndSettings)
{
    MPipeline_VU_dbfs<2, 2> vu;
    MPipeline_LEVEL<2> levels;
    MPipeline_Dorr<2, 2> dorr;
    MWorkerThread<2> worker;
    auto prepareAll = [&]
    {
        vu.prepare (256, 2, 48000.0);
        levels.prepare (256, 2, 48000.0);
        dorr.prepare (256, 2, 48000.0);
    };
    prepareAll();
    worker.addPipeline (&vu);
    worker.addPipeline (&levels);
    worker.addPipeline (&dorr);
    worker.enableProcessing();

    constexpr int settingsRounds = 600;
    std::atomic<bool> audioDone { false };
    // Pause hand-shake by round number: the message thread asks for round r, the audio thread
    // acknowledges r and waits until r is released.
    std::atomic<int> pauseRound { 0 }, pausedRound { 0 }, releasedRound { 0 };
    std::atomic<int> mismatches { 0 }, reads { 0 };

    // Both channels carry the same audio, so every whole record has equal channels.
    const auto mono = qvtest::makeNoise (1, 256 * 16, 21u, 1.0f);
    juce::AudioBuffer<float> stereo (2, mono.getNumSamples());
    stereo.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    stereo.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, 256);
            for (int i = 0; ! audioDone.load(); ++i)
            {
                const int round = pauseRound.load();
                if (round != releasedRound.load())
                {
                    pausedRound.store (round);
                    while (releasedRound.load() != round)
                        std::this_thread::yield();
                }
                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, stereo, c, (i % 16) * 256, 256);
                vu.getCapture().push (block);
                levels.getCapture().push (block);
                dorr.getCapture().push (block);
                if (i % 64 == 0)
                    std::this_thread::yield();
            }
        });

    auto reader = [&] (bool registered)
    {
        if (registered)
        {
            EXPECT_TRUE (vu.getEngine().registerReaderThread());
            EXPECT_TRUE (levels.getEngine().registerReaderThread());
            EXPECT_TRUE (dorr.getEngine().registerReaderThread());
        }
        MData_VU_dbfs<2> v;
        MData_LEVEL l;
        MData_Dorr<2> d;
        while (! audioDone.load())
        {
            vu.readResponse (v);
            levels.readResponse (l);
            dorr.readResponse (d);
            if (! channelsMatch (v) || ! channelsMatch (l) || ! channelsMatch (d))
                ++mismatches;
            ++reads;
        }
        if (registered)
        {
            vu.getEngine().unregisterReaderThread();
            levels.getEngine().unregisterReaderThread();
            dorr.getEngine().unregisterReaderThread();
        }
    };
    std::thread readerA (reader, true), readerB (reader, true), other (reader, false);

    // This thread plays the message thread; the others run until it has done its rounds.
    for (int i = 0; i < settingsRounds; ++i)
    {
        vu.getEngine().setStyle (i % 5);
        vu.getEngine().setShift ((float) (i % 7));
        vu.getEngine().setKeepMax (i % 3 == 0);
        dorr.getEngine().setType (i % 4);
        levels.getEngine().setMode (i % 2);
        if (i % 5 == 0)
            vu.getEngine().reset();
        if (i % 7 == 0)
            levels.getEngine().resetLevels();
        (void) vu.getEngine().getReference();

        if (i % 50 == 49)
        {
            const int round = pauseRound.fetch_add (1) + 1;
            while (pausedRound.load() != round)
                std::this_thread::yield();
            worker.disableProcessing();
            prepareAll();
            worker.enableProcessing();
            releasedRound.store (round);
        }
        std::this_thread::yield();
    }
    audioDone.store (true);

    audio.join();
    readerA.join();
    readerB.join();
    other.join();
    worker.disableProcessing();

    EXPECT_EQ (mismatches.load(), 0);
    EXPECT_GT (reads.load(), 0);
    EXPECT_GT (worker.getPassCount(), 0u);
}
