#pragma once

#include "MEngine_RTA.h"
#include "MPipeline.h"

namespace juce::qv::dsp_meter
{
/** Filter-bank analyser pipeline: 300 ms frames renewed every sixtieth of a second, always with
    at least two channels (a mono input gives a silent second channel, which the engine's
    louder-channel rule ignores). */
template <int NumChannels>
class MPipeline_RTA final : public MPipeline<NumChannels, MData_RTA>
{
    using Base = MPipeline<NumChannels, MData_RTA>;

public:
    static constexpr double frameMs = 300.0;
    static constexpr double hopMs = 1000.0 / 60.0;

    explicit MPipeline_RTA (const MClock& clockToUse = MClock::system()) : engine (clockToUse) {}

    void prepare (int blockSize, int numChannels, double sampleRate) override
    {
        Base::prepare (blockSize, juce::jmax (2, numChannels), sampleRate);
    }

    AudioCapture& getCapture() override { return capture; }
    OverlapFrameProvider& getFrameProvider() override { return frameProvider; }
    MEngine_RTA<NumChannels>& getEngine() override { return engine; }

private:
    AudioCapture capture;
    OverlapFrameProvider frameProvider { frameMs, hopMs };
    MEngine_RTA<NumChannels> engine;
};

extern template class MPipeline<2, MData_RTA>;
extern template class MPipeline_RTA<2>;
} // namespace juce::qv::dsp_meter
