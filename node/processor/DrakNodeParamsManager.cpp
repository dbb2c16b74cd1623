/*
 * Builds the node's 65 parameters with their defaults and one hand-over each, and turns them to
 * and from the host's state tree. Saving writes the link controller's identity, then the key,
 * index and value of every saved index. It prefers a value that was handed over but not yet
 * delivered. Loading checks that the bytes form one tree of the node's type, writes the identity
 * to the link controller and reconnects it. It then routes each saved entry, found by key, through
 * its hand-over according to that index's load rule.
 */
#include "DrakNodeParamsManager.h"

#include "DrakNodePluginInstance.h"
#include "framework/core/QvStateStream.h"
#include "node/link/DrakNode_ShmWriter.h"
#include "node/params/DrakNodeParamIds.h"

#include <cmath>

const juce::Identifier DrakNodeParamsManager::nodeIdProperty ("SHM_NODE_INSTANCE_ID");
const juce::Identifier DrakNodeParamsManager::nodeLabelProperty ("SHM_NODE_INSTANCE_LABEL");
const juce::Identifier DrakNodeParamsManager::nodeColourProperty ("SHM_NODE_INSTANCE_COLOUR");
const juce::Identifier DrakNodeParamsManager::settingsType ("SETTINGS");
const juce::Identifier DrakNodeParamsManager::savedParamType ("NA_PARAM");
const juce::Identifier DrakNodeParamsManager::nameProperty ("NAME");
const juce::Identifier DrakNodeParamsManager::paramIdProperty ("PARAM_ID");
const juce::Identifier DrakNodeParamsManager::valueProperty ("VALUE");

DrakNodeParamsManager::DrakNodeParamsManager (DrakNodePluginInstance& owningProcessor)
    : processor (owningProcessor)
{
    // Parameters and hand-overs are added in the same index order, so handOvers[index] serves
    // parameter index.
    for (int index = 0; index < DrakNodeParamId::numParameters; ++index)
    {
        addNonAutomatableParameter (getDefaultValue (index));
        handOvers.add (new juce::ThreadBarierNonAutomatableParameter (this, index));
    }
}

DrakNodeParamsManager::~DrakNodeParamsManager()
{
    // Cleared here because each hand-over was built with this manager, whose parameters the base
    // destructor destroys.
    handOvers.clear(); // last to first, before the base destroys the parameters
}

//==============================================================================
juce::var DrakNodeParamsManager::getValueForSaving (int index) const
{
    juce::var value;

    // A save straight after a load, before the message thread delivers the values, still writes
    // the loaded ones.
    if (auto* handOver = getHandOver (index))
        if (handOver->copyPendingValue (value))
            return value;

    return getNonAutomatableValue (index);
}

juce::ValueTree DrakNodeParamsManager::createStateTree() const
{
    const auto& link = processor.getShmWriter();

    juce::ValueTree root (stateType);
    root.setProperty (nodeIdProperty, (int) link.getCurrentNodeId(), nullptr);
    root.setProperty (nodeLabelProperty, link.getFinalLabel(), nullptr);
    root.setProperty (nodeColourProperty, (int) link.getColour(), nullptr);

    juce::ValueTree settings (settingsType);

    for (int index = 0; index < DrakNodeParamId::numParameters; ++index)
    {
        // Indices that are not saved leave no entry, so on load they keep their current values.
        if (! isSavedInState (index))
            continue;

        juce::ValueTree entry (savedParamType);
        entry.setProperty (nameProperty, getKey (index), nullptr);
        entry.setProperty (paramIdProperty, index, nullptr);
        entry.setProperty (valueProperty, getValueForSaving (index), nullptr);
        settings.appendChild (entry, nullptr);
    }

    root.appendChild (settings, nullptr);
    return root;
}

void DrakNodeParamsManager::saveState (juce::MemoryBlock& destination) const
{
    destination = juce::QvStateStream::toBinary (createStateTree());
}

//==============================================================================
bool DrakNodeParamsManager::loadState (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return false;

    const auto tree = juce::QvStateStream::readTree (data, (size_t) sizeInBytes);
    if (! tree.isValid() || ! tree.hasType (stateType))
        return false;

    // A missing or unusable identity property reads as 0 or an empty label.
    const auto nodeId = juce::QvStateStream::toInt32 (tree[nodeIdProperty]).value_or (0);
    const auto& labelValue = tree[nodeLabelProperty];
    const auto label = labelValue.isString() ? labelValue.toString() : juce::String();
    const auto colour = juce::QvStateStream::toInt32 (tree[nodeColourProperty]).value_or (0);

    auto& link = processor.getShmWriter();
    // The identity is written and the link reconnected before any setting is handed over.
    link.setPersistentNodeId ((juce::uint32) nodeId);
    link.setStoredLabel (label);
    link.setColour ((juce::uint32) colour);
    link.connect (true);

    // Only children of the SETTINGS type are read. Their entries are applied in tree order, so
    // with a duplicate key the later entry's value is handed over last.
    for (const auto& child : tree)
        if (child.hasType (settingsType))
            for (const auto& entry : child)
                applySavedEntry (entry);

    return true;
}

void DrakNodeParamsManager::applySavedEntry (const juce::ValueTree& entry)
{
    // Entries are matched by key text, not by the saved PARAM_ID; an unknown key is dropped.
    const auto index = findIndexOfKey (entry[nameProperty].toString());
    if (index < 0)
        return;

    auto* handOver = getHandOver (index);
    if (handOver == nullptr)
        return;

    switch (getLoadRule (index))
    {
        // The saved value is ignored and the default handed over, even when no value was stored.
        case LoadRule::defaultValue:
            handOver->setValue (getDefaultValue (index));
            return;

        case LoadRule::value:
        {
            const auto* stored = entry.getPropertyPointer (valueProperty);
            if (stored == nullptr)
                return; // the current value stays

            // a number that is not finite would reach the engines' settings as it is
            if (stored->isDouble() && ! std::isfinite ((double) *stored))
                handOver->setValue (getDefaultValue (index));
            else
                handOver->setValue (*stored);
            return;
        }

        // Identity keys are carried by the root's properties, which were applied above.
        case LoadRule::identity:
        case LoadRule::skip:
            return;
    }
}
