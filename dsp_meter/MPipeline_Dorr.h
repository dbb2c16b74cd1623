/*
 * Declares the LED-bar meter pipeline, which owns its capture, overlapping frame provider and
 * engine and hands them to the shared MPipeline steps.
 */
#pragma once

#include "MEngine_Dorr.h"
#include "MPipeline.h"

namespace juce::qv::dsp_meter
{
/** LED-bar meter pipeline: 300 ms frames renewed every sixtieth of a second. */
template <int NumChannels, int RecordChannels>
class MPipeline_Dorr final : public MPipeline<NumChannels, MData_Dorr<RecordChannels>>
{
public:
    // A 300 ms frame advanced by a 16.7 ms hop shares about 94 % of its samples with the frame
    // before.
    static constexpr double frameMs = 300.0;
    static constexpr double hopMs = 1000.0 / 60.0;

    // Only the engine takes the clock.
    explicit MPipeline_Dorr (const MClock& clockToUse = MClock::system()) : engine (clockToUse) {}

    AudioCapture& getCapture() override { return capture; }
    OverlapFrameProvider& getFrameProvider() override { return frameProvider; }
    MEngine_Dorr<NumChannels, RecordChannels>& getEngine() override { return engine; }

private:
    AudioCapture capture;
    OverlapFrameProvider frameProvider { frameMs, hopMs };
    MEngine_Dorr<NumChannels, RecordChannels> engine;
};

extern template class MPipeline<2, MData_Dorr<2>>;
extern template class MPipeline_Dorr<2, 2>;
} // namespace juce::qv::dsp_meter
