#include "ThreadBarierNonAutomatableParameter.h"

namespace juce
{
ThreadBarierNonAutomatableParameter::ThreadBarierNonAutomatableParameter (QvParamsManager* paramsManager,
                                                                          int index)
    : manager (paramsManager), paramIndex (index)
{
}

ThreadBarierNonAutomatableParameter::~ThreadBarierNonAutomatableParameter() { cancelPendingUpdate(); }

void ThreadBarierNonAutomatableParameter::acquire() noexcept
{
    for (;;)
    {
        uint8 expected = 0;
        if (busy.compare_exchange_weak (expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
}

void ThreadBarierNonAutomatableParameter::release() noexcept { busy.store (0, std::memory_order_release); }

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

void ThreadBarierNonAutomatableParameter::handleAsyncUpdate()
{
    var local;
    bool delivering = false;

    // Moving the value out keeps this side of the flag a swap too: no copy or allocation while the
    // sender may be spinning. A second message for a value already delivered finds nothing.
    acquire();
    if (hasPending)
    {
        local.swapWith (pending);
        hasPending = false;
        delivering = true;
    }
    release();

    if (! delivering || manager == nullptr)
        return;

    // var equality compares across numeric types, so int 1 and double 1.0 count as equal
    if (manager->getNonAutomatableValue (paramIndex).equals (local))
        return;

    manager->setNonAutomatableValue (nullptr, paramIndex, local);
}

} // namespace juce
