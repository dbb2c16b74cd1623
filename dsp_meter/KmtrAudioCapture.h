#pragma once

#include "AudioCapture.h"
#include "KWeightingFilter.h"

#include <atomic>
#include <vector>

namespace juce::qv::dsp_meter
{
/** Capture of the K-meter. It can keep a K-weighted shadow of its ring at the same positions
    (weightingEnabled); the K-meter engine weights its frames itself, so nothing switches it
    on in the plug-ins.

    Real-time contract: prepare allocates while the audio thread is not pushing; push is
    noexcept and allocation-free. setWeightingEnabled may be called from any thread.
*/
class KmtrAudioCapture : public AudioCapture
{
public:
    void prepare (int capacity, int numChannels, double sampleRate) override;

    void setWeightingEnabled (bool shouldWeight) noexcept { weightingEnabled.store (shouldWeight); }
    bool isWeightingEnabled() const noexcept { return weightingEnabled.load(); }

    /** The weighted shadow (valid where the ring holds samples stored while enabled). */
    const juce::AudioBuffer<float>& getWeightedBuffer() const noexcept { return weightedBuffer; }

protected:
    void storedStretch (int channel, float* samples, int numSamples) noexcept override;

private:
    juce::AudioBuffer<float> weightedBuffer;
    std::vector<float*> weightedPointers;
    std::vector<KWeightingFilter> weighting;
    std::atomic<bool> weightingEnabled { false };
};
} // namespace juce::qv::dsp_meter
