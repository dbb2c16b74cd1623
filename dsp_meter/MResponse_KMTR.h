#pragma once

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
            if (block.peak[c] > held.peakHold[c])
            {
                held.peakHold[c] = block.peak[c];
                holdTimer[c] = holdTime;
            }
            if (block.rms[c] > held.rms[c])
                held.rms[c] = std::min (block.rms[c], offset + 0.1f);
            if (block.rms[c] > held.rmsHold[c])
            {
                held.rmsHold[c] = block.rms[c];
                holdTimer[NumChannels + c] = holdTime;
            }
            held.overCount[c] = block.overCount[c];
        }
    }

    void decay (Record& held, double elapsedSeconds) override
    {
        const float dt = (float) elapsedSeconds;
        for (int c = 0; c < NumChannels; ++c)
        {
            for (float* v : { &held.peak[c], &held.rms[c] })
                if (*v > Record::floorLevel)
                    *v -= fallDbPerSecond * dt;

            float* holds[] = { &held.peakHold[c], &held.rmsHold[c] };
            for (int k = 0; k < 2; ++k)
            {
                float& timer = holdTimer[k * NumChannels + c];
                if (timer > 0.0f)
                    timer -= dt;
                else if (*holds[k] > Record::floorLevel)
                    *holds[k] -= holdFallDbPerSecond * dt;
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
        for (int c = 0; c < NumChannels; ++c)
        {
            out.peak[c] = blendValue (previous.peak[c], current.peak[c], f);
            out.peakHold[c] = blendValue (previous.peakHold[c], current.peakHold[c], f);
            out.rms[c] = blendValue (previous.rms[c], current.rms[c], f);
            out.rmsHold[c] = blendValue (previous.rmsHold[c], current.rmsHold[c], f);
            out.overCount[c] = current.overCount[c];
        }
        previousTime = currentTime;
        previous = out;
    }
};
} // namespace juce::qv::dsp_meter
