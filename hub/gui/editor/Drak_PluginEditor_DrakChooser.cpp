#include "Drak_PluginEditor_DrakChooser.h"

Drak_PluginEditor::DrakChooser::DrakChooser (Drak_PluginEditor& owner) : editor (owner)
{
    juce::ignoreUnused (editor);
}

Drak_PluginEditor::DrakChooser::~DrakChooser() = default;
