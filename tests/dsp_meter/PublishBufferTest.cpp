#include "dsp_meter/MPipeline_VU_dbfs.h"
#include "dsp_meter/MPublishBuffer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace juce::qv::dsp_meter;

namespace
{
struct Rec
{
    float a = 0.0f;
    float b = 0.0f;
};

// Blends a and b linearly like every family does, so the protocol is tested on its own.
auto linearBlend (double latency = 0.011)
{
    return [latency] (Rec& previous,
                      double& previousTime,
                      const Rec& current,
                      const double& currentTime,
                      Rec& out,
                      double now)
    {
        const float f = blendFactor (previousTime, currentTime, now, latency);
        out.a = blendValue (previous.a, current.a, f);
        out.b = blendValue (previous.b, current.b, f);
        previousTime = currentTime;
        previous = out;
    };
}

} // namespace

TEST (PublishBuffer, ReadsBeforeTheFirstPublishGetTheInitialRecord)
{
    MPublishBuffer<Rec> buffer ({ -120.0f, -121.0f }, 10.0);
    Rec out;
    EXPECT_EQ (buffer.read (out, 10.0, linearBlend()), 10.0);
    EXPECT_EQ (out.a, -120.0f);
    EXPECT_EQ (out.b, -121.0f);
    EXPECT_EQ (buffer.getLatestSlot(), 0);
}

TEST (PublishBuffer, UnregisteredReaderGetsTheNewestRecordWithItsOwnTime)
{
    MPublishBuffer<Rec> buffer ({}, 0.0);
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE (buffer.publishRecord ({ (float) i, (float) -i }, 100.0 + i));

    Rec out;
    const double time = buffer.read (out, 0.0, linearBlend());
    EXPECT_EQ (out.a, 6.0f);
    EXPECT_EQ (out.b, -6.0f);
    EXPECT_EQ (time, 106.0);
    EXPECT_EQ (buffer.getUpdateCount(), 6);
    for (int s = 0; s < MPublishBuffer<Rec>::numSlots; ++s)
        EXPECT_EQ (buffer.getSlotFlag (s), 0) << "a read must drop its reference";
}

TEST (PublishBuffer, RegisteredReaderBlendsAndReachesTheNewestRecordWithinTheLatency)
{
    MPublishBuffer<Rec> buffer ({ 0.0f, 0.0f }, 0.0);
    ASSERT_TRUE (buffer.registerReader (currentReaderThreadId()));

    Rec out;
    buffer.read (out, 1.0, linearBlend()); // previous snapshot: 0 at time 0
    ASSERT_TRUE (buffer.publishRecord ({ 10.0f, 20.0f }, 1.020));

    // Previous time 0 (the initial slot's time), newest at 1.020: at now = 1.016 the reader
    // looks at 1.005, (1.005 - 0) / 1.020 of the way.
    buffer.read (out, 1.016, linearBlend());
    EXPECT_NEAR (out.a, 10.0f * (float) (1.005 / 1.020), 1.0e-4f);

    // The previous time is now the newest record's, so the next read at 11 ms after it has
    // reached it.
    buffer.read (out, 1.0315, linearBlend());
    EXPECT_FLOAT_EQ (out.a, 10.0f);
    EXPECT_FLOAT_EQ (out.b, 20.0f);
}

TEST (PublishBuffer, BlendFactorEdges)
{
    struct Case
    {
        double previousTime, currentTime, now;
        float expected;
    };
    const Case cases[] = {
        { 1.0, 2.0, 1.005, 0.0f }, // reader looks before its previous snapshot
        { 1.0, 2.0, 2.011, 1.0f }, // newest result reached exactly at the latency
        { 1.0, 2.0, 1.511, 0.5f }, // half-way
        { 1.0, 1.0 + 1.0e-13, 1.0110000000001, 1.0f }, // two times within 1e-12 count as one
    };
    for (const auto& c : cases)
        EXPECT_NEAR (blendFactor (c.previousTime, c.currentTime, c.now, 0.011), c.expected, 1.0e-6f) << c.now;
}

TEST (PublishBuffer, AScopedWritePublishesOnceWithItsTimeWhenItEnds)
{
    MPublishBuffer<Rec> buffer ({}, 0.0);
    Rec out;
    {
        auto scope = buffer.write();
        ASSERT_TRUE (scope);
        scope.record() = { 7.0f, 8.0f };
        scope.setTime (3.5);
        EXPECT_EQ (buffer.getUpdateCount(), 0) << "nothing is published while the scope holds its slot";
        EXPECT_EQ (buffer.readLatest (out), 0.0);

        auto moved = std::move (scope); // only the scope moved to releases
        EXPECT_FALSE (scope);
    }
    EXPECT_EQ (buffer.getUpdateCount(), 1);
    EXPECT_EQ (buffer.readLatest (out), 3.5);
    EXPECT_EQ (out.a, 7.0f);
    for (int s = 0; s < MPublishBuffer<Rec>::numSlots; ++s)
        EXPECT_EQ (buffer.getSlotFlag (s), 0);
}

