/*
 * Checks the monotonic clock in three ways. Its millisecond reading must fall between two readings
 * of JUCE's high-resolution counter. Ticks read by two threads at once must never go backwards.
 * Conversions between seconds, ticks and milliseconds must give exact values at chosen points.
 */
#include "platform/MonotonicClock.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <thread>

using juce::qv::platform::MonotonicClock;

TEST (MonotonicClock, SharesItsBaseWithJucesHighResolutionCounter)
{
    // The engine's seconds and the millisecond counter that timers and heartbeats use must be
    // the same clock, or stamps taken on different paths would not compare.
    const double before = juce::Time::getMillisecondCounterHiRes();
    const double ours = MonotonicClock::nowMillisecondsHiRes();
    const double after = juce::Time::getMillisecondCounterHiRes();

    EXPECT_GE (ours, before - 0.001);
    EXPECT_LE (ours, after + 0.001);
    // The 5 ms margin only covers the time between the two separate calls, so a clock with a
    // different base would still fail.
    EXPECT_NEAR (MonotonicClock::nowSeconds() * 1000.0, juce::Time::getMillisecondCounterHiRes(), 5.0);
}

TEST (MonotonicClock, NeverGoesBackAcrossThreads)
{
    std::atomic<std::uint64_t> latest { 0 };
    std::atomic<int> backwards { 0 };

    auto probe = [&]
    {
        for (int i = 0; i < 20000; ++i)
        {
            // latest is loaded before this thread reads the clock, so any tick already published
            // by either thread must be at or below this reading.
            const auto seen = latest.load();
            const auto now = MonotonicClock::nowTicks();
            if (now < seen)
                ++backwards;
            auto expected = seen;
            // latest only ever moves forward. A failed exchange reloads expected with the stored
            // value, and the loop stops once that is at or above now.
            while (now > expected && ! latest.compare_exchange_weak (expected, now))
            {
            }
        }
    };

    std::thread a (probe), b (probe);
    a.join();
    b.join();
    EXPECT_EQ (backwards.load(), 0);
}

TEST (MonotonicClock, ConversionsRoundTrip)
{
    struct Case
    {
        double seconds;
        std::uint64_t ticks;
    };
    // The cases imply one tick per nanosecond, so 0.016 s is 16,000,000 ticks. The value -1.0 s
    // clamps to 0 ticks, and its round trip is skipped because 0 ticks reads back as 0.0, not
    // -1.0.
    const Case cases[] = { { 0.0, 0u },
                           { 1.0, 1000000000u },
                           { 0.016, 16000000u },
                           { 3600.5, 3600500000000u },
                           { -1.0, 0u } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (MonotonicClock::secondsToTicks (c.seconds), c.ticks) << c.seconds;
        if (c.seconds >= 0.0)
        {
            EXPECT_DOUBLE_EQ (MonotonicClock::ticksToSeconds (c.ticks), c.seconds);
        }
    }
    // 1,500,000 ticks at one per nanosecond is 1.5 ms.
    EXPECT_DOUBLE_EQ (MonotonicClock::ticksToMilliseconds (1500000u), 1.5);
}
