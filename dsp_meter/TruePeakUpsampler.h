#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace juce::qv::dsp_meter
{
/** Upsampler of the true-peak measurement: a cascade of 2x half-band equiripple FIR stages
    with exactly the filters of juce::dsp::Oversampling at maximum quality (the same designs,
    the same zero-stuffing gain), computed polyphase on a mirrored history ring instead of a
    shifted one, and reduced to the peak of the upsampled signal as it streams.

    Real-time contract: prepare allocates; process, peakOf and reset are noexcept and
    allocation-free. One thread at a time (the audio thread in the loudness capture).
*/
class TruePeakUpsampler
{
public:
    /** stages: number of 2x stages (up to 4); 0 leaves the signal as it is. */
    void prepare (int numChannels, int stages);
    void reset() noexcept;

    int getFactor() const noexcept { return 1 << (int) stages.size(); }
    int getNumChannels() const noexcept { return numChannels; }

    /** Largest absolute value of the upsampled channel (NaN and infinity skipped). */
    float peakOf (int channel, const float* samples, int count) noexcept;

    /** Writes the count x factor upsampled values of a channel (for tests). */
    void process (int channel, const float* samples, int count, float* out) noexcept;

private:
    struct Stage
    {
        std::vector<float> taps; // the even-indexed taps of the first half, zero-padded to 8s
        float centreTap = 0.0f;
        int historyLength = 0; // input samples the filter spans
        int centreIndex = 0; // history index of the centre tap's input, oldest = 0
        // Per channel the history twice over: oldest first and newest first, each mirrored
        // (2 x historyLength + padding), so both halves of the symmetric filter read forwards.
        std::vector<std::vector<float>> forward, backward;
        std::vector<int> position;

        // One input sample in, two output samples out.
        inline void run (int channel, float x, float& y0, float& y1) noexcept;
    };

    template <typename Sink>
    void runFrom (size_t stage, int channel, float x, Sink& sink) noexcept;

    template <typename Sink>
    void stream (int channel, const float* samples, int count, Sink&& sink) noexcept;

    std::vector<Stage> stages;
    int numChannels = 0;
};
} // namespace juce::qv::dsp_meter
