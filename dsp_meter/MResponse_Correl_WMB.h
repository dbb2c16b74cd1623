#pragma once

#include "MData_Correl_WMB.h"
#include "MResponse.h"

namespace juce::qv::dsp_meter
{
/** Correlation ballistics: a rise in magnitude or a change of sign is taken at once, a fall
    in magnitude is smoothed; without new frames the values fade to 0 within 1000 publishes.

    Each update moves a held value the fraction c of the way to the block value. With a frame
    every 1/60 s, following with a time constant tau gives c = 1 - exp (-(1/60 s) / tau):
    a fall follows with tau = 100 ms (c = 1 - exp (-1/6), 0.15351832); a rise or a sign
    change with tau = 1/600 s (c = 1 - exp (-10), 0.9999546), at once for the eye.

    Owned by the thread that owns the held record. */
template <int NumChannels>
class MResponse_Correl_WMB : public MResponse<NumChannels, MData_Correl_WMB>
{
public:
    static constexpr double frameSeconds = 1.0 / 60.0;
    static constexpr double fallTimeConstantSeconds = 0.1;
    static constexpr double riseTimeConstantSeconds = frameSeconds / 10.0;
    static constexpr float slowCoefficient = 0.15351832f; // 1 - exp (-frameSeconds / fallTimeConstantSeconds)
    static constexpr float fastCoefficient = 0.9999546f; // 1 - exp (-frameSeconds / riseTimeConstantSeconds)
    /** Publishes without a new frame after which the values are 0; the n-th such publish
        scales them by 1 - n / 1000. */
    static constexpr int fadePublishes = 1000;

    int staleCount = 1;
    int bandCount = 10;

    void update (const MData_Correl_WMB& block, MData_Correl_WMB& held) override;
    void decay (MData_Correl_WMB& held, double elapsedSeconds) override;

protected:
    void blend (MData_Correl_WMB& previous,
                const MData_Correl_WMB& current,
                MData_Correl_WMB& out,
                float factor) override;
};

extern template class MResponse<2, MData_Correl_WMB>;
extern template class MResponse_Correl_WMB<2>;
} // namespace juce::qv::dsp_meter
