#include "OverlapFrameProvider.h"

#include <cmath>
#include <cstring>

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

    // Room for a frame and at least a frame more, so the newest frame is moved back to the
    // start at most once per frame length of audio.
    history.setSize (numChannels, 2 * frameLength + hop);
    history.clear();
    writePosition = frameLength;

    // A view needs the buffer's own channel table, which holds 31 pointers without allocating.
    frameIsView = numChannels < 32;
    if (frameIsView)
        frame.setDataToReferTo (history.getArrayOfWritePointers(), numChannels, 0, frameLength);
    else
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

    const int capacity = history.getNumSamples();
    if (writePosition + size > capacity)
    {
        // Keep what the frame after this write still shows, at the start of the run.
        const int keep = frameLength - size;
        for (int c = 0; c < numChannels; ++c)
        {
            float* run = history.getWritePointer (c);
            std::memmove (run, run + writePosition - keep, (size_t) keep * sizeof (float));
        }
        writePosition = keep;
    }

    const int channels = juce::jmin (numChannels, source.getNumChannels());
    for (int c = 0; c < numChannels; ++c)
    {
        float* run = history.getWritePointer (c) + writePosition;
        if (c < channels)
            juce::FloatVectorOperations::copy (run, source.getReadPointer (c, start), size);
        else
            juce::FloatVectorOperations::clear (run, size);
    }

    writePosition += size;
}

void OverlapFrameProvider::showNewestFrame() noexcept
{
    const int start = writePosition - frameLength;
    if (frameIsView)
    {
        frame.setDataToReferTo (history.getArrayOfWritePointers(), numChannels, start, frameLength);
        return;
    }

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::copy (frame.getWritePointer (c),
                                           history.getReadPointer (c, start),
                                           frameLength);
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
    showNewestFrame();
}
} // namespace juce::qv::dsp_meter
