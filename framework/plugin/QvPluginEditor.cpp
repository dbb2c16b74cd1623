/*
 * Keeps the editor's local values as owned records in index order and hands every set to the
 * manager's listener loop, so a record's listeners are called the same way a non-automatable
 * parameter's are; clearing the list, which the destructor also does, frees each record with its
 * listener list.
 */
#include "QvPluginEditor.h"

namespace juce
{
QvPluginEditor::QvPluginEditor (QvPluginInstance& owner) : AudioProcessorEditor (owner) {}

QvPluginEditor::~QvPluginEditor() { clearEditorParameters(); }

void QvPluginEditor::setEditorParameter (QvParamsManager::NonAutomatableParamListener* excluded,
                                         int index,
                                         const var& value)
{
    // OwnedArray's operator[] yields null for any index outside 0 to size minus 1, which is how an
    // out-of-range index is ignored.
    auto* record = editorParameters[index];
    if (record == nullptr)
        return;

    record->value = value;
    // Listeners get a copy taken after the store, so a listener that sets this record again during
    // the loop does not change what the remaining listeners receive.
    const var delivered (record->value);

    QvParamsManager::callListeners (record->listeners,
                                    excluded,
                                    [index, &delivered] (QvParamsManager::NonAutomatableParamListener& l)
                                    { l.nonAutomatableParamValueChanged (index, delivered); });
}

void QvPluginEditor::addEditorParameter (const var& initialValue)
{
    auto* record = editorParameters.add (new QvParamsManager::NonAutomatableParameter());
    record->value = initialValue;
}

var QvPluginEditor::getEditorParameter (int index) const
{
    if (auto* record = editorParameters[index])
        return record->value;

    return var (-1);
}

QvParamsManager::NonAutomatableListenerHandle
    QvPluginEditor::addEditorParameterListener (QvParamsManager::NonAutomatableParamListener* listener,
                                                int index,
                                                bool skipInitialCall)
{
    if (auto* record = editorParameters[index])
        return record->addListener (listener, index, skipInitialCall);

    // A default handle, since no record exists at that index to register with.
    return {};
}

void QvPluginEditor::clearEditorParameters() { editorParameters.clear(); }

} // namespace juce
