#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace juce::qv::dsp_meter
{
/** Upsampler of the true-peak measurement: a cascade of 2x half-band equiripple FIR stages
    with exactly the filters of juce::dsp::Oversampling at maximum quality (the same designs,
    the same zero-stuffing gain), computed polyphase and reduced to the peak of the upsampled
    signal.

    The signal goes through in chunks, one stage after the other: each stage keeps its input
    history in a straight buffer, so an output is a symmetric dot product over consecutive
    samples, and four consecutive outputs are computed at once in the lanes of an SSE2 vector
    (no horizontal sum, no per-sample ring upkeep). Every output is summed in the same order
    whichever lane (or the scalar path for a chunk's last few) computes it, so the result does
    not depend on how the signal is cut into blocks.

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
    static constexpr int chunkSamples = 128; // input samples per round through the stages

    struct Stage
    {
        std::vector<float> taps; // the even-indexed taps of the first half
        float centreTap = 0.0f;
        int historyLength = 0; // input samples one output spans
        int centreIndex = 0; // of the centre tap's input within them, oldest = 0
        // Per channel: historyLength - 1 older inputs, then room for a chunk of new ones,
        // each already times 2 (the zero-stuffing gain).
        std::vector<std::vector<float>> inputs;
    };

    template <typename Sink>
    void run (int channel, const float* samples, int count, Sink& sink) noexcept;

    std::vector<Stage> stages;
    int numChannels = 0;
};
} // namespace juce::qv::dsp_meter
