#pragma once

#include "MBallistics.h"
#include "MData_KMTR.h"
#include "MResponse.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace juce::qv::dsp_meter
{
/** K-meter ballistics: levels rise at once (the peak never more than 0.1 dB above full scale
    on the K scale) and fall at 20 dB/s; held maxima stay for holdTime seconds, then fall at
    10 dB/s. Owned by the thread that owns the held record (the worker, or the hub's node
    reader); offset and holdTime are set by the engine on that same thread. */
template <int NumChannels, int NumLevels = NumChannels>
class MResponse_KMTR : public MResponse<NumChannels, MData_KMTR<NumChannels>>
{
public:
    using Record = MData_KMTR<NumChannels>;
    static constexpr float fallDbPerSecond = 20.0f;
    static constexpr float holdFallDbPerSecond = 10.0f;

    float holdTimer[(size_t) (2 * NumChannels)] {}; // peakHold[0..], then rmsHold[0..]
    float offset = 12.0f;
    float holdTime = 2.0f;

    void update (const Record& block, Record& held) override
    {
        for (int c = 0; c < NumChannels; ++c)
        {
            if (block.peak[c] > held.peak[c])
                held.peak[c] = std::min (block.peak[c], offset + 0.1f);
            if (riseTo (held.peakHold[c], block.peak[c]))
                holdTimer[c] = holdTime;
            if (block.rms[c] > held.rms[c])
                held.rms[c] = std::min (block.rms[c], offset + 0.1f);
            if (riseTo (held.rmsHold[c], block.rms[c]))
                holdTimer[NumChannels + c] = holdTime;
            held.overCount[c] = block.overCount[c];
        }
    }

    void decay (Record& held, double elapsedSeconds) override
    {
        const float dt = (float) elapsedSeconds;
        for (int c = 0; c < NumChannels; ++c)
        {
            for (float* v : { &held.peak[c], &held.rms[c] })
                fallWhileAboveFloor (*v, fallDbPerSecond * dt, Record::floorLevel);

            float* holds[] = { &held.peakHold[c], &held.rmsHold[c] };
            for (int k = 0; k < 2; ++k)
            {
                float& timer = holdTimer[k * NumChannels + c];
                if (timer > 0.0f)
                    timer -= dt;
                else
                    fallWhileAboveFloor (*holds[k], holdFallDbPerSecond * dt, Record::floorLevel);
            }
        }
    }

    void interpolate (Record& previous,
                      double& previousTime,
                      const Record& current,
                      const double& currentTime,
                      Record& out,
                      double now) override
    {
        const float f =
            blendFactor (previousTime, currentTime, now, MResponse<NumChannels, Record>::readLatencySeconds);
        blendChannels (previous,
                       current,
                       out,
                       f,
                       NumChannels,
                       &Record::peak,
                       &Record::peakHold,
                       &Record::rms,
                       &Record::rmsHold);
        for (int c = 0; c < NumChannels; ++c)
            out.overCount[c] = current.overCount[c];
        previousTime = currentTime;
        previous = out;
    }
};
} // namespace juce::qv::dsp_meter
