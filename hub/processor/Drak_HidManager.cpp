/*
 * Creates one process-wide holder and manager on first demand with double-checked locking, and
 * deletes both when the last counted reference is released.
 */
#include "Drak_HidManager.h"

#include <atomic>

namespace
{
std::recursive_mutex singletonLock; // recursive: a nested call during creation sees `creating`
std::atomic<Drak_HidManager::Holder*> singletonSlot { nullptr };
bool creating = false; // guarded by singletonLock
} // namespace

Drak_HidManager::Holder* Drak_HidManager::getInstance()
{
    // Fast path without the lock; acquire pairs with the release store that publishes the holder.
    if (auto* existing = singletonSlot.load (std::memory_order_acquire))
        return existing;

    const std::lock_guard<std::recursive_mutex> lock (singletonLock);

    if (auto* existing = singletonSlot.load (std::memory_order_acquire))
        return existing;

    // A call made on this thread during construction re-enters the recursive lock and gets null.
    if (creating)
        return nullptr;

    creating = true;
    auto* holder = new Holder();
    holder->manager = new Drak_HidManager();
    creating = false;

    // Published only after the manager exists, so readers never see a holder whose manager is
    // still unset.
    singletonSlot.store (holder, std::memory_order_release);
    return holder;
}

bool Drak_HidManager::hasInstance() noexcept
{
    return singletonSlot.load (std::memory_order_acquire) != nullptr;
}

void Drak_HidManager::releaseReference (Holder& holder)
{
    jassert (holder.referenceCount > 0);

    // A count already 0 is not wrapped; e.g. a count of 2 only drops to 1 and returns.
    if (holder.referenceCount == 0 || --holder.referenceCount > 0)
        return;

    const std::lock_guard<std::recursive_mutex> lock (singletonLock);

    auto* slotHolder = singletonSlot.exchange (nullptr, std::memory_order_acq_rel);
    jassert (slotHolder == &holder);
    delete slotHolder->manager;
    delete slotHolder;
}

Drak_HidManager::Drak_HidManager() : juce::Thread ("QVTL Hid Thread") { startThread(); }

Drak_HidManager::~Drak_HidManager() { stopThread (stopTimeoutMs); }

void Drak_HidManager::run()
{
    while (! threadShouldExit())
        wait (loopStepMs);
}
