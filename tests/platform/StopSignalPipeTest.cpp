// A stop signal reaches the message thread as one call made by its loop, never from inside the
// handler; the handlers that were there before come back with the pipe's end.

#include "platform/StopSignalPipe.h"

#include "QvMessagePump.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
using juce::qv::platform::StopSignalPipe;

constexpr int stopSignals[] = { SIGINT, SIGTERM };

TEST (StopSignalPipe, EachStopSignalBecomesOneCallOnTheMessageLoop)
{
    for (const auto sig : stopSignals)
    {
        SCOPED_TRACE (sig);
        int calls = 0;
        const StopSignalPipe pipe ([&calls] { ++calls; });
        ASSERT_TRUE (pipe.isListening());

        // raise() runs the handler before it returns: the call must wait for the loop
        ASSERT_EQ (std::raise (sig), 0);
        EXPECT_EQ (calls, 0);

        EXPECT_TRUE (qvtest::pumpUntil ([&calls] { return calls > 0; }));
        qvtest::pumpPending();
        EXPECT_EQ (calls, 1);
    }
}

TEST (StopSignalPipe, SignalsThatComeTogetherMakeOneCall)
{
    int calls = 0;
    const StopSignalPipe pipe ([&calls] { ++calls; });

    // more signals than a drain reads at once, all before the loop runs (as during a start)
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (std::raise (stopSignals[i % 2]), 0);

    EXPECT_TRUE (qvtest::pumpUntil ([&calls] { return calls > 0; }));
    qvtest::pumpPending();
    EXPECT_EQ (calls, 1);
}

void earlierHandler (int) {}

TEST (StopSignalPipe, PutsBackTheHandlersThatWereThereBefore)
{
    struct sigaction earlier
    {
    }, original[2] {};
    earlier.sa_handler = earlierHandler;
    sigemptyset (&earlier.sa_mask);
    for (size_t i = 0; i < 2; ++i)
        ASSERT_EQ (sigaction (stopSignals[i], &earlier, &original[i]), 0);

    {
        const StopSignalPipe pipe ([] {});
        struct sigaction during
        {
        };
        ASSERT_EQ (sigaction (SIGTERM, nullptr, &during), 0);
        EXPECT_NE (during.sa_handler, &earlierHandler);
    }

    for (size_t i = 0; i < 2; ++i)
    {
        struct sigaction after
        {
        };
        ASSERT_EQ (sigaction (stopSignals[i], &original[i], &after), 0);
        EXPECT_EQ (after.sa_handler, &earlierHandler) << stopSignals[i];
    }
}
} // namespace
