#pragma once

#include <algorithm>

namespace juce::qv::dsp_meter
{
/** Steps shared by the response stages' decay. Plain functions of their arguments: they run on
    whichever thread owns the held record. */

/** Instant rise: takes value when it is above level (a NaN value is never taken). True when
    it did, so the caller can restart what a rise restarts. */
inline bool riseTo (float& level, float value) noexcept
{
    if (! (value > level))
        return false;
    level = value;
    return true;
}

/** A held value that stays holdSeconds and then falls: timer counts up from 0 (set when the
    value was last raised) until the hold is over, after which each decay calls fall. */
template <typename Fall>
void holdThenFall (float& timer, float holdSeconds, float elapsedSeconds, Fall&& fall)
{
    if (timer >= holdSeconds)
        fall();
    else
        timer += elapsedSeconds;
}

/** Lets a level fall by stepDb, never below floorDb; one at or below the floor (or NaN) is
    left alone. Computed in double precision, also for float levels. */
template <typename Level>
void fallToFloor (Level& level, double stepDb, float floorDb) noexcept
{
    if (level > floorDb)
        level = (Level) std::max ((double) level - stepDb, (double) floorDb);
}

/** Lets a level fall by stepDb while it is above floorDb. The last step may end below the
    floor, where the level then rests. */
inline void fallWhileAboveFloor (float& level, float stepDb, float floorDb) noexcept
{
    if (level > floorDb)
        level -= stepDb;
}
} // namespace juce::qv::dsp_meter
