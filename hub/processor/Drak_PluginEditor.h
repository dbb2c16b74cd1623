#pragma once

#include "framework/plugin/QvPluginEditor.h"

class Drak_PluginInstance;
class Drak_ParamsManager;

/** The hub's editor window.

    This is the part the hub processor relies on: built only by the processor's createEditor,
    it registers the message thread as a reader of every pipeline of the hub's own measurement
    and, when it goes, clears that registration and removes itself from the processor's list of
    open editors. The window's contents (menu bar, screens, chooser panel) belong to the editor
    shell and arrive with it.

    Thread contract: message thread only.
*/
class Drak_PluginEditor : public juce::QvPluginEditor
{
public:
    static constexpr int designWidth = 1224;
    static constexpr int designHeight = 673; // menu bar, main view and chooser panel

    Drak_PluginEditor (Drak_PluginInstance& processor, Drak_ParamsManager& params);
    ~Drak_PluginEditor() override;

    void paint (juce::Graphics& g) override;

    Drak_PluginInstance& getProcessor() const noexcept { return hub; }
    Drak_ParamsManager& getParamsManager() const noexcept { return params; }

private:
    Drak_PluginInstance& hub;
    Drak_ParamsManager& params;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_PluginEditor)
};
