#pragma once

#include "QvPluginInstance.h"

namespace juce
{
/** The editor base of every plug-in of the suite. Besides JUCE's editor it keeps a list of
    editor-local values that behave like the manager's non-automatable parameters: each has its
    own listener list, and every set notifies, with no comparison to the old value.

    Thread contract: message thread only.
*/
class QvPluginEditor : public AudioProcessorEditor
{
public:
    explicit QvPluginEditor (QvPluginInstance& owner);
    ~QvPluginEditor() override;

    /** Ignored unless 0 <= index < count. Stores the value, then calls every listener of the record
        except the excluded one, first registered first. */
    virtual void setEditorParameter (QvParamsManager::NonAutomatableParamListener* excluded,
                                     int index,
                                     const var& value);

    /** Appends a record; its index is the previous count. */
    void addEditorParameter (const var& initialValue);

    /** A copy of the value, or the integer -1 for an index outside the list. */
    var getEditorParameter (int index) const;

    int getNumEditorParameters() const noexcept { return editorParameters.size(); }

    /** Same rules as QvParamsManager::addNonAutomatableParamListener; the handle undoes the
        registration, and does nothing once the editor's parameters are gone. */
    [[nodiscard]] QvParamsManager::NonAutomatableListenerHandle
        addEditorParameterListener (QvParamsManager::NonAutomatableParamListener* listener,
                                    int index,
                                    bool skipInitialCall = false);

    void clearEditorParameters();

    /** Names the editor value that holds the window's display scale (a number, 1 at design size);
        negative when the editor keeps none. The index is not checked against the list; what an index
        past the list means is up to each reader. */
    void setScaleParameterIndex (int index) noexcept { scaleParameterIndex = index; }
    int getScaleParameterIndex() const noexcept { return scaleParameterIndex; }

private:
    OwnedArray<QvParamsManager::NonAutomatableParameter> editorParameters;
    int scaleParameterIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvPluginEditor)
};

} // namespace juce
