#pragma once

#include "MEngine_LEVEL.h"
#include "MPipeline.h"

namespace juce::qv::dsp_meter
{
/** Level-bar pipeline: 300 ms frames renewed every sixtieth of a second; the engine measures
    the newest hop. */
template <int NumChannels>
class MPipeline_LEVEL final : public MPipeline<NumChannels, MData_LEVEL>
{
public:
    static constexpr double frameMs = 300.0;
    static constexpr double hopMs = 1000.0 / 60.0;

    explicit MPipeline_LEVEL (const MClock& clockToUse = MClock::system()) : engine (clockToUse) {}

    AudioCapture& getCapture() override { return capture; }
    OverlapFrameProvider& getFrameProvider() override { return frameProvider; }
    MEngine_LEVEL<NumChannels>& getEngine() override { return engine; }

private:
    AudioCapture capture;
    OverlapFrameProvider frameProvider { frameMs, hopMs };
    MEngine_LEVEL<NumChannels> engine;
};

extern template class MPipeline<2, MData_LEVEL>;
extern template class MPipeline_LEVEL<2>;
} // namespace juce::qv::dsp_meter
