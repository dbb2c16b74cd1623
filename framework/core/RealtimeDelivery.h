#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace juce
{
/** The one message-thread timer that delivers what real-time threads hand over, for every target
    in the process. It exists while at least one target holds it (acquire). A real-time thread only
    calls notePending (one atomic store); every 10 ms, when something is pending, the timer asks
    each target to deliver what it holds, so a hand-over waits at most two intervals. The list is
    changed under a lock when targets come and go; a target removes itself before it is destroyed. */
class RealtimeDelivery
    : private Timer
    , public std::enable_shared_from_this<RealtimeDelivery>
{
public:
    static constexpr int intervalMs = 10;

    class Target
    {
    public:
        virtual ~Target() = default;

        /** Message thread: delivers the target's pending hand-over, if it has one. */
        virtual void deliverRealtimeValue() = 0;
    };

    /** The shared timer, made when no target holds it, with the target added. */
    static std::shared_ptr<RealtimeDelivery> acquire (Target& target);

    ~RealtimeDelivery() override;

    void remove (Target& target);

    /** Any thread, the audio thread included: no lock, allocation or system call. */
    void notePending() noexcept { anyPending.store (true, std::memory_order_release); }

private:
    void add (Target& target);
    void timerCallback() override;

    CriticalSection lock; // recursive: a delivery may add or remove targets
    Array<Target*> targets;
    std::atomic<bool> anyPending { false };
};

} // namespace juce
