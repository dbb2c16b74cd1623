#pragma once

// An editor for the tests that build without the editor library (the processor's and the
// screens'): the processor's factory seam with the least an editor of the hub does for the
// processor (it leaves the list of open editors when it goes).

#include "framework/plugin/QvPluginEditor.h"
#include "hub/processor/Drak_PluginInstance.h"

namespace qvtest
{
struct BareHubEditor : juce::QvPluginEditor
{
    explicit BareHubEditor (Drak_PluginInstance& p) : juce::QvPluginEditor (p), hub (p) { setSize (100, 50); }
    ~BareHubEditor() override { hub.removeOpenEditor (this); }

    static juce::AudioProcessorEditor* make (Drak_PluginInstance& p, Drak_ParamsManager&)
    {
        return new BareHubEditor (p);
    }

    Drak_PluginInstance& hub;
};

/** Installs the bare editor's factory for its lifetime; none afterwards. */
struct ScopedBareEditorFactory
{
    ScopedBareEditorFactory() { Drak_PluginInstance::setEditorFactory (&BareHubEditor::make); }
    ~ScopedBareEditorFactory() { Drak_PluginInstance::setEditorFactory (nullptr); }
};
} // namespace qvtest
