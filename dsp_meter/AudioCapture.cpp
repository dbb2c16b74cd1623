/*
 * Implements the capture ring. prepare sizes the fifo and channel storage and caches per-channel
 * write pointers. push copies a block into the free region (silence for cleared blocks or missing
 * channels), shows each stored stretch to subclasses, then commits and signals. readHop hands
 * exactly one hop to a frame provider and frees that space. The fifo positions are the state the
 * two threads share.
 */
#include "AudioCapture.h"

namespace juce::qv::dsp_meter
{
void AudioCapture::prepare (int capacity, int numChannelsToUse, double sampleRate)
{
    (void) sampleRate;
    // Clamped so that a zero or negative request still yields a one-sample fifo and a channel
    // count that is never negative.
    capacity = juce::jmax (1, capacity);
    numChannelsToUse = juce::jmax (0, numChannelsToUse);

    fifo.setTotalSize (capacity);

    if (buffer.getNumSamples() != capacity || buffer.getNumChannels() != numChannelsToUse)
    {
        buffer.setSize (numChannelsToUse, capacity);
        buffer.clear();
    }

    numChannels = numChannelsToUse;
    writePointers.assign ((size_t) numChannels, nullptr);
    for (int c = 0; c < numChannels; ++c)
        writePointers[(size_t) c] = buffer.getWritePointer (c);
}

void AudioCapture::push (const juce::AudioBuffer<float>& block) noexcept
{
    const int n = block.getNumSamples();
    if (n <= 0 || numChannels <= 0)
        return;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    // At most the free space is granted: with 10 free and a 64-sample block, 10 samples are stored
    // and 54 are dropped.
    fifo.prepareToWrite (n, start1, size1, start2, size2);
    const int written = size1 + size2;
    // A full ring stores nothing and skips the callback.
    if (written <= 0)
        return;

    const bool silent = block.hasBeenCleared();
    const int channelsInBlock = block.getNumChannels();

    for (int c = 0; c < numChannels; ++c)
    {
        float* ring = writePointers[(size_t) c];

        if (silent || c >= channelsInBlock)
        {
            juce::FloatVectorOperations::clear (ring + start1, size1);
            juce::FloatVectorOperations::clear (ring + start2, size2);
        }
        else
        {
            const float* src = block.getReadPointer (c);
            juce::FloatVectorOperations::copy (ring + start1, src, size1);
            juce::FloatVectorOperations::copy (ring + start2, src + size1, size2);
        }

        if (size1 > 0)
            storedStretch (c, ring + start1, size1);
        if (size2 > 0)
            storedStretch (c, ring + start2, size2);
    }

    // Publish the samples first, then wake the reader, so a woken worker finds them.
    fifo.finishedWrite (written);
    onNewDataArrived (*this);
}

bool AudioCapture::readHop (int numSamples, FrameProvider& destination) noexcept
{
    // Only whole hops are read; a partial hop waits until enough samples arrive.
    if (numSamples <= 0 || fifo.getNumReady() < numSamples)
        return false;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (numSamples, start1, size1, start2, size2);
    destination.push (buffer, start1, size1, start2, size2);
    fifo.finishedRead (size1 + size2);
    return true;
}
} // namespace juce::qv::dsp_meter
