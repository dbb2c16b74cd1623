#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace juce::qv::dsp_meter
{
/** Turns a stream of hops into frames that an engine analyses. Worker thread only, except
    prepare, which runs while the worker is not processing. */
class FrameProvider
{
public:
    virtual ~FrameProvider() = default;

    virtual void prepare (int blockSize, int numChannels, double sampleRate) = 0;
    virtual int getHop() const noexcept = 0;
    virtual int getFrameLength() const noexcept = 0;
    virtual const juce::AudioBuffer<float>& getFrame() const noexcept = 0;

    /** Takes one hop given as two stretches of source: size1 samples from start1, then size2
        samples from start2. */
    virtual void push (const juce::AudioBuffer<float>& source,
                       int start1,
                       int size1,
                       int start2,
                       int size2) noexcept = 0;
};
} // namespace juce::qv::dsp_meter
