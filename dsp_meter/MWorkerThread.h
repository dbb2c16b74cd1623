#pragma once

#include "AudioCapture.h"
#include "MClock.h"
#include "MWakeEvent.h"
#include "MWorkerPipeline.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace juce::qv::dsp_meter
{
/** The one background thread of a plug-in instance that does all metering work: it drains
    the captures hop by hop, runs the engines and publishes their results.

    Cadence: while enabled and with pipelines, a pass every 20 ms while audio arrived within
    the last 4 s, else every 100 ms; audio arriving ends the wait at once. Disabled or empty,
    it sleeps until woken. Each pass processes every whole hop waiting in a capture (at most
    what a full capture holds), so large host blocks lose nothing.

    Threads: addPipeline, removePipeline, clearPipelines, enableProcessing and
    disableProcessing on the message thread; the wake-up (data arrived) on the audio thread,
    lock-free. disableProcessing returns only after a pass in progress has ended, so the
    caller may then prepare the pipelines. The worker does not own its pipelines: owners
    destroy the worker before the pipelines still attached to it (declare it after them); the
    destructor stops the thread (2000 ms time-out) and detaches every pipeline in the list, so
    their captures call nothing afterwards.
*/
template <int NumChannels>
class MWorkerThread
    : public juce::Thread
    , private AudioCapture::DataArrivedListener
{
public:
    using Pipeline = MWorkerPipeline<NumChannels>;

    static constexpr int activeWaitMs = 20;
    static constexpr int idleWaitMs = 100;
    static constexpr double idleAfterSeconds = 4.0;
    static constexpr int stopTimeoutMs = 2000;

    explicit MWorkerThread (const MClock& clockToUse = MClock::system())
        : juce::Thread ("Qv Meter Worker"), clock (&clockToUse)
    {
        lastActivity.store (clock->now());
        pipelines.reserve (reservedPipelines);
    }

    ~MWorkerThread() override
    {
        if (isThreadRunning())
        {
            signalThreadShouldExit();
            wakeEvent.signal();
            stopThread (stopTimeoutMs);
        }
        clearPipelines();
    }

    void addPipeline (Pipeline* p)
    {
        if (p == nullptr)
            return;

        std::unique_lock<std::shared_mutex> lock (pipelineLock);
        if (std::find (pipelines.begin(), pipelines.end(), p) != pipelines.end())
            return;

        p->getDataArrivedCallback().set (this);
        p->attached.store (1);
        pipelines.push_back (p);

        if (enabled.load())
            wakeOrStart();
    }

    void removePipeline (Pipeline* p)
    {
        std::unique_lock<std::shared_mutex> lock (pipelineLock);
        for (auto* entry : pipelines)
        {
            if (entry == p)
            {
                entry->getDataArrivedCallback().clear();
                entry->attached.store (0);
            }
        }
        pipelines.erase (std::remove (pipelines.begin(), pipelines.end(), p), pipelines.end());
    }

    void clearPipelines()
    {
        std::unique_lock<std::shared_mutex> lock (pipelineLock);
        for (auto* entry : pipelines)
        {
            entry->getDataArrivedCallback().clear();
            entry->attached.store (0);
        }
        pipelines.clear();
    }

    int getNumPipelines() const
    {
        std::shared_lock<std::shared_mutex> lock (pipelineLock);
        return (int) pipelines.size();
    }

    void enableProcessing()
    {
        enabled.store (true);
        std::shared_lock<std::shared_mutex> lock (pipelineLock);
        wakeOrStart();
    }

    /** The worker goes idle; a pass in progress is finished before this returns. */
    void disableProcessing()
    {
        enabled.store (false);
        if (juce::Thread::getCurrentThreadId() != getThreadId())
            std::lock_guard<std::mutex> waitForPass (passLock);
    }

    bool isProcessingEnabled() const noexcept { return enabled.load(); }

    /** The wake-up function: stamps the activity time and ends the worker's wait. Lock-free,
        safe on the audio thread. */
    void wakeUp() noexcept
    {
        lastActivity.store (clock->now());
        wakeEvent.signal();
    }

    double getLastActivity() const noexcept { return lastActivity.load(); }

    /** Set before the thread starts. */
    void setClock (const MClock& newClock) noexcept { clock = &newClock; }

    /** Passes completed since construction, and the wait chosen after the latest one. */
    std::uint64_t getPassCount() const noexcept { return passCount.load(); }
    int getLastWaitMs() const noexcept { return lastWaitMs.load(); }

private:
    static constexpr size_t reservedPipelines = 32;

    void dataArrived() noexcept override { wakeUp(); }

    // Caller holds pipelineLock (either mode), so the thread is not started twice.
    void wakeOrStart()
    {
        if (isThreadRunning())
        {
            wakeEvent.signal();
        }
        else
        {
            lastActivity.store (clock->now());
            startThread (juce::Thread::Priority::normal);
        }
    }

    void run() override
    {
        std::vector<Pipeline*> work;
        work.reserve (reservedPipelines);
        double last = clock->now() - 0.01;

        while (! threadShouldExit())
        {
            {
                std::shared_lock<std::shared_mutex> lock (pipelineLock);
                work.assign (pipelines.begin(), pipelines.end());
            }

            if (! work.empty() && enabled.load())
            {
                double t = last;
                bool ran = false;
                {
                    std::lock_guard<std::mutex> pass (passLock);
                    if (enabled.load())
                    {
                        for (auto* p : work)
                            p->beginPass();

                        for (auto* p : work)
                        {
                            const int maxHops = p->getMaxHopsPerPass();
                            for (int hops = 0; hops < maxHops && p->pullFrame(); ++hops)
                                p->process();
                        }

                        t = clock->now();
                        for (auto* p : work)
                            p->publish (t - last);
                        ran = true;
                        passCount.fetch_add (1);
                    }
                }

                if (ran)
                {
                    const int waitMs = t - lastActivity.load() < idleAfterSeconds ? activeWaitMs : idleWaitMs;
                    lastWaitMs.store (waitMs);
                    wakeEvent.wait (waitMs);
                    last = t;
                }
            }
            else
            {
                wakeEvent.wait (-1);
                last = clock->now() - 0.01;
                lastActivity.store (last);
            }
        }
    }

    mutable std::shared_mutex pipelineLock;
    std::vector<Pipeline*> pipelines;
    std::atomic<double> lastActivity { 0.0 };
    std::atomic<bool> enabled { false };

    const MClock* clock;
    MWakeEvent wakeEvent;
    std::mutex passLock;
    std::atomic<std::uint64_t> passCount { 0 };
    std::atomic<int> lastWaitMs { 0 };
};
} // namespace juce::qv::dsp_meter
