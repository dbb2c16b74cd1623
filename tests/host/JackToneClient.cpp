/*
 * Joins a named JACK server as the client "qv_test_tone" with two outputs and two inputs, then
 * lets JACK's process callback write a 1 kHz sine to both outputs and record what the inputs hear.
 * The test thread builds and connects the client, then polls the frame count and peak, which the
 * callback updates atomically; resetListening starts a fresh measurement.
 */
#include "JackToneClient.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace qvtest
{
JackToneClient::JackToneClient (const juce::String& serverName, float peakDb)
    : amplitude (juce::Decibels::decibelsToGain (peakDb))
{
    jack_status_t status {};
    // JackNoStartServer makes the open fail, leaving client null and isActive false, when the
    // named server is not already running.
    client = jack_client_open ("qv_test_tone",
                               (jack_options_t) (JackNoStartServer | JackServerName),
                               &status,
                               serverName.toRawUTF8());
    if (client == nullptr)
        return;

    // At 48000 Hz this is 2π·1000/48000 ≈ 0.131 radians per frame, so 48 frames per cycle.
    phasePerFrame = juce::MathConstants<double>::twoPi * 1000.0 / (double) jack_get_sample_rate (client);

    for (int c = 0; c < 2; ++c)
    {
        const auto number = juce::String (c + 1);
        outputs[c] = jack_port_register (client,
                                         ("out_" + number).toRawUTF8(),
                                         JACK_DEFAULT_AUDIO_TYPE,
                                         JackPortIsOutput,
                                         0);
        inputs[c] = jack_port_register (client,
                                        ("in_" + number).toRawUTF8(),
                                        JACK_DEFAULT_AUDIO_TYPE,
                                        JackPortIsInput,
                                        0);
    }

    jack_set_process_callback (client, process, this);
    // On a failed activation the client is closed and nulled, so the destructor does not close it
    // again.
    if (jack_activate (client) != 0)
    {
        jack_client_close (client);
        client = nullptr;
    }
}

JackToneClient::~JackToneClient()
{
    if (client != nullptr)
    {
        jack_deactivate (client);
        jack_client_close (client);
    }
}

bool JackToneClient::hasPort (const juce::String& fullName) const
{
    return client != nullptr && jack_port_by_name (client, fullName.toRawUTF8()) != nullptr;
}

juce::String JackToneClient::getOutputName (int channel) const
{
    return juce::String::fromUTF8 (jack_port_name (outputs[channel]));
}

juce::String JackToneClient::getInputName (int channel) const
{
    return juce::String::fromUTF8 (jack_port_name (inputs[channel]));
}

bool JackToneClient::connect (const juce::String& source, const juce::String& destination)
{
    const auto result = jack_connect (client, source.toRawUTF8(), destination.toRawUTF8());
    // A link that already exists counts as connected, so repeated connects succeed.
    return result == 0 || result == EEXIST;
}

void JackToneClient::resetListening() noexcept
{
    heardFrames.store (0);
    heardPeak.store (0.0f);
}

int JackToneClient::process (jack_nframes_t numFrames, void* self)
{
    auto& me = *static_cast<JackToneClient*> (self);

    auto* left = static_cast<float*> (jack_port_get_buffer (me.outputs[0], numFrames));
    auto* right = static_cast<float*> (jack_port_get_buffer (me.outputs[1], numFrames));
    for (jack_nframes_t i = 0; i < numFrames; ++i)
    {
        left[i] = right[i] = me.amplitude * (float) std::sin (me.phase);
        // Wrapping the phase into [0, 2π) keeps the sine's argument small, so it does not lose
        // precision over long runs.
        me.phase = std::fmod (me.phase + me.phasePerFrame, juce::MathConstants<double>::twoPi);
    }

    float peak = 0.0f;
    for (auto* port : me.inputs)
    {
        const auto* heard = static_cast<const float*> (jack_port_get_buffer (port, numFrames));
        for (jack_nframes_t i = 0; i < numFrames; ++i)
            peak = std::max (peak, std::abs (heard[i]));
    }

    auto known = me.heardPeak.load();
    // Raises the stored peak only when this block's is larger; a failed exchange reloads known, so
    // a concurrent reset or update is not overwritten by a smaller value.
    while (peak > known && ! me.heardPeak.compare_exchange_weak (known, peak))
    {
    }
    me.heardFrames.fetch_add ((juce::int64) numFrames);
    return 0;
}
} // namespace qvtest
