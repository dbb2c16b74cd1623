/*
 * Builds the node's processor on a fresh parameter manager and the buses from makeBusesProperties;
 * processBlock leaves the buffer untouched, and a bypassed block goes through
 * clearOutputChannelsAboveMainInput.
 */
#include "DrakNodePluginInstance.h"

DrakNodePluginInstance::DrakNodePluginInstance()
    : juce::QvPluginInstance (std::make_unique<juce::QvParamsManager>(),
                              makeBusesProperties(),
                              "QV Dialrack Node")
{
}

DrakNodePluginInstance::~DrakNodePluginInstance() = default;

void DrakNodePluginInstance::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // The node only measures; the audio passes unchanged.
}

void DrakNodePluginInstance::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    clearOutputChannelsAboveMainInput (buffer);
}
