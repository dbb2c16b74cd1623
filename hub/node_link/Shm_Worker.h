#pragma once

#include "Shm_Pipeline.h"

#include "dsp_meter/MClock.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <vector>

/** "Qv Meter Mother Thread": every 10 ms it serves each node pipeline in its list (keeps the
    hub's request entry alive, reads the node's result, hands it to the updater), then ticks every
    listed updater with the time that really passed.

    Threads: the list is changed on the message thread under the list lock held exclusively; a
    pass copies it under the shared hold and works on the copy, never waiting for any lock.
    setEnabled (false) returns only once a running pass has finished, so whoever prepares the hub
    may then reconfigure the updaters. Pipelines belong to the registry and outlive the thread.
*/
class Shm_Worker : public juce::Thread
{
public:
    explicit Shm_Worker (const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system());
    ~Shm_Worker() override;

    /** Appends a bound pipeline once, and wakes the thread when enabled. */
    void addPipeline (Shm_Pipeline* pipeline);
    void removePipeline (Shm_Pipeline* pipeline);
    void clearPipelines();
    int getNumPipelines() const;

    /** A copy of the list, in order. */
    std::vector<Shm_Pipeline*> getPipelines() const;

    /** The list lock, for callers that change the list together with other state. */
    std::shared_mutex& getListLock() noexcept { return listLock; }

    /** Enabling wakes the thread (starting it the first time). Disabling waits for a pass that
        is running to end; never call it from the thread itself. */
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept { return enabled.load(); }

    /** Completed passes, for tests and measurements. */
    uint64_t getPassCount() const noexcept { return passCount.load(); }

    /** True while the thread sleeps until it is woken (empty list or disabled). */
    bool isIdle() const noexcept { return idle.load(); }

    void run() override;

private:
    void wake();
    void runPass (const std::vector<Shm_Pipeline*>& pipelines, double& last);

    const juce::qv::dsp_meter::MClock& clock;
    mutable std::shared_mutex listLock;
    std::vector<Shm_Pipeline*> pipelines;
    std::atomic<bool> enabled { false };
    std::mutex passLock;
    std::atomic<uint64_t> passCount { 0 };
    std::atomic<bool> idle { false };

    JUCE_DECLARE_NON_COPYABLE (Shm_Worker)
};
