#pragma once

#include "MBallistics.h"
#include "MData_LUFS.h"
#include "MResponse.h"

#include <algorithm>

namespace juce::qv::dsp_meter
{
/** Loudness ballistics: true peak and momentary loudness rise at once and fall at 12 dB/s in
    the held record; every other value is taken as measured. No state of its own, so the
    worker and the node readers may share one instance. */
template <int NumChannels>
class MResponse_LUFS : public MResponse<NumChannels, MData_LUFS>
{
public:
    static constexpr double fallDbPerSecond = 12.0;

    void update (const MData_LUFS& block, MData_LUFS& held) override
    {
        const double truePeak = std::max (held.truePeak, block.truePeak);
        const float momentary = std::max (held.momentary, block.momentary);
        held = block;
        held.truePeak = truePeak;
        held.momentary = momentary;
    }

    void decay (MData_LUFS& held, double elapsedSeconds) override
    {
        const double step = fallDbPerSecond * elapsedSeconds;
        fallToFloor (held.truePeak, step, MData_LUFS::floorLevel);
        fallToFloor (held.momentary, step, MData_LUFS::floorLevel);
    }

    void interpolate (MData_LUFS& previous,
                      double& previousTime,
                      const MData_LUFS& current,
                      const double& currentTime,
                      MData_LUFS& out,
                      double now) override
    {
        const float f = blendFactor (previousTime,
                                     currentTime,
                                     now,
                                     MResponse<NumChannels, MData_LUFS>::readLatencySeconds);
        out = current;
        out.truePeak = previous.truePeak + (current.truePeak - previous.truePeak) * (double) f;
        out.momentary = blendValue (previous.momentary, current.momentary, f);
        out.shortTerm = blendValue (previous.shortTerm, current.shortTerm, f);
        out.integrated = blendValue (previous.integrated, current.integrated, f);
        out.loudnessRange = blendValue (previous.loudnessRange, current.loudnessRange, f);
        previousTime = currentTime;
        previous = out;
    }
};
} // namespace juce::qv::dsp_meter
