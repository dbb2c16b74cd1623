/*
 * Declares the K-meter pipeline, which pairs a K-meter capture with an overlapping frame provider
 * and the K-meter engine.
 */
#pragma once

#include "KmtrAudioCapture.h"
#include "MEngine_KMTR.h"
#include "MPipeline.h"

namespace juce::qv::dsp_meter
{
/** K-meter pipeline: 600 ms frames renewed every sixtieth of a second. */
template <int NumChannels, int NumLevels = NumChannels>
class MPipeline_KMTR final : public MPipeline<NumChannels, MData_KMTR<NumChannels>>
{
public:
    // Twice the 300 ms frame of the LED-bar and level pipelines, so each 16.7 ms hop renews under
    // 3 % of a frame.
    static constexpr double frameMs = 600.0;
    static constexpr double hopMs = 1000.0 / 60.0;

    explicit MPipeline_KMTR (const MClock& clockToUse = MClock::system()) : engine (clockToUse) {}

    // Returns the derived capture type as a covariant override of getCapture.
    KmtrAudioCapture& getCapture() override { return capture; }
    OverlapFrameProvider& getFrameProvider() override { return frameProvider; }
    MEngine_KMTR<NumChannels, NumLevels>& getEngine() override { return engine; }

private:
    KmtrAudioCapture capture;
    OverlapFrameProvider frameProvider { frameMs, hopMs };
    MEngine_KMTR<NumChannels, NumLevels> engine;
};

extern template class MPipeline<2, MData_KMTR<2>>;
extern template class MPipeline_KMTR<2, 2>;
} // namespace juce::qv::dsp_meter
