#pragma once

#include "framework/CommandManager.h"
#include "framework/QvPluginInstance.h"

class Drak_ParamsManager;

/** The hub's audio processor: the object the host creates when it loads "QV Dialrack".

    Thread contract: processBlock and processBlockBypassed run on the host's audio thread and
    neither allocate, lock nor wait; everything else follows JUCE's AudioProcessor rules.
*/
class Drak_PluginInstance
    : public juce::QvPluginInstance
    , public juce::CommandManager
{
public:
    Drak_PluginInstance();
    ~Drak_PluginInstance() override;

    Drak_ParamsManager& getDrakParamsManager() const noexcept;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::QvPluginInstance::processBlock;
    using juce::QvPluginInstance::processBlockBypassed;

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    /** True when the main output bus carries more than one channel. */
    bool isOutputStereo() const;

    static BusesProperties makeBusesProperties();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_PluginInstance)
};
