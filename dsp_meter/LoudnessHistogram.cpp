/*
 * Bins loudness blocks and recomputes the integrated loudness, or the loudness range, after each
 * block. addBlock turns the power into a key, counts it, and moves the relative gate from the
 * running mean of blocks above the absolute gate. It then scans the bins from the first gated key
 * up.
 */
#include "LoudnessHistogram.h"

#include <algorithm>
#include <cmath>

namespace juce::qv::dsp_meter
{
IntegratedLoudnessHistogram::IntegratedLoudnessHistogram() noexcept
{
    for (int i = 0; i < numBins; ++i)
    {
        const int key = lowerBound + 1 + i;
        // Bin i holds key lowerBound + 1 + i, and its power inverts keyOf: key -230 (-23.0 LUFS)
        // gives 10^(-2.2309), about 0.00588.
        binPower[(size_t) i] = std::pow (10.0, ((double) key / 10.0 + 0.691) * 0.1);
    }
}

int IntegratedLoudnessHistogram::keyOf (float power) noexcept
{
    // Powers below silentPower map to key -1200, which lies under lowerBound and so is never
    // binned.
    const float p = power > silentPower ? power : silentPower;
    const float key = std::nearbyint (10.0f * (10.0f * std::log10 (p) - 0.691f));
    return key > (float) topKey ? topKey : (int) key;
}

std::uint32_t IntegratedLoudnessHistogram::getCount (int key) const noexcept
{
    if (key <= lowerBound || key > topKey)
        return 0;
    return histogram[(size_t) indexOf (key)];
}

void IntegratedLoudnessHistogram::reset() noexcept
{
    histogram.fill (0);
    gatedSum = 0.0;
    gatedCount = 0;
    relativeGate = absoluteGate;
    maxKey = lowerBound;
    result = -120.0;
}

void IntegratedLoudnessHistogram::countBlock (int key, float power) noexcept
{
    if (key > absoluteGate)
    {
        maxKey = key > maxKey ? key : maxKey;
        gatedSum += (double) power;
        ++gatedCount;
    }
    if (key > lowerBound)
        ++histogram[(size_t) indexOf (key)];
}

double IntegratedLoudnessHistogram::addBlock (float power) noexcept
{
    if (! std::isfinite (power))
        return result;

    const int key = keyOf (power);
    countBlock (key, power);
    // The gate sits 10 LU below the mean loudness, in tenths: a mean at -23.0 LUFS puts it at
    // -330. A block under the absolute gate leaves the gate as it was.
    if (key > absoluteGate)
        relativeGate =
            (int) std::nearbyint (10.0 * (10.0 * std::log10 (gatedSum / (double) gatedCount) - 10.691));

    result = -120.0;
    if (maxKey > relativeGate)
    {
        double n = 0.0, sum = 0.0;
        for (int i = indexOf (firstGatedKey()); i < numBins; ++i)
        {
            const double count = (double) histogram[(size_t) i];
            n += count;
            // Bin centre powers are averaged, so the result is quantised to the 0.1 LU bins rather
            // than computed from the exact block powers.
            sum += binPower[(size_t) i] * count;
        }
        if (n >= 1.0)
            result = std::max (-120.0, 10.0 * std::log10 (std::max ((double) silentPower, sum / n)) - 0.691);
    }
    return result;
}

void LoudnessRangeHistogram::reset() noexcept
{
    IntegratedLoudnessHistogram::reset();
    result = -1.0;
}

double LoudnessRangeHistogram::addBlock (float power) noexcept
{
    if (! std::isfinite (power))
        return result;

    const int key = keyOf (power);
    countBlock (key, power);
    if (key > absoluteGate)
    {
        const float mean = (float) (gatedSum / (double) gatedCount);
        relativeGate = (int) std::nearbyint (10.0 * (10.0 * std::log10 ((double) mean) - 20.691));
    }

    if (maxKey <= relativeGate)
        return result = -1.0;

    const int first = indexOf (firstGatedKey());
    std::uint64_t n = 0;
    for (int i = first; i < numBins; ++i)
        n += histogram[(size_t) i];

    double low = -120.0;
    std::uint64_t running = 0;
    for (int i = first; i < numBins; ++i)
    {
        running += histogram[(size_t) i];
        // This loop stops where the count from the bottom first exceeds 10 % of n: with 100
        // blocks, at the 11th block's bin. The loop from the top stops at the 6th block.
        if ((double) running > 0.1 * (double) n)
        {
            low = (lowerBound + 1 + i) * 0.1;
            break;
        }
    }

    double high = -121.0;
    running = 0;
    for (int i = numBins - 1; i >= 0; --i)
    {
        running += histogram[(size_t) i];
        if ((double) running > 0.05 * (double) n)
        {
            high = (lowerBound + 1 + i) * 0.1;
            break;
        }
    }

    return result = high - low;
}
} // namespace juce::qv::dsp_meter
