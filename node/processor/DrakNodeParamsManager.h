#pragma once

#include "framework/core/CommandManager.h"
#include "framework/core/QvParamsManager.h"
#include "framework/core/ThreadBarierNonAutomatableParameter.h"

#include <juce_data_structures/juce_data_structures.h>

class DrakNodePluginInstance;

/** The node's parameter store: 65 non-automatable parameters, addressed by index, each with a
    hand-over that a state load (any thread) sets it through; and the node's host state, a
    ValueTree "QV_DIALRACK_NODE_1_0_0_BUILD" holding the link controller's identity and the saved
    parameters.

    Thread contract: parameters change on the message thread only (QvParamsManager's contract).
    saveState and loadState run on the host's calling thread: saving copies values; loading
    writes the link controller's identity at once and hands every value over, so the parameters
    change later on the message thread. State bytes come from outside and are checked whole
    before anything is applied.
*/
class DrakNodeParamsManager
    : public juce::QvParamsManager
    , public juce::CommandListener
{
public:
    static constexpr const char* stateType = "QV_DIALRACK_NODE_1_0_0_BUILD";
    static const juce::Identifier nodeIdProperty;
    static const juce::Identifier nodeLabelProperty;
    static const juce::Identifier nodeColourProperty;
    static const juce::Identifier settingsType;
    static const juce::Identifier savedParamType;
    static const juce::Identifier nameProperty;
    static const juce::Identifier paramIdProperty;
    static const juce::Identifier valueProperty;

    /** What a state entry of a parameter's key does on load. */
    enum class LoadRule
    {
        value, // the saved value is handed over
        defaultValue, // the parameter's default is handed over
        identity, // skipped: the identity properties carry it
        skip
    };

    /** The processor is only stored: the manager is built before the rest of it. */
    explicit DrakNodeParamsManager (DrakNodePluginInstance& processor);
    ~DrakNodeParamsManager() override;

    /** The default of indices 0 to 63; the integer -1 for any other index (64 included). */
    static juce::var getDefaultValue (int index);
    /** The key text of an index of the table, or an empty text. */
    static juce::String getKey (int index);
    /** The index whose key equals the text exactly, or -1. */
    static int findIndexOfKey (const juce::String& key);
    static bool isSavedInState (int index) noexcept;
    static LoadRule getLoadRule (int index) noexcept;

    /** The state tree: identity from the link controller, then every saved parameter. */
    juce::ValueTree createStateTree() const;
    void saveState (juce::MemoryBlock& destination) const;

    /** Applies a state. Bytes that are not one well-formed tree of the node's type change
        nothing and give false. */
    bool loadState (const void* data, int sizeInBytes);

    /** Declines every command, so the processor's fallback sees those no editor takes. */
    bool handleCommand (const juce::QvCommand&) override { return false; }

    juce::ThreadBarierNonAutomatableParameter* getHandOver (int index) const noexcept
    {
        return handOvers[index];
    }

private:
    /** The value a save writes: one handed over and not yet delivered, else the current one. */
    juce::var getValueForSaving (int index) const;
    void applySavedEntry (const juce::ValueTree& entry);

    DrakNodePluginInstance& processor;
    juce::OwnedArray<juce::ThreadBarierNonAutomatableParameter> handOvers; // deleted last to first

    JUCE_DECLARE_NON_COPYABLE (DrakNodeParamsManager)
};