TEST (PublishBuffer, WriterSkipsWhenReadersHoldEveryOtherSlot)
{
    MPublishBuffer<Rec> buffer ({}, 0.0);

    // Hold slots the way readers do: a reference on the newest slot, then publish again.
    const int held1 = buffer.acquireLatest();
    ASSERT_TRUE (buffer.publishRecord ({ 1.0f, 0.0f }, 1.0));
    const int held2 = buffer.acquireLatest();
    ASSERT_TRUE (buffer.publishRecord ({ 2.0f, 0.0f }, 2.0)) << "two held slots still leave one free";
    const int held3 = buffer.acquireLatest();
    ASSERT_TRUE (buffer.publishRecord ({ 3.0f, 0.0f }, 3.0));
    EXPECT_NE (held1, held2);
    EXPECT_NE (held2, held3);

    // Now the three slots other than the newest are all held.
    EXPECT_FALSE (buffer.write()) << "no slot to claim";
    EXPECT_FALSE (buffer.publishRecord ({ 4.0f, 0.0f }, 4.0));

    Rec out;
    buffer.readLatest (out);
    EXPECT_EQ (out.a, 3.0f) << "a skipped publish leaves the previous result newest";

    buffer.releaseAcquired (held1);
    EXPECT_TRUE (buffer.publishRecord ({ 5.0f, 0.0f }, 5.0));
    buffer.readLatest (out);
    EXPECT_EQ (out.a, 5.0f);
    buffer.releaseAcquired (held2);
    buffer.releaseAcquired (held3);
}

TEST (PublishBuffer, ReaderRegistration)
{
    MPublishBuffer<Rec> buffer ({}, 0.0);
    const ReaderThreadId first = 0x1000, second = 0x2000, third = 0x3000;

    EXPECT_TRUE (buffer.registerReader (first));
    EXPECT_TRUE (buffer.registerReader (second));
    EXPECT_FALSE (buffer.registerReader (third)) << "only two readers may register";
    EXPECT_EQ (buffer.readerIndex (third), -1);
    EXPECT_EQ (buffer.readerIndex (first), 0);
    EXPECT_EQ (buffer.readerIndex (second), 1);

    // The same thread registering again keeps its index.
    EXPECT_TRUE (buffer.registerReader (second));
    EXPECT_EQ (buffer.readerIndex (second), 1);

    // Releasing frees the slot that holds the thread; another thread then gets it.
    buffer.unregisterReader (first);
    EXPECT_EQ (buffer.readerIndex (first), -1);
    EXPECT_TRUE (buffer.registerReader (third));
    EXPECT_EQ (buffer.readerIndex (third), 0);

    EXPECT_FALSE (buffer.registerReader (0)) << "0 means no thread";
}

TEST (PublishBuffer, AThirdThreadReadsRawRecords)
{
    MPublishBuffer<Rec> buffer ({ 0.0f, 0.0f }, 0.0);
    ASSERT_TRUE (buffer.registerReader (0x1000));
    ASSERT_TRUE (buffer.registerReader (0x2000));
    EXPECT_FALSE (buffer.registerReader (currentReaderThreadId()));

    buffer.publishRecord ({ 8.0f, 9.0f }, 1.0);
    Rec out;
    buffer.read (out, 1.0, linearBlend()); // a registered reader would still be at 0 here
    EXPECT_EQ (out.a, 8.0f);
    EXPECT_EQ (out.b, 9.0f);
}

TEST (PublishBuffer, ThreadIdOfStdThreadMatchesTheThreadsOwnId)
{
    ReaderThreadId inside = 0;
    std::thread t ([&] { inside = currentReaderThreadId(); });
    const auto fromOutside = toReaderThreadId (t.get_id());
    t.join();
    EXPECT_EQ (inside, fromOutside);
    EXPECT_EQ (toReaderThreadId (std::this_thread::get_id()), currentReaderThreadId());
}

TEST (PublishBuffer, RestartedReadersBlendFromTheNewestRecordAgain)
{
    MPublishBuffer<Rec> buffer ({ 0.0f, 0.0f }, 0.0);
    ASSERT_TRUE (buffer.registerReader (currentReaderThreadId()));
    Rec out;
    buffer.publishRecord ({ -50.0f, 0.0f }, 1.0);
    buffer.read (out, 1.5, linearBlend());
    ASSERT_FLOAT_EQ (out.a, -50.0f);

    // A reset publishes its rest record and restarts the readers: their old snapshot must
    // not be blended with what follows.
    buffer.publishRecord ({ -22.0f, 0.0f }, 2.0);
    buffer.restartReaders (2.0);
    buffer.read (out, 2.0, linearBlend());
    EXPECT_FLOAT_EQ (out.a, -22.0f);
}

TEST (PipelinePublish, PublishesTheHeldRecordThenDecaysAndStampsTheClock)
{
    MManualClock clock (50.0);
    MPipeline_VU_dbfs<2, 2> pipeline (clock);
    pipeline.prepare (512, 2, 48000.0);
    auto& engine = pipeline.getEngine();

    double blockTime = 0.0, publishedTime = 0.0;
    MData_VU_dbfs<2> published;
    engine.blockCallback = [&] (const MData_VU_dbfs<2>&, double t) { blockTime = t; };
    engine.publishCallback = [&] (const MData_VU_dbfs<2>& r, double t)
    {
        published = r;
        publishedTime = t;
    };

    engine.heldRecord.fill (-6.0f, -6.0f);
    clock.set (51.0);
    pipeline.publish (0.5);

    MData_VU_dbfs<2> out;
    const double time = engine.readLatest (out);
    EXPECT_EQ (time, 51.0);
    EXPECT_EQ (blockTime, 51.0);
    EXPECT_EQ (publishedTime, 51.0);
    EXPECT_EQ (out.peak[0], -6.0f) << "the slot takes the held record before this pass's fall";
    EXPECT_EQ (published.peak[1], -6.0f);
    EXPECT_LT (engine.heldRecord.peak[0], -6.0f) << "the held record falls after the copy";
}
