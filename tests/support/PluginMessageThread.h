#pragma once

// The plug-in wrappers on Linux run a message thread of their own beside the host's threads: the
// host builds, processes, saves, loads and destroys instances on its threads while that thread
// delivers timers and asynchronous updates. This fixture gives a test the same arrangement.

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <thread>

namespace qvtest
{
/** While it exists, a thread of its own is JUCE's message thread and dispatches, and the thread
    that made it is an ordinary host thread (it must not pump). Destroyed on that thread, it makes
    that thread the message thread again; messages still queued are delivered there later. */
class PluginMessageThread
{
public:
    PluginMessageThread()
    {
        thread = std::thread (
            [this]
            {
                auto* messageManager = juce::MessageManager::getInstance();
                messageManager->setCurrentThreadAsMessageThread();
                running.store (true);

                while (! stopRequested.load())
                    messageManager->runDispatchLoopUntil (2);
            });

        while (! running.load())
            std::this_thread::yield();
    }

    ~PluginMessageThread()
    {
        stopRequested.store (true);
        thread.join();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

private:
    std::thread thread;
    std::atomic<bool> running { false };
    std::atomic<bool> stopRequested { false };
};

/** Runs the action on a thread of its own in a loop until the returned object goes, as a host's
    audio thread calls process while its other threads call the rest. */
class RepeatingThread
{
public:
    explicit RepeatingThread (std::function<void()> actionToRepeat) : action (std::move (actionToRepeat))
    {
        thread = std::thread (
            [this]
            {
                while (! stopRequested.load())
                {
                    action();
                    rounds.fetch_add (1);
                }
            });
    }

    ~RepeatingThread()
    {
        stopRequested.store (true);
        thread.join();
    }

    int getRounds() const noexcept { return rounds.load(); }

private:
    std::function<void()> action;
    std::thread thread;
    std::atomic<bool> stopRequested { false };
    std::atomic<int> rounds { 0 };
};
} // namespace qvtest
