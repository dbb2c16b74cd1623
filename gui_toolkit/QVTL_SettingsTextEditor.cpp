/*
 * Builds a framed text field around an editable label: the label's change callback stores the
 * committed text before running onTextChange, and resized fits the label into the shared frame's
 * field with the frame's font.
 */
#include "QVTL_SettingsTextEditor.h"

#include "QVTL_Colours.h"
#include "QvWidgetStyle.h"

using namespace juce;

QVTL_SettingsTextEditor::QVTL_SettingsTextEditor (int tag) : ownerTag (tag)
{
    label.setName ({});
    label.setText ({}, dontSendNotification);
    qv::setBareLabelColours (label,
                             QVTL_GuiColours[QVTL_GuiColourId::text],
                             QVTL_GuiColours[QVTL_GuiColourId::editingText]);
    label.setEditable (true, false, true);
    label.onTextChange = [this]
    {
        // Stored first, so onTextChange already reads the new text through getCurrentText.
        currentText = label.getText();
        if (onTextChange)
            onTextChange();
    };
    addAndMakeVisible (label);
}

void QVTL_SettingsTextEditor::resized()
{
    layout.layOut (getWidth(), getHeight());
    label.setBounds (layout.field.toNearestInt());
    label.setFont (layout.font);
    label.setJustificationType (Justification::centred);
}

void QVTL_SettingsTextEditor::paint (Graphics& g) { layout.paint (g); }
