#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace juce::qv::dsp_meter
{
/** Gated loudness statistics in constant memory: a histogram of block loudness in 0.1 LU bins
    from -99.9 to +30.0 LUFS (louder blocks count in the top bin), with the running sum of the
    blocks above the absolute gate for the relative gate.

    Only blocks above the absolute gate of -70 LUFS ever count in a result, also when the
    relative gate lies lower (a programme quieter than -60 LUFS).

    Real-time contract: no allocation after construction; addBlock and reset are noexcept and
    belong to one thread (the loudness engine's worker).
*/
class IntegratedLoudnessHistogram
{
public:
    static constexpr int lowerBound = -1000; // keys are tenths of LU; bins start above this
    static constexpr int topKey = 300;
    static constexpr int absoluteGate = -700;
    static constexpr int numBins = topKey - lowerBound;
    static constexpr float silentPower = 1.1724653e-12f; // -120 LUFS

    IntegratedLoudnessHistogram() noexcept;
    virtual ~IntegratedLoudnessHistogram() = default;

    /** Takes the mean square of one 400 ms block and returns the integrated loudness in LUFS
        (-120 while no block passes both gates). A non-finite power is ignored. */
    virtual double addBlock (float power) noexcept;

    /** The value addBlock returned last (the start value after a reset). */
    double getResult() const noexcept { return result; }

    virtual void reset() noexcept;

    /** Block loudness in tenths of LU, nearest, ties to even; clamped to the top bin. */
    static int keyOf (float power) noexcept;

    int getRelativeGate() const noexcept { return relativeGate; }
    int getMaxKey() const noexcept { return maxKey; }
    std::uint32_t getCount (int key) const noexcept;

protected:
    void countBlock (int key, float power) noexcept;
    int firstGatedKey() const noexcept
    {
        return relativeGate > absoluteGate ? relativeGate : absoluteGate + 1;
    }
    static int indexOf (int key) noexcept { return key - lowerBound - 1; }

    int maxKey = lowerBound;
    double gatedSum = 0.0;
    std::int64_t gatedCount = 0;
    int relativeGate = absoluteGate;
    double result = -120.0;
    std::array<std::uint32_t, (std::size_t) numBins> histogram {};
    std::array<double, (std::size_t) numBins> binPower {}; // mean square at each bin's loudness
};

/** Loudness range after EBU Tech 3342 from short-term powers: the spread between the 10th and
    the 95th percentile of the blocks above the absolute gate and 20 LU below their mean, at
    0.1 LU resolution; -1 while it cannot be computed. */
class LoudnessRangeHistogram : public IntegratedLoudnessHistogram
{
public:
    LoudnessRangeHistogram() noexcept { result = -1.0; }

    double addBlock (float power) noexcept override;
    void reset() noexcept override;
};
} // namespace juce::qv::dsp_meter
