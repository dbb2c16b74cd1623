/*
 * Builds the chooser band, handing the editor and its params manager to the panel.
 */
#include "Drak_PluginEditor_DrakChooser.h"

Drak_PluginEditor::DrakChooser::DrakChooser (Drak_PluginEditor& editor)
    : Drak_ChooserPanel (editor, editor.getParamsManager())
{
}

Drak_PluginEditor::DrakChooser::~DrakChooser() = default;
