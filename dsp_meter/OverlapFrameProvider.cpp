#include "OverlapFrameProvider.h"

#include <cmath>

namespace juce::qv::dsp_meter
{
OverlapFrameProvider::OverlapFrameProvider (double frameMsToUse, double hopMsToUse) noexcept
    : frameMs (frameMsToUse), hopMs (hopMsToUse)
{
}

OverlapFrameProvider::OverlapFrameProvider (int exponent) noexcept
    : overlapExponent (juce::jmax (0, exponent))
{
}

void OverlapFrameProvider::prepare (int blockSize, int numChannelsToUse, double sampleRate)
{
    numChannels = juce::jmax (0, numChannelsToUse);

    if (overlapExponent < 0)
    {
        frameMsPrepared = frameMs;
        hopMsPrepared = hopMs;
        // nearbyint rounds ties to even under the default rounding mode
        frameLength = (int) std::nearbyint (sampleRate * frameMs / 1000.0);
        hop = (int) std::nearbyint (sampleRate * hopMs / 1000.0);
        overlapLog2 = hop > 0 ? (int) std::nearbyint (std::log2 ((float) frameLength / (float) hop)) : 0;
    }
    else
    {
        overlapLog2 = overlapExponent;
        frameLength = juce::jmax (0, blockSize);
        hop = frameLength / (1 << overlapExponent);
        frameMsPrepared = sampleRate > 0.0 ? frameLength * 1000.0 / sampleRate : 0.0;
        hopMsPrepared = sampleRate > 0.0 ? hop * 1000.0 / sampleRate : 0.0;
    }

    frameLength = juce::jmax (0, frameLength);
    hop = juce::jmax (0, hop);

    history.setSize (numChannels, frameLength);
    history.clear();
    writePosition = 0;

    frame.setSize (numChannels, frameLength);
    frame.clear();
}

void OverlapFrameProvider::write (const juce::AudioBuffer<float>& source, int start, int size) noexcept
{
    if (size <= 0 || frameLength <= 0)
        return;

    // Only the newest frameLength samples can ever be part of a frame.
    if (size > frameLength)
    {
        start += size - frameLength;
        size = frameLength;
    }

    const int channels = juce::jmin (numChannels, source.getNumChannels());
    const int first = juce::jmin (size, frameLength - writePosition);
    const int second = size - first;

    for (int c = 0; c < numChannels; ++c)
    {
        float* ring = history.getWritePointer (c);
        if (c < channels)
        {
            const float* src = source.getReadPointer (c, start);
            juce::FloatVectorOperations::copy (ring + writePosition, src, first);
            juce::FloatVectorOperations::copy (ring, src + first, second);
        }
        else
        {
            juce::FloatVectorOperations::clear (ring + writePosition, first);
            juce::FloatVectorOperations::clear (ring, second);
        }
    }

    writePosition = (writePosition + size) % frameLength;
}

void OverlapFrameProvider::push (const juce::AudioBuffer<float>& source,
                                 int start1,
                                 int size1,
                                 int start2,
                                 int size2) noexcept
{
    if (frameLength <= 0)
        return;

    write (source, start1, size1);
    write (source, start2, size2);

    // Oldest sample first: from the write position to the end of the ring, then its start.
    const int tail = frameLength - writePosition;
    for (int c = 0; c < numChannels; ++c)
    {
        const float* ring = history.getReadPointer (c);
        float* out = frame.getWritePointer (c);
        juce::FloatVectorOperations::copy (out, ring + writePosition, tail);
        juce::FloatVectorOperations::copy (out + tail, ring, writePosition);
    }
}
} // namespace juce::qv::dsp_meter
