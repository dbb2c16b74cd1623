#pragma once

#include "Shm_Pipeline.h"

#include "dsp_meter/MClock.h"
#include "dsp_meter/MPassThread.h"

#include <vector>

/** "Qv Meter Mother Thread": every 10 ms it serves each node pipeline in its list (keeps the
    hub's request entry alive, reads the node's result, hands it to the updater), then ticks every
    listed updater with the time that really passed. The loop is the engine's pass thread
    (MPassThread): a copy of the list per pass, the pass lock, and a disable that waits.

    Threads: the list is changed on the message thread under the list lock held exclusively; a
    pass copies it under the shared hold and works on the copy, never waiting for any lock.
    setEnabled (false) returns only once a running pass has finished, so whoever prepares the hub
    may then reconfigure the updaters. Pipelines belong to the registry and outlive the thread.
*/
class Shm_Worker : public juce::qv::dsp_meter::MPassThread<Shm_Pipeline>
{
public:
    static constexpr int passIntervalMs = 10;
    static constexpr int stopTimeoutMs = 2000;

    explicit Shm_Worker (const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system());
    ~Shm_Worker() override;

    /** Appends a bound pipeline once, and wakes the thread when enabled. */
    void addPipeline (Shm_Pipeline* pipeline) { addItem (pipeline); }
    void removePipeline (Shm_Pipeline* pipeline) { removeItem (pipeline); }
    void clearPipelines() { clearItems(); }
    int getNumPipelines() const { return getNumItems(); }

    /** A copy of the list, in order. */
    std::vector<Shm_Pipeline*> getPipelines() const { return getItems(); }

private:
    bool accepts (Shm_Pipeline& pipeline) const override { return pipeline.getBoundSlot() != -1; }
    Pass serve (const std::vector<Shm_Pipeline*>& pipelines, double lastPassTime) override;

    JUCE_DECLARE_NON_COPYABLE (Shm_Worker)
};
