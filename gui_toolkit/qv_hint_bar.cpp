/*
 * Shows the text of one non-automatable parameter in a strip that ignores the mouse. The
 * constructor registers for that parameter, and the registration handle, destroyed with the bar,
 * ends the registration. A change to that index replaces the text and applies the tags again. Each
 * resize recomputes the font from the enclosing editor's scale.
 */
#include "qv_hint_bar.h"
#include "QVTL_Colours.h"

#include "framework/plugin/QvPluginEditor.h"

namespace juce
{
qv_hint_bar::qv_hint_bar (QvParamsManager& paramsToUse, int textIndex)
    : params (paramsToUse), textParamIndex (textIndex)
{
    setInterceptsMouseClicks (false, false);

    registration = params.addNonAutomatableParamListener (this, textParamIndex);

    // The editor background and backgroundColour's default come from the same role, so the strip
    // and the text area match until backgroundColour is changed.
    text.editor.setColour (TextEditor::backgroundColourId,
                           QVTL_RoleColours[QVTL_RoleColourId::plainBackground]);
    text.applyTags();
    text.editor.setColour (TextEditor::textColourId, QVTL_RoleColours[QVTL_RoleColourId::plainText]);
    text.applyTags();

    addAndMakeVisible (text);
}

qv_hint_bar::~qv_hint_bar() = default;

void qv_hint_bar::paint (Graphics& g) { g.fillAll (backgroundColour); }

void qv_hint_bar::resized()
{
    text.setBounds (0, 0, getWidth(), getHeight());

    float height = 14.0f;
    if (auto* editor = findParentComponentOfClass<QvPluginEditor>())
    {
        const int scaleIndex = editor->getScaleParameterIndex();
        // A negative index keeps 14 px. An index past the editor's values gives 0, which the clamp
        // below lifts to 0.1. A scale of 1.5 gives 21 px.
        if (scaleIndex >= 0)
            height = scaleIndex < editor->getNumEditorParameters()
                         ? 14.0f * (float) (double) editor->getEditorParameter (scaleIndex)
                         : 0.0f;
    }

    text.baseFont = Font (jlimit (0.1f, 10000.0f, height));
    text.resetTags();
    text.applyTags();
    resizedHook();
}

void qv_hint_bar::nonAutomatableParamValueChanged (int index, const var& value)
{
    if (index != textParamIndex)
        return;

    // Passing false means setting the text sends no change message from the text editor.
    text.editor.setText (value.toString(), false);
    text.applyTags();
    repaint();
}

} // namespace juce
