/*
 * Declares the loudness pipeline and ties its engine to the capture's true-peak measurement.
 */
#pragma once

#include "LufsAudioCapture.h"
#include "MEngine_LUFS.h"
#include "MPipeline.h"

namespace juce::qv::dsp_meter
{
/** Loudness pipeline: a K-weighting, true-peak measuring capture, 400 ms frames renewed every
    100 ms, and the loudness engine. */
template <int NumChannels>
class MPipeline_LUFS final : public MPipeline<NumChannels, MData_LUFS>
{
public:
    // Each 400 ms frame overlaps the previous one by 300 ms, since a new frame starts every 100
    // ms.
    static constexpr double frameMs = 400.0;
    static constexpr double hopMs = 100.0;

    explicit MPipeline_LUFS (const MClock& clockToUse = MClock::system()) : engine (clockToUse)
    {
        // This runs in the body, after every member is built; the pointer stays valid while the
        // pipeline lives, since both are members.
        engine.setTruePeakSource (&capture.getTruePeakSource());
    }

    LufsAudioCapture& getCapture() override { return capture; }
    OverlapFrameProvider& getFrameProvider() override { return frameProvider; }
    MEngine_LUFS<NumChannels>& getEngine() override { return engine; }

private:
    LufsAudioCapture capture;
    OverlapFrameProvider frameProvider { frameMs, hopMs };
    MEngine_LUFS<NumChannels> engine;
};

extern template class MPipeline<2, MData_LUFS>;
extern template class MPipeline_LUFS<2>;
} // namespace juce::qv::dsp_meter
