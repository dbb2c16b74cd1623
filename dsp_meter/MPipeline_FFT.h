#pragma once

#include "MEngine_FFT.h"
#include "MPipeline.h"

#include <atomic>

namespace juce::qv::dsp_meter
{
/** Spectrum pipeline: frames of 2^order samples (4096) with two phases, so a frame is
    analysed every half frame whatever the host's block size. A new order takes effect at the
    next prepare. */
template <int NumChannels>
class MPipeline_FFT final : public MPipeline<NumChannels, MData_FFT>
{
    using Base = MPipeline<NumChannels, MData_FFT>;

public:
    explicit MPipeline_FFT (const MClock& clockToUse = MClock::system()) : engine (clockToUse) {}

    void prepare (int blockSize, int numChannels, double sampleRate) override
    {
        lastSampleRate = sampleRate;
        lastBlockSize = blockSize;
        lastNumChannels = numChannels;
        Base::prepare (1 << getOrder(), numChannels, sampleRate);
    }

    /** Transform order (frame of 2^order samples), 12 by default; any thread, used from the
        next prepare on. */
    void setOrder (int newOrder) noexcept { order.store (juce::jlimit (1, 20, newOrder)); }
    int getOrder() const noexcept { return order.load(); }

    AudioCapture& getCapture() override { return capture; }
    OverlapFrameProvider& getFrameProvider() override { return frameProvider; }
    MEngine_FFT<NumChannels>& getEngine() override { return engine; }

    double getLastSampleRate() const noexcept { return lastSampleRate; }

protected:
    int captureCapacityFor (int, int hop) const noexcept override
    {
        return Base::defaultCaptureCapacity (lastBlockSize, hop);
    }

private:
    AudioCapture capture;
    OverlapFrameProvider frameProvider { 1 };
    MEngine_FFT<NumChannels> engine;
    std::atomic<int> order { 12 };
    double lastSampleRate = -1.0;
    int lastBlockSize = -1;
    int lastNumChannels = -1;
};

extern template class MPipeline<2, MData_FFT>;
extern template class MPipeline_FFT<2>;
} // namespace juce::qv::dsp_meter
