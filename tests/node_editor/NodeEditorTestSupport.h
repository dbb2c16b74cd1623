#pragma once

#include "NodeLinkTestSupport.h"
#include "QvGuiTestHarness.h"
#include "QvMessagePump.h"
#include "node/editor/DrakNodeAudioProcessorEditor.h"
#include "node/params/DrakNodeParamIds.h"
#include "node/processor/DrakNodePluginInstance.h"

#include <memory>

namespace nodetest
{
/** A node processor and, once opened, its editor made the way a host makes it (the processor's
    active editor). The editor goes before the processor. Fixtures put LinkTest first, so the node
    sees a segment name of the test's own and never a hub running elsewhere on the machine. */
struct EditorFixture
{
    EditorFixture() { DrakNodeAudioProcessorEditor::install(); }

    std::unique_ptr<DrakNodePluginInstance> node = std::make_unique<DrakNodePluginInstance>();
    std::unique_ptr<DrakNodeAudioProcessorEditor> editor;

    ~EditorFixture()
    {
        close();
        node.reset();
    }

    DrakNodeAudioProcessorEditor& open()
    {
        editor.reset (dynamic_cast<DrakNodeAudioProcessorEditor*> (node->createEditorIfNeeded()));
        return *editor;
    }

    void close()
    {
        editor.reset();
        qvtest::pumpPending();
    }

    juce::QvParamsManager& params() const { return node->getNodeParams(); }
    juce::var get (int index) const { return params().getNonAutomatableValue (index); }
    void set (int index, const juce::var& value) { params().setNonAutomatableValue (nullptr, index, value); }
};

/** Records the values set for one parameter. */
struct SetRecorder : juce::QvParamsManager::NonAutomatableParamListener
{
    SetRecorder (juce::QvParamsManager& params, int index)
        : handle (params.addNonAutomatableParamListener (this, index, true))
    {
    }

    void nonAutomatableParamValueChanged (int, const juce::var& value) override { values.add (value); }

    juce::Array<juce::var> values;
    juce::QvParamsManager::NonAutomatableListenerHandle handle;
};
} // namespace nodetest
