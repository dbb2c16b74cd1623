#pragma once

#include "MData_Correl_WMB.h"
#include "MResponse.h"

#include <algorithm>
#include <cmath>

namespace juce::qv::dsp_meter
{
/** Correlation ballistics: a rise in magnitude or a change of sign is taken at once, a fall
    in magnitude is smoothed; without new frames the values fade to 0 within 1000 publishes.
    Owned by the thread that owns the held record. */
template <int NumChannels>
class MResponse_Correl_WMB : public MResponse<NumChannels, MData_Correl_WMB>
{
public:
    static constexpr float fastCoefficient = 0.9999546f;
    static constexpr float slowCoefficient = 0.15351832f;

    int staleCount = 1;
    int bandCount = 10;

    void update (const MData_Correl_WMB& block, MData_Correl_WMB& held) override
    {
        follow (block.mainPhase, held.mainPhase);
        const std::size_t n =
            std::min ({ (std::size_t) std::max (0, bandCount), block.bands.size(), held.bands.size() });
        for (std::size_t i = 0; i < n; ++i)
            follow (block.bands[i], held.bands[i]);
        staleCount = 1;
    }

    void decay (MData_Correl_WMB& held, double) override
    {
        const float factor = staleCount > 999 ? 0.0f : 1.0f - (float) staleCount / 1000.0f;
        held.mainPhase *= factor;
        for (auto& v : held.bands)
            v *= factor;
        if (staleCount <= 999)
            ++staleCount;
    }

    void interpolate (MData_Correl_WMB& previous,
                      double& previousTime,
                      const MData_Correl_WMB& current,
                      const double& currentTime,
                      MData_Correl_WMB& out,
                      double now) override
    {
        const float f = blendFactor (previousTime,
                                     currentTime,
                                     now,
                                     MResponse<NumChannels, MData_Correl_WMB>::readLatencySeconds);

        // The snapshot belongs to this reader: it follows the band count, new bands starting
        // where the current record is.
        const std::size_t known = previous.bands.size();
        previous.bands.resize (current.bands.size());
        for (std::size_t i = known; i < previous.bands.size(); ++i)
            previous.bands[i] = current.bands[i];

        out.mainPhase = blendValue (previous.mainPhase, current.mainPhase, f);
        const std::size_t n = std::min (out.bands.size(), current.bands.size());
        for (std::size_t i = 0; i < n; ++i)
            out.bands[i] = blendValue (previous.bands[i], current.bands[i], f);
        previousTime = currentTime;
        previous = out;
    }

private:
    static void follow (float block, float& held) noexcept
    {
        const float c =
            (block * held < 0.0f || std::abs (block) > std::abs (held)) ? fastCoefficient : slowCoefficient;
        held += (block - held) * c;
    }
};
} // namespace juce::qv::dsp_meter
