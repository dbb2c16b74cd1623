#pragma once

#include "MEngine.h"
#include "MResponse_RTA.h"

#include <array>

namespace juce::qv::dsp_meter
{
/** Filter-bank analyser: 30 constant-Q band-pass filters spaced logarithmically from 30 Hz to
    20 kHz (0.3127 octave apart). Per band it follows the power of the louder of channels 0 and 1
    with its own rise (150 ms) and fall (30 ms) smoothing, and reads it as
    20 log10 (max (power, 1e-12)) plus a tilt that adds 14 at band 0 and nothing at the top band.
    Because the envelope falls five times faster than it rises, a steady sine settles at about
    0.264 of its squared amplitude.

    Each call filters the first hop samples of the frame: with frames one hop apart every sample
    passes through the filters once, a frame length minus a hop after it was captured.

    Threads: prepare (sizes and computes the bank; nothing is allocated) while the worker is not
    processing; process and the response on the worker. process works in single precision with
    denormals flushed to zero, allocates nothing, and a filter or envelope that a non-finite sample
    made non-finite starts again from zero, so a burst of NaN does not stick.
*/
template <int NumChannels>
class MEngine_RTA : public MEngine<NumChannels, MData_RTA>
{
    using Base = MEngine<NumChannels, MData_RTA>;

public:
    static constexpr int maxBands = MData_RTA::maxBands;
    static constexpr float lowestHz = 30.0f;
    static constexpr float highestHz = 20000.0f;
    static constexpr float riseMs = 150.0f;
    static constexpr float fallMs = 30.0f;
    static constexpr float tiltDb = 14.0f;
    static constexpr float offsetDb = 0.0f;
    static constexpr float powerFloor = 1.0e-12f;
    /** No band is tuned above this share of the sample rate (nor below 10 Hz). */
    static constexpr float highestTuningRatio = 0.49f;

    struct BandEdges
    {
        float centreHz = 0.0f, lowerHz = 0.0f, upperHz = 0.0f;
    };

    /** One band: the coefficients both channel filters share (a band-pass with 0 dB at the
        centre and no b1 term), each channel's transposed direct form II state, and the power
        envelope. */
    struct BandFilter
    {
        float b0 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float s1[2] {}, s2[2] {};
        float envelope = 0.0f;
    };

    explicit MEngine_RTA (const MClock& clockToUse = MClock::system());

    MResponse_RTA<NumChannels>& getResponse() override { return response; }

    /** Builds the bank for the sample rate: edges, coefficients, zero states; latest and held go
        to -240. The other arguments are not used. */
    void prepare (int blockSize, int numChannels, double sampleRate) override;
    void process (const juce::AudioBuffer<float>& frame, int hop) override;

    int getNumBands() const noexcept { return numBands; }
    double getSampleRate() const noexcept { return sampleRate; }
    const BandEdges& getBandEdges (int band) const noexcept { return edges[(size_t) band]; }
    /** The frequency the band's filter is tuned to (its centre, kept between 10 Hz and 0.49 fs). */
    float getTunedHz (int band) const noexcept { return tunedHz[(size_t) band]; }
    const BandFilter& getBandFilter (int band) const noexcept { return filters[(size_t) band]; }
    float getRiseCoefficient() const noexcept { return riseCoefficient; }
    float getFallCoefficient() const noexcept { return fallCoefficient; }

private:
    void filterBand (BandFilter& band, const float* left, const float* right, int count) const noexcept;

    MResponse_RTA<NumChannels> response;
    double sampleRate = -1.0;
    int numBands = maxBands;
    float riseCoefficient = 0.5f, fallCoefficient = 0.5f;
    std::array<BandEdges, (size_t) maxBands> edges {};
    std::array<float, (size_t) maxBands> tunedHz {};
    std::array<BandFilter, (size_t) maxBands> filters {};
};

extern template class MEngine<2, MData_RTA>;
extern template class MEngine_RTA<2>;
} // namespace juce::qv::dsp_meter
