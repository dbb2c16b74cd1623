#pragma once

// Validators load a plug-in's state as some hosts do: on a thread of their own while the message
// thread runs, and read it back at once.

#include "QvMessagePump.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qvtest
{
/** Runs the call on a thread of its own, as a host thread, while the calling (message) thread
    pumps: the plug-in holds the message thread during its state calls and needs it dispatching.
    With holdMessageThread the whole call runs inside one message-manager lock, and the pumping
    stops once the lock is taken: the message thread runs nothing between the call's first and
    last statement, and what the call left queued is still queued when this returns. */
inline void runOnHostThread (const std::function<void()>& call, bool holdMessageThread = false)
{
    std::atomic<bool> started { false }, done { false };
    std::thread host (
        [&]
        {
            {
                std::unique_ptr<juce::MessageManagerLock> hold;
                if (holdMessageThread)
                    hold = std::make_unique<juce::MessageManagerLock>();
                started = true;
                call();
            }
            done = true;
        });

    pumpUntil ([&] { return holdMessageThread ? started.load() : done.load(); }, 60000);
    host.join();
}

/** The state calls of a plug-in; setEngage and getEngage stay empty for one without ENGAGE. */
struct StateCalls
{
    std::function<void (float)> setEngage;
    std::function<float()> getEngage;
    std::function<juce::MemoryBlock()> save;
    std::function<void (const juce::MemoryBlock&)> load;
};

/** Thirty repeats on a thread of their own: set ENGAGE at random, save, change it, load what was
    saved and read it at once; then save again and compare the bytes. The message loop runs on the
    calling thread meanwhile. Returns what went wrong; empty when nothing did. */
inline std::vector<std::string> repeatStateLoadsOffTheMessageThread (const StateCalls& calls)
{
    std::atomic<bool> done { false };
    std::vector<std::string> failures;

    std::thread host (
        [&]
        {
            juce::Random random (20240613);

            for (int repeat = 0; repeat < 30; ++repeat)
            {
                const auto value = random.nextBool() ? 1.0f : 0.0f;
                if (calls.setEngage)
                    calls.setEngage (value);

                const auto saved = calls.save();

                if (calls.setEngage)
                    calls.setEngage (1.0f - value);

                calls.load (saved);

                if (calls.getEngage && calls.getEngage() != value)
                    failures.push_back ("repeat " + std::to_string (repeat) + ": ENGAGE read back wrong");

                // JUCE's own comparison reads through null for two empty blocks
                const auto again = calls.save();
                if (again.getSize() != saved.getSize()
                    || (saved.getSize() > 0
                        && std::memcmp (again.getData(), saved.getData(), saved.getSize()) != 0))
                    failures.push_back ("repeat " + std::to_string (repeat) + ": saved again, other bytes");
            }

            done = true;
        });

    if (! pumpUntil ([&] { return done.load(); }, 60000))
        failures.push_back ("the repeats did not finish");

    host.join();
    return failures;
}
} // namespace qvtest
