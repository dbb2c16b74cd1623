#include "Drak_PluginInstance.h"

#include "Drak_ParamsManager.h"

Drak_PluginInstance::BusesProperties Drak_PluginInstance::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);
}

Drak_PluginInstance::Drak_PluginInstance()
    : juce::QvPluginInstance (std::make_unique<Drak_ParamsManager> (this),
                              makeBusesProperties(),
                              "QV Dialrack")
{
    // Registered first, so every later listener (editor components) sees a command before it.
    addCommandListener (&getDrakParamsManager());
}

Drak_PluginInstance::~Drak_PluginInstance() { removeCommandListener (&getDrakParamsManager()); }

Drak_ParamsManager& Drak_PluginInstance::getDrakParamsManager() const noexcept
{
    return static_cast<Drak_ParamsManager&> (getParamsManager());
}

bool Drak_PluginInstance::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannels();
    const auto out = layouts.getMainOutputChannels();
    return (in == 1 && out == 1) || (in == 1 && out == 2) || (in == 2 && out == 2);
}

void Drak_PluginInstance::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // The hub only measures; the audio passes unchanged.
}

void Drak_PluginInstance::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    clearOutputChannelsAboveMainInput (buffer);
}

bool Drak_PluginInstance::isOutputStereo() const
{
    const auto* output = getBus (false, 0);
    return output != nullptr && output->getNumberOfChannels() > 1;
}
