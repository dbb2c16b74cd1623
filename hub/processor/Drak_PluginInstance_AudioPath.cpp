// What the hub does on the host's audio thread: feed the shown own pipelines, follow the host
// transport for the loudness meter, clear surplus outputs when bypassed, and every output in the
// standalone.

#include "Drak_PluginInstance.h"

#include "shared_names/LoudnessPlayState.h"
#include "shared_names/MeterTypeBits.h"

namespace
{
using juce::qv::LoudnessPlayState;
namespace MeterType = juce::qv::MeterType;

// Mask bit of each audio-path capture, in push order.
constexpr std::uint16_t audioPathBits[] = {
    MeterType::kMeter,       MeterType::levels,        MeterType::loudness,
    MeterType::spectrum,     MeterType::correlation30, MeterType::correlation10,
    MeterType::correlation3, MeterType::ledBar,        MeterType::vu,
};
constexpr size_t loudnessFlag = 2;

constexpr int playing = toInt (LoudnessPlayState::playing);
constexpr int paused = toInt (LoudnessPlayState::paused);
} // namespace

void Drak_PluginInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto view = mainInputView (buffer);

    for (size_t s = 0; s < numScreens; ++s)
    {
        const auto mask = internalMeterMask[s].load (std::memory_order_relaxed);
        auto& cache = audioPathCache[s];

        if (mask != cache.lastMask)
        {
            cache.lastMask = mask;
            for (size_t t = 0; t < numAudioPathTypes; ++t)
                cache.feeds[t] = (mask & audioPathBits[t]) != 0;
        }
    }

    for (int s = 0; s < numScreens; ++s)
        if (audioPathCache[(size_t) s].feeds[loudnessFlag])
            onHostPlayState (s);

    for (size_t t = 0; t < numAudioPathTypes; ++t)
        if (audioPathCache[0].feeds[t] || audioPathCache[1].feeds[t])
            audioPathCaptures[t]->push (view);

    // The standalone hub only meters: it plays nothing, so a live input (a microphone) cannot
    // feed back through speakers. In a host the hub passes its audio through.
    if (wrapperType == wrapperType_Standalone)
        buffer.clear();
}

void Drak_PluginInstance::onHostPlayState (int screen) noexcept
{
    const auto s = screenIndex (screen);
    auto* hostPlayHead = getPlayHead();

    if (! lufsAutoPlay[s].load() || hostPlayHead == nullptr)
    {
        hostPlaying.store (false);
        return;
    }

    const auto position = hostPlayHead->getPosition();
    if (! position.hasValue())
    {
        hostPlaying.store (false);
        return;
    }

    auto& barrier = s == 0 ? lufsPlayBarrierLeft : lufsPlayBarrierRight;

    if (position->getIsPlaying())
    {
        hostPlaying.store (true);

        if (lufsPlayState[s].load() == playing)
            return;

        lufsPlayState[s].store (playing);
        barrier.setValueFromAudioThread (playing);
        return;
    }

    if (lufsPlayState[s].load() == playing)
    {
        lufsPlayState[s].store (paused);
        barrier.setValueFromAudioThread (paused);
    }

    hostPlaying.store (false);
}

void Drak_PluginInstance::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    clearOutputChannelsAboveMainInput (buffer);
}

bool Drak_PluginInstance::isInputStereo() const
{
    const auto* input = getBus (true, 0);
    return input != nullptr && input->getNumberOfChannels() > 1;
}

bool Drak_PluginInstance::isOutputStereo() const
{
    const auto* output = getBus (false, 0);
    return output != nullptr && output->getNumberOfChannels() > 1;
}
