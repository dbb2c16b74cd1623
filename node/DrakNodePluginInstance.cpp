#include "DrakNodePluginInstance.h"

DrakNodePluginInstance::BusesProperties DrakNodePluginInstance::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);
}

DrakNodePluginInstance::DrakNodePluginInstance()
    : juce::QvPluginInstance (std::make_unique<juce::QvParamsManager>(),
                              makeBusesProperties(),
                              "QV Dialrack Node")
{
}

DrakNodePluginInstance::~DrakNodePluginInstance() = default;

bool DrakNodePluginInstance::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.isEmpty() || layouts.outputBuses.isEmpty())
        return false;

    const auto in = layouts.getMainInputChannels();
    const auto out = layouts.getMainOutputChannels();
    return (in == 1 && out == 1) || ((in == 1 || in == 2) && out == 2);
}

void DrakNodePluginInstance::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // The node only measures; the audio passes unchanged.
}

void DrakNodePluginInstance::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    clearOutputChannelsAboveMainInput (buffer);
}
