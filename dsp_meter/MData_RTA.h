#pragma once

#include "MBandValues.h"

namespace juce::qv::dsp_meter
{
/** Result record of the filter-bank analyser: one level per band, band 0 lowest. The level is
    20 log10 of a band's smoothed power plus the analyser's tilt, so a full-scale sine reads about
    -11.6 before the tilt. Up to 30 bands held in place (MBandValues), so copies never allocate. */
struct MData_RTA
{
    static constexpr int maxBands = 30;
    /** Where an envelope of zero reads (20 log10 of the 1e-12 power floor), tilt not included. */
    static constexpr float floorLevel = -240.0f;

    MBandValues<(std::size_t) maxBands> bands { (std::size_t) maxBands, 0.0f };

    std::size_t size() const noexcept { return bands.size(); }
    float& operator[] (std::size_t i) noexcept { return bands[i]; }
    float operator[] (std::size_t i) const noexcept { return bands[i]; }
};

/** A whole copy at the source's band count. */
inline void copyWholeRecord (MData_RTA& to, const MData_RTA& from) noexcept
{
    to.bands.resize (from.bands.size());
    to = from;
}
} // namespace juce::qv::dsp_meter
