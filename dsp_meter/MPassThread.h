#pragma once

#include "MClock.h"
#include "MWakeEvent.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace juce::qv::dsp_meter
{
/** The loop shared by the threads that serve a list of items in passes (the meter worker,
    the hub's node reader thread).

    One pass: copy the list (under the list lock, held shared only for the copy); then, under
    the pass lock and only while enabled, runPass over the copy; then wait as long as the pass
    asks, a wake() ending the wait early; repeat. With an empty list or disabled the thread
    sleeps until woken, and the pass after that counts its elapsed time from 10 ms before it
    woke. The wait is an auto-resetting event: a wake sent while the thread is busy ends its
    next wait at once.

    Threads: setEnabled and the list changes on a control thread (message thread, or whoever
    prepares the processor); wake() from any thread, the audio thread included (lock-free).
    setEnabled (false) returns only once a pass in progress has ended, so the caller may then
    reconfigure what the passes use. Derived classes call stopPasses() first thing in their
    destructor: the loop calls their virtual functions.
*/
class MPassThreadBase : public juce::Thread
{
public:
    /** What a pass reports: the time it took its elapsed time at (the next pass counts from
        there), how long to wait now, and whether that wait is an idle one (nothing expected
        soon, so any new data should end it). */
    struct Pass
    {
        double time = 0.0;
        int waitMs = 0;
        bool idleWait = false;
    };

    /** Enabling starts the thread the first time and wakes it after that. Disabling waits for
        a running pass to end (unless called from the thread itself). */
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept { return enabled.load(); }

    /** Ends the thread's current (or next) wait. Lock-free; any thread. */
    void wake() noexcept { wakeEvent.signal(); }

    /** True while the thread sleeps until woken (empty list or disabled). */
    bool isIdle() const noexcept { return idle.load(); }

    /** True while the thread sleeps until woken or waits an idle wait. */
    bool isWaitingIdle() const noexcept { return waitingIdle.load (std::memory_order_relaxed); }

    /** Passes completed since construction, and the wait chosen after the latest one. */
    std::uint64_t getPassCount() const noexcept { return passCount.load(); }
    int getLastWaitMs() const noexcept { return lastWaitMs.load(); }

    /** Set before the thread starts. */
    void setClock (const MClock& newClock) noexcept { clock = &newClock; }
    const MClock& getClock() const noexcept { return *clock; }

protected:
    MPassThreadBase (const juce::String& name, const MClock& clockToUse);
    ~MPassThreadBase() override;

    /** Asks the loop to end, wakes it and waits up to timeoutMs for it. */
    void stopPasses (int timeoutMs);

    /** Wakes the thread, or starts it when it is not running. */
    void startOrWake();

    /** Copies the list for the coming pass; false when it is empty. Thread only. */
    virtual bool takeWork() = 0;

    /** One pass over the copy; lastPassTime is the previous pass's time (or 10 ms before the
        thread last woke from its sleep). Thread only, under the pass lock. */
    virtual Pass runPass (double lastPassTime) = 0;

    /** After a sleep until woken; restartTime is what the next pass counts from. */
    virtual void wokeFromSleep (double restartTime) { (void) restartTime; }

    /** Just before the thread is started. */
    virtual void aboutToStart() {}

private:
    void run() override;

    static constexpr double restartSeconds = 0.01;

    const MClock* clock;
    MWakeEvent wakeEvent;
    std::mutex passLock;
    std::atomic<bool> enabled { false };
    std::atomic<bool> idle { false };
    std::atomic<bool> waitingIdle { false };
    std::atomic<std::uint64_t> passCount { 0 };
    std::atomic<int> lastWaitMs { 0 };
};

/** MPassThreadBase with its list of items (not owned). add, remove and clear take the list
    lock exclusively; a pass works on its own copy, so an item taken out of the list may be
    served once more by a pass already running: owners keep items alive while the thread
    runs. The copy is reserved once for 32 items, so passes do not allocate in steady state.
*/
template <typename Item>
class MPassThread : public MPassThreadBase
{
public:
    /** Appends an item once; false (and nothing changes) for null, for an item accepts()
        refuses or one already listed. Wakes the thread when enabled. */
    bool addItem (Item* item)
    {
        if (item == nullptr || ! accepts (*item))
            return false;
        {
            std::unique_lock<std::shared_mutex> lock (listLock);
            if (std::find (items.begin(), items.end(), item) != items.end())
                return false;
            onAdded (*item);
            items.push_back (item);
        }
        if (isEnabled())
            startOrWake();
        return true;
    }

    /** Takes every entry of the item out (nothing happens when it is not listed). */
    void removeItem (Item* item)
    {
        std::unique_lock<std::shared_mutex> lock (listLock);
        for (auto* entry : items)
            if (entry == item)
                onRemoved (*entry);
        items.erase (std::remove (items.begin(), items.end(), item), items.end());
    }

    void clearItems()
    {
        std::unique_lock<std::shared_mutex> lock (listLock);
        for (auto* entry : items)
            onRemoved (*entry);
        items.clear();
    }

    int getNumItems() const
    {
        std::shared_lock<std::shared_mutex> lock (listLock);
        return (int) items.size();
    }

    /** The list lock, for callers that change the list together with other state. */
    std::shared_mutex& getListLock() noexcept { return listLock; }

    /** A copy of the list, in order. */
    std::vector<Item*> getItems() const
    {
        std::shared_lock<std::shared_mutex> lock (listLock);
        return items;
    }

protected:
    MPassThread (const juce::String& name, const MClock& clockToUse) : MPassThreadBase (name, clockToUse)
    {
        items.reserve (reservedItems);
        work.reserve (reservedItems);
    }

    virtual bool accepts (Item& item) const
    {
        (void) item;
        return true;
    }

    /** Called under the exclusive list lock as an item enters or leaves the list. */
    virtual void onAdded (Item& item) { (void) item; }
    virtual void onRemoved (Item& item) { (void) item; }

    /** One pass over the items copied for it, in list order. */
    virtual Pass serve (const std::vector<Item*>& itemsToServe, double lastPassTime) = 0;

private:
    static constexpr std::size_t reservedItems = 32;

    bool takeWork() final
    {
        std::shared_lock<std::shared_mutex> lock (listLock);
        work.assign (items.begin(), items.end());
        return ! work.empty();
    }

    Pass runPass (double lastPassTime) final { return serve (work, lastPassTime); }

    mutable std::shared_mutex listLock;
    std::vector<Item*> items;
    std::vector<Item*> work; // the pass's copy (thread only)
};
} // namespace juce::qv::dsp_meter
