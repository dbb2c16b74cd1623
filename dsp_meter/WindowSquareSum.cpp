/*
 * Keeps one double sum of squares per hop, and one per hop's last tail samples, in a ring of
 * wholeHops + 1 slots. update then adds a new hop with one short sum and rebuilds the window total
 * from the ring.
 */
#include "WindowSquareSum.h"

#include "MeterMath.h"

namespace juce::qv::dsp_meter
{
double WindowSquareSum::sumOfSquares (const float* x, int n) const noexcept
{
    return meter_math::sumOfSquares (x, n, doubleSquares);
}

void WindowSquareSum::takeWholeFrame (const float* frame) noexcept
{
    // The frame is the tail of an older hop followed by the newest whole hops, oldest first.
    tailSums[0] = sumOfSquares (frame, tail);
    for (int i = 0; i < wholeHops; ++i)
    {
        const float* h = frame + tail + i * hop;
        hopSums[(std::size_t) i + 1] = sumOfSquares (h, hop);
        tailSums[(std::size_t) i + 1] = sumOfSquares (h + hop - tail, tail);
    }
    newest = wholeHops;
}

double WindowSquareSum::update (const float* frame, int newFrameLength, int newHop) noexcept
{
    // A layout the ring cannot hold is summed whole every time, and the kept sums are marked
    // stale.
    if (! fits (newFrameLength, newHop))
    {
        valid = false;
        return sumOfSquares (frame, newFrameLength);
    }

    const int ringSize = wholeHops + 1;
    if (valid && newFrameLength == frameLength && newHop == hop)
    {
        newest = newest + 1 == ringSize ? 0 : newest + 1;
        const float* h = frame + frameLength - hop;
        hopSums[(std::size_t) newest] = sumOfSquares (h, hop);
        tailSums[(std::size_t) newest] = sumOfSquares (h + hop - tail, tail);
    }
    else
    {
        frameLength = newFrameLength;
        hop = newHop;
        // Example: a 19200-sample frame with a 533-sample hop gives 36 whole hops, a tail of 12
        // and a ring of 37 slots.
        wholeHops = frameLength / hop;
        tail = frameLength - wholeHops * hop;
        takeWholeFrame (frame);
        valid = true;
    }

    // Oldest first: the tail of the hop before the window's whole hops, then those hops.
    const int size = wholeHops + 1;
    // The slot after the newest holds the oldest kept hop, and only its tail is still inside the
    // window.
    int index = newest + 1 == size ? 0 : newest + 1;
    double total = tailSums[(std::size_t) index];
    for (int i = 0; i < wholeHops; ++i)
    {
        index = index + 1 == size ? 0 : index + 1;
        total += hopSums[(std::size_t) index];
    }
    return total;
}
} // namespace juce::qv::dsp_meter
