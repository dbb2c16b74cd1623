#pragma once

#include "FrameProvider.h"

namespace juce::qv::dsp_meter
{
/** Overlapping frames of a fixed length, renewed on every hop.

    Milliseconds mode (frameMs, hopMs): lengths follow the sample rate. Exponent mode (e >= 0):
    the frame is the prepared block size and the hop a 2^e-th of it.

    The frame always holds the newest frameLength samples in stream order, oldest first; right
    after prepare its older part is silence. Any ratio of frame length to hop is safe (at
    32 kHz the 600 ms / 1/60 s frames are 19200 and 533 samples).

    Each channel's history is one straight run of storage, longer than a frame, written
    forwards; the frame is a view of its newest frameLength samples, so a hop costs one copy
    of the hop (plus, once the run is full, one move of a frame to its start) rather than a
    copy of the whole frame. Only with 32 channels or more, where a view would allocate its
    channel table, is the frame copied.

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
    void showNewestFrame() noexcept;

    double frameMs = 0.0, hopMs = 0.0;
    int overlapExponent = -1;
    double frameMsPrepared = 0.0, hopMsPrepared = 0.0;
    int overlapLog2 = 0;
    int numChannels = -1;
    int frameLength = -1;
    int hop = -1;

    juce::AudioBuffer<float> history; // per channel frameLength + slack samples, written forwards
    int writePosition = 0; // the frame ends here
    juce::AudioBuffer<float> frame; // a view of history, or a copy with 32 channels or more
    bool frameIsView = true;
};
} // namespace juce::qv::dsp_meter
