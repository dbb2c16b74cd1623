#pragma once

#include "MEngine_Correl_WMB.h"
#include "MPipeline.h"

namespace juce::qv::dsp_meter
{
/** Multiband correlation pipeline: 300 ms frames renewed every sixtieth of a second, always
    with two channels (a mono input gives a silent second channel). Band count and smoothing
    time are requests that the worker applies; they never re-prepare the pipeline. */
template <int NumChannels>
class MPipeline_Correl_WMB final : public MPipeline<NumChannels, MData_Correl_WMB>
{
    using Base = MPipeline<NumChannels, MData_Correl_WMB>;

public:
    static constexpr double frameMs = 300.0;
    static constexpr double hopMs = 1000.0 / 60.0;

    explicit MPipeline_Correl_WMB (const MClock& clockToUse = MClock::system()) : engine (clockToUse) {}

    void prepare (int blockSize, int numChannels, double sampleRate) override
    {
        lastSampleRate = sampleRate;
        lastBlockSize = blockSize;
        lastNumChannels = numChannels;
        Base::prepare (blockSize, juce::jmax (2, numChannels), sampleRate);
    }

    /** Any thread; see MEngine_Correl_WMB. */
    void setBandCount (int count) noexcept { engine.setBandCount (count); }
    void setIntegrationTime (float ms) noexcept { engine.setIntegrationTime (ms); }

    AudioCapture& getCapture() override { return capture; }
    OverlapFrameProvider& getFrameProvider() override { return frameProvider; }
    MEngine_Correl_WMB<NumChannels>& getEngine() override { return engine; }

private:
    AudioCapture capture;
    OverlapFrameProvider frameProvider { frameMs, hopMs };
    MEngine_Correl_WMB<NumChannels> engine;
    double lastSampleRate = -1.0;
    int lastBlockSize = -1;
    int lastNumChannels = -1;
};

extern template class MPipeline<2, MData_Correl_WMB>;
extern template class MPipeline_Correl_WMB<2>;
} // namespace juce::qv::dsp_meter
