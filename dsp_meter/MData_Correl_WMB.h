#pragma once

#include "MBandValues.h"

namespace juce::qv::dsp_meter
{
/** Result record of the multiband correlation meter: the correlation of the whole signal and
    one per band (band 0 lowest), each from -1 (opposite phase) to +1 (identical channels).
    Copies take mainPhase and as many band values as the destination holds. */
struct MData_Correl_WMB
{
    static constexpr int maxBands = 30;

    float mainPhase = 0.0f;
    MBandValues<(std::size_t) maxBands> bands;

    MData_Correl_WMB() noexcept = default;
    explicit MData_Correl_WMB (int numBands) noexcept
    {
        bands.assign ((std::size_t) (numBands > 0 ? numBands : 0), 0.0f);
    }

    static MData_Correl_WMB makeFloor() noexcept { return MData_Correl_WMB (maxBands); }
};

/** A whole copy: mainPhase and every band, at the source's band count. */
inline void copyWholeRecord (MData_Correl_WMB& to, const MData_Correl_WMB& from) noexcept
{
    to.bands.resize (from.bands.size());
    to = from;
}
} // namespace juce::qv::dsp_meter
