#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <jack/jack.h>

#include <atomic>

namespace qvtest
{
/** The test's own client on a JACK server: plays a 1 kHz sine of a given peak level on its two
    outputs, and keeps how many frames its two inputs heard and the largest magnitude among them.

    Thread contract: construct, connect, read and destroy on the test's thread; JACK's process
    thread plays and listens, touching only atomics and the sine's phase.
*/
class JackToneClient
{
public:
    JackToneClient (const juce::String& serverName, float peakDb);
    ~JackToneClient();

    /** False when there was no server to join (yet). */
    bool isActive() const noexcept { return client != nullptr; }

    bool hasPort (const juce::String& fullName) const;
    juce::String getOutputName (int channel) const;
    juce::String getInputName (int channel) const;

    /** Connects a source port to a destination port, by full names; true once they are. */
    bool connect (const juce::String& source, const juce::String& destination);

    /** Starts listening anew: what the inputs heard so far is forgotten. */
    void resetListening() noexcept;
    juce::int64 getHeardFrames() const noexcept { return heardFrames.load(); }
    float getHeardPeak() const noexcept { return heardPeak.load(); }

private:
    static int process (jack_nframes_t numFrames, void* self);

    jack_client_t* client = nullptr;
    jack_port_t* outputs[2] {};
    jack_port_t* inputs[2] {};
    float amplitude = 0.0f;
    double phase = 0.0, phasePerFrame = 0.0;
    std::atomic<juce::int64> heardFrames { 0 };
    std::atomic<float> heardPeak { 0.0f };

    JUCE_DECLARE_NON_COPYABLE (JackToneClient)
};
} // namespace qvtest
