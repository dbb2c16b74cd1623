#pragma once

#include "FrameProvider.h"

namespace juce::qv::dsp_meter
{
/** Overlapping frames of a fixed length, renewed on every hop.

    Milliseconds mode (frameMs, hopMs): lengths follow the sample rate. Exponent mode (e >= 0):
    the frame is the prepared block size and the hop a 2^e-th of it.

    The frame always holds the newest frameLength samples in stream order, oldest first; right
    after prepare its older part is silence. The history is one ring per channel whose write
    position wraps, so any ratio of frame length to hop is safe (at 32 kHz the 600 ms /
    1/60 s frames are 19200 and 533 samples).

    Real-time contract: prepare allocates (message thread, worker not processing); push,
    getFrame and the getters allocate nothing and run on the worker only.
*/
class OverlapFrameProvider : public FrameProvider
{
public:
    OverlapFrameProvider (double frameMs, double hopMs) noexcept;
    explicit OverlapFrameProvider (int overlapExponent) noexcept;

    void prepare (int blockSize, int numChannels, double sampleRate) override;
    int getHop() const noexcept override { return hop; }
    int getFrameLength() const noexcept override { return frameLength; }
    const juce::AudioBuffer<float>& getFrame() const noexcept override { return frame; }
    void push (const juce::AudioBuffer<float>& source,
               int start1,
               int size1,
               int start2,
               int size2) noexcept override;

    int getNumChannels() const noexcept { return numChannels; }
    int getOverlapLog2() const noexcept { return overlapLog2; }
    double getFrameMsPrepared() const noexcept { return frameMsPrepared; }
    double getHopMsPrepared() const noexcept { return hopMsPrepared; }

private:
    void write (const juce::AudioBuffer<float>& source, int start, int size) noexcept;

    double frameMs = 0.0, hopMs = 0.0;
    int overlapExponent = -1;
    double frameMsPrepared = 0.0, hopMsPrepared = 0.0;
    int overlapLog2 = 0;
    int numChannels = -1;
    int frameLength = -1;
    int hop = -1;

    juce::AudioBuffer<float> history; // one ring of frameLength samples per channel
    int writePosition = 0;
    juce::AudioBuffer<float> frame;
};
} // namespace juce::qv::dsp_meter
