#pragma once

#include <array>
#include <cstddef>

namespace juce::qv::dsp_meter
{
/** Sum of squares over a window of the newest frameLength samples of a stream that moves in
    hops, without summing the whole window on every hop.

    Each hop is squared and summed once (in double precision) and kept; the window's sum is
    the sum of the newest whole hops plus the tail of the hop before them, since a frame need
    not be a whole number of hops (19200 / 533 at 32 kHz). The total is added up afresh from
    the kept per-hop sums on every hop, so no rounding error builds up, and a NaN or infinite
    sample leaves the window with its hop, as it would from a sum over the frame.

    The first update (and the first after invalidate or a new frame layout) sums the whole
    frame, so it always starts from what the frame holds. Fixed storage for up to maxHops hops
    per window (every sample rate whose hop is at least one sample needs fewer); a window of
    more hops is summed whole every time.

    Real-time contract: nothing allocates; one thread at a time (the worker).
*/
class WindowSquareSum
{
public:
    static constexpr int maxHops = 64;

    /** squaresInDouble: each square formed in double (K-meter) or in single precision and
        then summed in double (needle meters). */
    explicit WindowSquareSum (bool squaresInDouble = false) noexcept : doubleSquares (squaresInDouble) {}

    /** Forgets the kept hops: the next update sums the whole frame. */
    void invalidate() noexcept { valid = false; }

    /** The sum of squares of frame[0, frameLength), where only its newest hop samples are new
        since the previous update. */
    double update (const float* frame, int frameLength, int hop) noexcept;

    /** True when the next update will sum the whole frame rather than its newest hop. */
    bool needsWholeFrame (int newFrameLength, int newHop) const noexcept
    {
        return ! valid || newFrameLength != frameLength || newHop != hop || ! fits (newFrameLength, newHop);
    }

    /** Sum of squares of n samples, with this window's kind of squares. */
    double sumOfSquares (const float* x, int n) const noexcept;

private:
    static bool fits (int frameLength, int hop) noexcept
    {
        return hop > 0 && hop <= frameLength && frameLength / hop <= maxHops;
    }

    void takeWholeFrame (const float* frame) noexcept;

    bool doubleSquares;
    bool valid = false;
    int frameLength = 0, hop = 0;
    int wholeHops = 0; // newest whole hops in the window
    int tail = 0; // samples of the hop before them still in the window
    int newest = 0; // ring index of the newest hop
    std::array<double, maxHops + 1> hopSums {};
    std::array<double, maxHops + 1> tailSums {}; // sum of each hop's last tail samples
};
} // namespace juce::qv::dsp_meter
