#pragma once

#include "MBallistics.h"
#include "MResponse.h"

#include <algorithm>

namespace juce::qv::dsp_meter
{
/** The response steps of the per-band records (spectrum, filter-bank analyser), band by band.
    Records offer size(), operator[] and their band values as `bands`. Plain functions; they run
    on whichever thread owns the records. */

/** Each held band takes the block's value when it is higher, over the bands both hold. */
template <typename Record>
void raiseBands (const Record& block, Record& held) noexcept
{
    const std::size_t n = std::min (block.size(), held.size());
    for (std::size_t i = 0; i < n; ++i)
        held[i] = std::max (held[i], block[i]);
}

/** Each held band above the floor falls by step (fallWhileAboveFloor). */
template <typename Record>
void lowerBandsAboveFloor (Record& held, float step, float floor) noexcept
{
    for (auto& v : held.bands)
        fallWhileAboveFloor (v, step, floor);
}

/** The reader blend of every band of out; a band previous lacks takes current's value. */
template <typename Record>
void blendBands (const Record& previous, const Record& current, Record& out, float factor) noexcept
{
    const std::size_t n = std::min (out.size(), current.size());
    for (std::size_t i = 0; i < n; ++i)
        out[i] = i < previous.size() ? blendValue (previous[i], current[i], factor) : current[i];
}
} // namespace juce::qv::dsp_meter
