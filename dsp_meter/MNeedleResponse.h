#pragma once

#include "MBallistics.h"
#include "MResponse.h"

#include <cmath>
#include <cstdint>

namespace juce::qv::dsp_meter
{
/** Needle ballistics shared by the needle meters and the LED-bar meter: instant rise, a
    fall toward the rest level that starts with a 2.5 s time constant and speeds up, a 0.75 s
    peak hold, and text maxima that stay 1.25 s (peak) and 0.75 s (RMS) before they fall
    toward -180 (never, with keepMax).

    Plain state: update and decay run on the one thread that owns the held record;
    interpolate touches only its arguments. The derived family gives the reference table.
*/
template <int NumChannels, typename Record, int RecordChannels>
class MNeedleResponse : public MResponse<NumChannels, Record>
{
public:
    static constexpr float initialRate = 150.0f;
    static constexpr float peakHoldSeconds = 0.75f;
    static constexpr float peakMaxHoldSeconds = 1.25f;
    static constexpr float rmsMaxHoldSeconds = 0.75f;
    static constexpr float maxFloor = -180.0f;
    static constexpr float restMax = -181.0f;

    float peakRate[(size_t) RecordChannels];
    float holdRate[(size_t) RecordChannels];
    float holdTimer[(size_t) RecordChannels];
    float peakMaxRate[(size_t) RecordChannels];
    float peakMaxTimer[(size_t) RecordChannels];
    float rmsRate[(size_t) RecordChannels];
    float rmsMaxRate[(size_t) RecordChannels];
    float rmsMaxTimer[(size_t) RecordChannels];
    float reference;
    float restLevel;
    float shift = 0.0f;
    std::uint8_t keepMax = 0;
    int style = 0;

    explicit MNeedleResponse (float initialReference) noexcept
        : reference (initialReference), restLevel (initialReference)
    {
        for (int c = 0; c < RecordChannels; ++c)
        {
            peakRate[c] = holdRate[c] = peakMaxRate[c] = rmsRate[c] = rmsMaxRate[c] = initialRate;
            holdTimer[c] = peakMaxTimer[c] = rmsMaxTimer[c] = 0.0f;
        }
    }

    /** Reference level in dBFS of a style (or type) of this family. */
    virtual float referenceLevelFor (int styleOrType) const noexcept = 0;

    /** Takes a new style: reference from the table, rest level = reference - shift. */
    void applyStyle (int newStyle) noexcept
    {
        style = newStyle;
        reference = referenceLevelFor (newStyle);
        restLevel = reference - shift;
    }

    void applyShift (float newShift) noexcept
    {
        shift = newShift;
        restLevel = reference - shift;
    }

    /** The level a reset writes: the style's reference less the shift. */
    float resetLevel() const noexcept { return referenceLevelFor (style) - shift; }

    /** After a reset no hold is pending. */
    void clearHolds() noexcept
    {
        for (int c = 0; c < RecordChannels; ++c)
        {
            holdTimer[c] = 3.0f;
            peakMaxTimer[c] = 3.0f;
            rmsMaxTimer[c] = 1.0f;
        }
    }

    void update (const Record& block, Record& held) override
    {
        for (int c = 0; c < RecordChannels; ++c)
        {
            if (riseTo (held.peak[c], block.peak[c]))
                peakRate[c] = initialRate;
            if (riseTo (held.peakHold[c], held.peak[c]))
            {
                held.peakMax[c] = held.peak[c];
                holdRate[c] = peakMaxRate[c] = initialRate;
                holdTimer[c] = peakMaxTimer[c] = 0.0f;
            }
            if (riseTo (held.rms[c], block.rms[c]))
                rmsRate[c] = initialRate;
            if (riseTo (held.rmsMax[c], held.rms[c]))
            {
                rmsMaxRate[c] = initialRate;
                rmsMaxTimer[c] = 0.0f;
            }
        }
    }

    void decay (Record& held, double elapsedSeconds) override
    {
        const float dt = (float) elapsedSeconds;
        const float s = 60.0f * dt;
        const float g = std::pow (0.9090909f, s);

        auto fall = [s, g] (float& v, float target, float& rate)
        {
            if (! (v > target))
                return;
            const float d = (v - target) * s;
            v = d > 0.001f ? v - d / rate : target;
            if (rate >= 11.0f)
                rate *= g;
        };

        for (int c = 0; c < RecordChannels; ++c)
        {
            fall (held.peak[c], restLevel, peakRate[c]);
            holdThenFall (holdTimer[c],
                          peakHoldSeconds,
                          dt,
                          [&] { fall (held.peakHold[c], restLevel, holdRate[c]); });
            fall (held.rms[c], restLevel, rmsRate[c]);

            if (keepMax == 0)
            {
                holdThenFall (peakMaxTimer[c],
                              peakMaxHoldSeconds,
                              dt,
                              [&] { fall (held.peakMax[c], maxFloor, peakMaxRate[c]); });
                holdThenFall (rmsMaxTimer[c],
                              rmsMaxHoldSeconds,
                              dt,
                              [&] { fall (held.rmsMax[c], maxFloor, rmsMaxRate[c]); });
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
                       RecordChannels,
                       &Record::peak,
                       &Record::peakHold,
                       &Record::rms,
                       &Record::peakMax,
                       &Record::rmsMax);
        previousTime = currentTime;
        previous = out;
    }
};
} // namespace juce::qv::dsp_meter
