/*
 * Keeps a K-weighted copy of the stored audio beside the ring. prepare sizes that copy and one
 * filter per channel, and storedStretch weights each stored stretch at the same offset it has in
 * the ring.
 */
#include "KmtrAudioCapture.h"

namespace juce::qv::dsp_meter
{
void KmtrAudioCapture::prepare (int capacity, int numChannelsToUse, double sampleRate)
{
    AudioCapture::prepare (capacity, numChannelsToUse, sampleRate);

    // The copy is reallocated and cleared only when the ring's shape has changed. The pointers are
    // refreshed every time, because setSize may move the storage.
    if (weightedBuffer.getNumSamples() != getCapacity()
        || weightedBuffer.getNumChannels() != getNumChannels())
    {
        weightedBuffer.setSize (getNumChannels(), getCapacity());
        weightedBuffer.clear();
    }
    weightedPointers.assign ((size_t) getNumChannels(), nullptr);
    for (int c = 0; c < getNumChannels(); ++c)
        weightedPointers[(size_t) c] = weightedBuffer.getWritePointer (c);

    weighting.resize ((size_t) getNumChannels());
    for (auto& f : weighting)
        f.prepare (sampleRate);
}

void KmtrAudioCapture::storedStretch (int channel, float* samples, int numSamples) noexcept
{
    if (! weightingEnabled.load (std::memory_order_relaxed) || (size_t) channel >= weightedPointers.size())
        return;

    // The same ring position in the shadow: samples points into the ring's own storage.
    const float* ringStart = buffer.getReadPointer (channel);
    // The offset stays in range because the shadow has the same size as the ring.
    float* shadow = weightedPointers[(size_t) channel] + (samples - ringStart);
    juce::FloatVectorOperations::copy (shadow, samples, numSamples);
    weighting[(size_t) channel].process (shadow, numSamples);
}
} // namespace juce::qv::dsp_meter
