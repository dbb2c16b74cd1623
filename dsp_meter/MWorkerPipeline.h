#pragma once

#include "AudioCapture.h"

#include <atomic>
#include <cstdint>

namespace juce::qv::dsp_meter
{
/** What the worker thread sees of a pipeline. All calls except getDataArrivedCallback come
    from the worker of the pipeline's list. */
template <int NumChannels>
class MWorkerPipeline
{
public:
    virtual ~MWorkerPipeline() = default;

    /** The capture's data-arrived callback, which the worker points at itself. */
    virtual AudioCapture::DataArrivedCallback& getDataArrivedCallback() = 0;

    /** Moves one hop of captured audio into the frame provider; true when it did. */
    virtual bool pullFrame() = 0;

    /** Lets the engine compute the current frame and merges it into the held record. */
    virtual void process() = 0;

    /** Publishes the engine's result; elapsed is the time since the previous pass. */
    virtual void publish (double elapsedSeconds) = 0;

    /** Start of a worker pass: applies changes that other threads handed over. */
    virtual void beginPass() {}

    /** Samples of one hop (0 when unknown). */
    virtual int getHop() const noexcept { return 0; }

    /** Upper bound of hops one pass may process: what a full capture can hold. */
    virtual int getMaxHopsPerPass() const noexcept { return 1; }

    /** 1 while the pipeline is in a worker's list. */
    std::atomic<std::uint8_t> attached { 0 };
};
} // namespace juce::qv::dsp_meter
