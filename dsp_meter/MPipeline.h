#pragma once

#include "AudioCapture.h"
#include "MEngine.h"
#include "MWorkerPipeline.h"
#include "OverlapFrameProvider.h"

namespace juce::qv::dsp_meter
{
/** A meter: capture, frame provider and engine, driven by the worker.

    Final pipelines own the three parts as members and return them from the getters.

    Threads: push into getCapture() on the audio thread; pullFrame, process, publish and
    beginPass on the worker; prepare on the message thread while the worker is not processing
    (disableProcessing returns only after a running pass has ended); readResponse on any thread.
    prepare allocates; nothing else does.
*/
template <int NumChannels, typename Record>
class MPipeline : public MWorkerPipeline<NumChannels>
{
public:
    using EngineType = MEngine<NumChannels, Record>;

    AudioCapture::DataArrivedCallback& getDataArrivedCallback() override
    {
        return getCapture().onNewDataArrived;
    }

    bool pullFrame() override;
    void process() override;
    void publish (double elapsedSeconds) override { getEngine().publish (elapsedSeconds); }
    void beginPass() override { getEngine().applyPendingChanges(); }
    int getMaxHopsPerPass() const noexcept override
    {
        return maxHopsPerPass.load (std::memory_order_relaxed);
    }
    int getHop() const noexcept override { return hopSamples.load (std::memory_order_relaxed); }

    /** Prepares provider, publish state, engine and capture, in this order. The capture holds
        at least twice the larger of the host block and four hops, so host blocks of any size
        are kept whole while the worker keeps up; it wakes the worker once a hop is waiting.
        Registered readers stay registered. */
    virtual void prepare (int blockSize, int numChannels, double sampleRate);

    virtual AudioCapture& getCapture() = 0;
    virtual OverlapFrameProvider& getFrameProvider() = 0;
    virtual EngineType& getEngine() = 0;

    void readResponse (Record& out) noexcept { getEngine().readResponse (out); }

    /** Ring size in samples (one more than it stores) for a host block and hop. */
    static int defaultCaptureCapacity (int blockSize, int hop) noexcept
    {
        return 2 * juce::jmax (juce::jmax (0, blockSize), 4 * juce::jmax (0, hop)) + 1;
    }

protected:
    virtual int captureCapacityFor (int blockSize, int hop) const noexcept
    {
        return defaultCaptureCapacity (blockSize, hop);
    }

    /** The two halves of prepare that surround the engine's: the frame provider, then the
        capture (sized for the provider's hop) and the worker's figures. A pipeline whose engine
        is prepared elsewhere, or not at all, calls only these. */
    void prepareFrameProvider (int blockSize, int numChannels, double sampleRate);
    void prepareCapture (int blockSize, int numChannels, double sampleRate);

private:
    std::atomic<int> maxHopsPerPass { 1 };
    std::atomic<int> hopSamples { 0 };
};
} // namespace juce::qv::dsp_meter
