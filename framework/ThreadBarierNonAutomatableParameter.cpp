#include "ThreadBarierNonAutomatableParameter.h"

#include <mutex>

namespace juce
{
/** The one message-thread timer that delivers the audio thread's hand-overs of every real-time
    barrier in the process. It exists while at least one such barrier does. The audio thread only
    raises anyPending; the list is changed under the lock when barriers come and go. */
class ThreadBarierNonAutomatableParameter::RealtimeDelivery
    : private Timer
    , public std::enable_shared_from_this<RealtimeDelivery>
{
public:
    static constexpr int intervalMs = 10; // a hand-over waits at most two intervals

    static std::shared_ptr<RealtimeDelivery> acquire (ThreadBarierNonAutomatableParameter& barrier)
    {
        static std::mutex instanceLock;
        static std::weak_ptr<RealtimeDelivery> instance;

        std::shared_ptr<RealtimeDelivery> delivery;
        {
            const std::lock_guard<std::mutex> lock (instanceLock);
            delivery = instance.lock();

            if (delivery == nullptr)
            {
                delivery = std::make_shared<RealtimeDelivery>();
                instance = delivery;
            }
        }

        delivery->add (barrier);
        return delivery;
    }

    ~RealtimeDelivery() override { stopTimer(); }

    void add (ThreadBarierNonAutomatableParameter& barrier)
    {
        const ScopedLock sl (lock);
        barriers.addIfNotAlreadyThere (&barrier);

        if (! isTimerRunning())
            startTimer (intervalMs);
    }

    void remove (ThreadBarierNonAutomatableParameter& barrier)
    {
        const ScopedLock sl (lock);
        barriers.removeAllInstancesOf (&barrier);
    }

    void notePending() noexcept { anyPending.store (true, std::memory_order_release); }

private:
    void timerCallback() override
    {
        if (! anyPending.exchange (false, std::memory_order_acquire))
            return;

        // A delivery may end the last barrier, and with it this object.
        const auto keepAlive = shared_from_this();
        const ScopedLock sl (lock);

        for (int i = 0; i < barriers.size(); ++i)
            barriers.getUnchecked (i)->deliverRealtimeValue();
    }

    CriticalSection lock; // recursive: a delivery may add or remove barriers
    Array<ThreadBarierNonAutomatableParameter*> barriers;
    std::atomic<bool> anyPending { false };
};

//==============================================================================
ThreadBarierNonAutomatableParameter::ThreadBarierNonAutomatableParameter (QvParamsManager* paramsManager,
                                                                          int index,
                                                                          RealtimeHandOver realtime)
    : manager (paramsManager), paramIndex (index)
{
    if (realtime == RealtimeHandOver::yes)
        realtimeDelivery = RealtimeDelivery::acquire (*this);
}

ThreadBarierNonAutomatableParameter::~ThreadBarierNonAutomatableParameter()
{
    if (realtimeDelivery != nullptr)
        realtimeDelivery->remove (*this);

    cancelPendingUpdate();
}

void ThreadBarierNonAutomatableParameter::acquire() const noexcept
{
    for (;;)
    {
        uint8 expected = 0;
        if (busy.compare_exchange_weak (expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
}

void ThreadBarierNonAutomatableParameter::release() const noexcept
{
    busy.store (0, std::memory_order_release);
}

void ThreadBarierNonAutomatableParameter::setValue (const var& value)
{
    cancelPendingUpdate();

    var incoming (value);

    acquire();
    pending.swapWith (incoming);
    hasPending = true;
    release();

    // a new request after the swap: either the running delivery already saw the new value, or
    // this one delivers it
    triggerAsyncUpdate();
}

void ThreadBarierNonAutomatableParameter::setValueFromAudioThread (int value) noexcept
{
    if (realtimeDelivery == nullptr)
        return;

    // The value before the flag: a delivery that sees the flag reads this value or a newer one.
    realtimeValue.store (value, std::memory_order_relaxed);
    realtimePending.store (true, std::memory_order_release);
    realtimeDelivery->notePending();
}

void ThreadBarierNonAutomatableParameter::deliverRealtimeValue()
{
    if (realtimePending.exchange (false, std::memory_order_acquire))
        deliver (realtimeValue.load (std::memory_order_relaxed));
}

void ThreadBarierNonAutomatableParameter::handleAsyncUpdate()
{
    // Moving the value out keeps this side of the flag a swap too: no copy or allocation while the
    // sender may be spinning. A second message for a value already delivered finds nothing. The
    // value stays readable for copyPendingValue until the parameter holds it.
    acquire();
    if (hasPending)
    {
        delivering.swapWith (pending);
        hasPending = false;
        isDelivering = true;
    }
    release();

    if (! isDelivering)
        return;

    deliver (delivering);

    var delivered;
    acquire();
    delivered.swapWith (delivering);
    isDelivering = false;
    release();
}

void ThreadBarierNonAutomatableParameter::deliver (const var& value)
{
    if (manager == nullptr)
        return;

    // var equality compares across numeric types, so int 1 and double 1.0 count as equal
    if (manager->getNonAutomatableValue (paramIndex).equals (value))
        return;

    manager->setNonAutomatableValue (nullptr, paramIndex, value);
}

bool ThreadBarierNonAutomatableParameter::copyPendingValue (var& result) const
{
    if (realtimePending.load (std::memory_order_acquire))
    {
        result = realtimeValue.load (std::memory_order_relaxed);
        return true;
    }

    // Only a state save asks, on a host thread; the copy under the flag is a reference count for
    // texts and arrays and a small block copy for binaries.
    acquire();
    const auto found = hasPending || isDelivering;
    if (found)
        result = hasPending ? pending : delivering;
    release();

    return found;
}

bool ThreadBarierNonAutomatableParameter::isDeliveryPending() const noexcept
{
    return isUpdatePending() || realtimePending.load (std::memory_order_acquire);
}

} // namespace juce
