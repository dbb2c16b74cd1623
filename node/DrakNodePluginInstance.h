#pragma once

#include "framework/CommandManager.h"
#include "framework/QvPluginInstance.h"

/** The node's audio processor: the object a host creates for "QV Dialrack Node" on a track.

    Thread contract: processBlock and processBlockBypassed run on the host's audio thread and
    neither allocate, lock nor wait; everything else follows JUCE's AudioProcessor rules.
*/
class DrakNodePluginInstance
    : public juce::QvPluginInstance
    , public juce::CommandManager
{
public:
    DrakNodePluginInstance();
    ~DrakNodePluginInstance() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::QvPluginInstance::processBlock;
    using juce::QvPluginInstance::processBlockBypassed;

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrakNodePluginInstance)
};
