#pragma once

#include "MEngine_RMS_CF.h"
#include "MPipeline.h"

namespace juce::qv::dsp_meter
{
/** RMS and crest-factor pipeline: 300 ms frames renewed every sixtieth of a second. Its prepare
    sizes only the frame provider and the capture: the publish state and the engine keep what
    they hold (construction values until the first frame), so an owner that only captures with
    it never touches the engine. */
template <int NumChannels>
class MPipeline_RMS_CF final : public MPipeline<NumChannels, MData_RMS_CF>
{
    using Base = MPipeline<NumChannels, MData_RMS_CF>;

public:
    static constexpr double frameMs = 300.0;
    static constexpr double hopMs = 1000.0 / 60.0;

    explicit MPipeline_RMS_CF (const MClock& clockToUse = MClock::system()) : engine (clockToUse) {}

    void prepare (int blockSize, int numChannels, double sampleRate) override
    {
        this->prepareFrameProvider (blockSize, numChannels, sampleRate);
        this->prepareCapture (blockSize, numChannels, sampleRate);
    }

    AudioCapture& getCapture() override { return capture; }
    OverlapFrameProvider& getFrameProvider() override { return frameProvider; }
    MEngine_RMS_CF<NumChannels>& getEngine() override { return engine; }

private:
    AudioCapture capture;
    OverlapFrameProvider frameProvider { frameMs, hopMs };
    MEngine_RMS_CF<NumChannels> engine;
};

extern template class MPipeline<2, MData_RMS_CF>;
extern template class MPipeline_RMS_CF<2>;
} // namespace juce::qv::dsp_meter
