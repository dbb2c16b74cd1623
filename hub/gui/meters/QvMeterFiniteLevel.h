#pragma once

namespace juce::qv
{
/** The one gate between a level that arrives from outside a meter (a response, a node's
    segment, a host) and everything the meter does with it.

    NaN becomes the meter's floor; every other value is held to [floorDb, ceilingDb], which takes
    the infinities (and absurd finite values) to the range's ends. Values inside the range pass
    unchanged. Apply it before any smoothing: a smoothing state that once took NaN or an infinity
    keeps it forever, so the needle or the text would stick.

    Pure and lock-free; any thread.
*/
constexpr float finiteMeterLevel (float levelDb, float floorDb, float ceilingDb) noexcept
{
    if (! (levelDb >= floorDb)) // NaN fails every comparison
        return floorDb;

    return levelDb > ceilingDb ? ceilingDb : levelDb;
}
} // namespace juce::qv
