#include "ThreadBarierNonAutomatableParameter.h"

namespace juce
{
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
