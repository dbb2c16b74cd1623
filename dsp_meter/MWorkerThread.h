#pragma once

#include "AudioCapture.h"
#include "MClock.h"
#include "MPassThread.h"
#include "MWorkerPipeline.h"

#include <atomic>

namespace juce::qv::dsp_meter
{
/** The one background thread of a plug-in instance that does all metering work: it drains
    the captures hop by hop, runs the engines and publishes their results, in passes of
    MPassThreadBase.

    Cadence: while enabled and with pipelines, a pass every 20 ms while audio arrived within
    the last 4 s, else every 100 ms. A capture wakes the worker at once when it holds a whole
    hop of the shortest hop among the pipelines, the last pass began at least 15 ms ago and
    no such wake-up is pending; and on any audio while the worker waits idle (after 4 s without
    audio, or asleep). So small host blocks do not each cost a pass and the pipelines share
    wake-ups (on some systems a wake-up costs more than a pass's own work); a hop that does not
    wake the worker is served by the next pass, at most the active wait later. Disabled or
    empty, it sleeps until woken. Each pass processes every whole hop waiting in a capture (at
    most what a full capture holds), so large host blocks lose nothing, and publishes every
    pipeline.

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
    : public MPassThread<MWorkerPipeline<NumChannels>>
    , private AudioCapture::DataArrivedListener
{
public:
    using Pipeline = MWorkerPipeline<NumChannels>;
    using Pass = MPassThreadBase::Pass;

    static constexpr int activeWaitMs = 20;
    static constexpr int idleWaitMs = 100;
    static constexpr double idleAfterSeconds = 4.0;
    static constexpr int stopTimeoutMs = 2000;
    /** A whole hop wakes the worker only this long after a pass began: three quarters of the
        active wait, so hops that fall out of step with the shortest (a pass ran while the
        audio thread was between captures) wait for the next pass instead of adding one. */
    static constexpr double minWakeIntervalSeconds = 0.001 * activeWaitMs * 3 / 4;

    explicit MWorkerThread (const MClock& clockToUse = MClock::system());
    ~MWorkerThread() override;

    /** Attaches a pipeline (once): its capture's data-arrived callback now wakes this worker. */
    void addPipeline (Pipeline* p) { this->addItem (p); }
    /** Detaches a pipeline: its capture wakes nobody any more. */
    void removePipeline (Pipeline* p) { this->removeItem (p); }
    void clearPipelines() { this->clearItems(); }
    int getNumPipelines() const { return this->getNumItems(); }

    void enableProcessing() { this->setEnabled (true); }

    /** The worker goes idle; a pass in progress is finished before this returns. */
    void disableProcessing() { this->setEnabled (false); }
    bool isProcessingEnabled() const noexcept { return this->isEnabled(); }

    /** The wake-up function: stamps the activity time and ends the worker's wait. Lock-free,
        safe on the audio thread. */
    void wakeUp() noexcept;

    double getLastActivity() const noexcept { return lastActivity.load(); }

    /** Whether a capture holding a whole hop of hop samples wakes a worker that is not idle,
        given the shortest hop among its pipelines (0: not known yet) and the time since its
        latest pass began (leaving aside a wake-up already pending). */
    static bool hopWakes (int hop, int shortestHop, double sincePassStartSeconds) noexcept;

private:
    void dataArrived (const AudioCapture& capture) noexcept override;

    void onAdded (Pipeline& p) override;
    void onRemoved (Pipeline& p) override;
    Pass serve (const std::vector<Pipeline*>& pipelines, double lastPassTime) override;
    void wokeFromSleep (double restartTime) override { lastActivity.store (restartTime); }
    void aboutToStart() override { lastActivity.store (this->getClock().now()); }

    std::atomic<double> lastActivity { 0.0 };
    std::atomic<double> lastPassStart { 0.0 };
    std::atomic<bool> wakePending { false }; // a whole hop has woken the worker for its next pass
    std::atomic<int> shortestHop { 0 }; // of the pipelines the latest pass served (0: unknown)
};

extern template class MWorkerThread<2>;
} // namespace juce::qv::dsp_meter
