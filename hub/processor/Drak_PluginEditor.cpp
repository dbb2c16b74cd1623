/*
 * Builds the hub's editor, registering its constructing thread as a reader on the hub's own
 * pipelines and undoing both that and its open-editor entry on destruction.
 */
#include "Drak_PluginEditor.h"

#include "Drak_PluginInstance.h"

Drak_PluginEditor::Drak_PluginEditor (Drak_PluginInstance& owner, Drak_ParamsManager& manager)
    : juce::QvPluginEditor (owner), hub (owner), params (manager)
{
    hub.registerReaderThreadOnOwnPipelines (juce::qv::dsp_meter::currentReaderThreadId());
    setSize (designWidth, designHeight);
}

Drak_PluginEditor::~Drak_PluginEditor()
{
    hub.removeOpenEditor (this);
    hub.unregisterReaderThreadOnOwnPipelines (juce::qv::dsp_meter::currentReaderThreadId());
}

void Drak_PluginEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
