/*
 * Keeps one process-wide timer alive through the shared pointers its targets hold. acquire returns
 * the live instance or makes one, then registers the target. timerCallback clears the pending flag
 * and, under the recursive lock, asks every target to deliver.
 */
#include "RealtimeDelivery.h"

#include <mutex>

namespace juce
{
std::shared_ptr<RealtimeDelivery> RealtimeDelivery::acquire (Target& target)
{
    static std::mutex instanceLock;
    static std::weak_ptr<RealtimeDelivery> instance;

    std::shared_ptr<RealtimeDelivery> delivery;
    {
        const std::lock_guard<std::mutex> guard (instanceLock);
        // The weak pointer lets the instance die with its last holder; the next acquire then makes
        // a fresh one.
        delivery = instance.lock();

        if (delivery == nullptr)
        {
            delivery = std::make_shared<RealtimeDelivery>();
            instance = delivery;
        }
    }

    delivery->add (target);
    return delivery;
}

RealtimeDelivery::~RealtimeDelivery() { stopTimer(); }

void RealtimeDelivery::add (Target& target)
{
    const ScopedLock sl (lock);
    targets.addIfNotAlreadyThere (&target);

    if (! isTimerRunning())
        startTimer (intervalMs);
}

void RealtimeDelivery::remove (Target& target)
{
    const ScopedLock sl (lock);
    targets.removeAllInstancesOf (&target);
}

void RealtimeDelivery::timerCallback()
{
    // Clearing the flag before delivering means a notePending during the loop causes another pass
    // on the next tick.
    if (! anyPending.exchange (false, std::memory_order_acquire))
        return;

    // A delivery may end the last target, and with it this object; one whose last holder is
    // already letting it go delivers nothing.
    const auto keepAlive = weak_from_this().lock();
    if (keepAlive == nullptr)
        return;

    const ScopedLock sl (lock);

    for (int i = 0; i < targets.size(); ++i)
        targets.getUnchecked (i)->deliverRealtimeValue();
}

} // namespace juce
