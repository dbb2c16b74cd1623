#pragma once

#include "MEngine.h"
#include "MResponse_FFT.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

namespace juce::qv::dsp_meter
{
/** Spectrum analyser: Blackman-Harris windowed FFT frames, the loudest channel per bin, bins
    collected into 30 logarithmic bands from 30 Hz to 25 kHz; bands that no bin reaches are
    filled from a centripetal Catmull-Rom curve through their neighbours.

    Threads: prepare (allocates transform, window and buffers) while the worker is not
    processing; process and the response on the worker; the response's return rate from any
    thread. process allocates nothing.
*/
template <int NumChannels>
class MEngine_FFT : public MEngine<NumChannels, MData_FFT>
{
    using Base = MEngine<NumChannels, MData_FFT>;

public:
    static constexpr int numBands = MData_FFT::numBands;
    static constexpr int numPositions = numBands + 3; // -1 .. 31
    static constexpr float lowestBin = 9.999993e-10f;
    static constexpr float highestBin = 2.0f;

    explicit MEngine_FFT (const MClock& clockToUse = MClock::system());

    MResponse_FFT<NumChannels>& getResponse() override { return response; }

    /** Band index of a frequency: k ln (f / 30) to the nearest whole number, ties to even. */
    int bandOf (double hz) const noexcept;

    /** Sizes the transform to the next power of two of requestedSize. */
    void prepare (int requestedSize, int numChannels, double sampleRate) override;
    void process (const juce::AudioBuffer<float>& frame, int hop) override;

    //==============================================================================
    int getExtraPoints() const noexcept { return extraPoints; }
    int getGroupCount() const noexcept { return groupCount; }
    int getSize() const noexcept { return size; }
    /** The newest spectrum in dB, bins 0 .. size/2 - 1 (worker). */
    const std::vector<float>& getSpectrum() const noexcept { return spectrum; }

private:
    struct Point
    {
        float x = 0.0f, y = -180.0f;
    };

    void buildGroups();
    static float curveValue (Point p0, Point p1, Point p2, Point p3, float t) noexcept;
    void measureGroup (int g, int& nextBin) noexcept;
    // Evaluates the positions on the segment from group s - 1 to group s; false once every
    // position is done.
    bool evaluateSegment (int s, int& j, Point p3) noexcept;
    void computeBands() noexcept;

    MResponse_FFT<NumChannels> response;
    std::unique_ptr<juce::dsp::FFT> fft;
    int size = 0;
    int numChannels = 0;
    std::vector<float> window;
    juce::AudioBuffer<float> work;
    std::vector<float> spectrum;
    std::array<Point, (size_t) numPositions> curve {};
    const float lowerHz = 30.0f, upperHz = 25000.0f;
    float binWidth = 0.0f, bandFactor = 0.0f;
    int extraPoints = 0;
    int groupCount = 0;
    std::vector<Point> groups;
    std::vector<int> groupSizes;
};

extern template class MEngine<2, MData_FFT>;
extern template class MEngine_FFT<2>;
} // namespace juce::qv::dsp_meter
