#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace juce
{
/** Holds the plug-in's message thread between two of its messages while a host thread builds or
    destroys a processor. On Linux every format's wrapper runs a message thread of its own beside
    the host's threads, and none of our timers, asynchronous updates or parameter deliveries may
    run on an object that a host thread is building or freeing. Inside the scope the host thread
    may do whatever the message thread may. The state calls take no such lock: a host may make
    them while it keeps the message thread waiting for itself.

    On the message thread, or on a thread that already holds it, the lock does nothing. Without a
    message manager there is no message thread to hold. Otherwise the message thread must be
    dispatching (the wrappers' own thread always is), or the caller waits until it does: take the
    lock before any other lock that a message-thread callback may wait for.

    Thread contract: any thread but the audio thread; the object stays on the thread that made it.
*/
class QvHostCallLock
{
public:
    enum class Start
    {
        locked,
        unlocked
    };

    explicit QvHostCallLock (Start start = Start::locked);
    ~QvHostCallLock();

    /** Takes the lock when this thread needs it and does not hold it yet. */
    void acquire();

    /** Lets the message thread run again (nothing when not held). */
    void release() noexcept;

    /** True while this object keeps the message thread waiting. */
    bool isHeld() const noexcept { return lock != nullptr; }

private:
    std::unique_ptr<MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (QvHostCallLock)
};
} // namespace juce
