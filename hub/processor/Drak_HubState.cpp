/*
 * Builds the hub's state tree from a manager and an identity, passes binary encoding, stream
 * checks and parsing through to juce::QvStateStream, and validates a saved entry's id against its
 * name. createTree appends all snapshot children first, then one settings child.
 */
#include "Drak_HubState.h"

#include "Drak_ParamsManager.h"
#include "framework/core/QvStateStream.h"

const juce::Identifier Drak_HubState::instanceIdProperty ("SHM_INSTANCE_ID");
const juce::Identifier Drak_HubState::instanceLabelProperty ("THIS_INSTANCE_LABEL");
const juce::Identifier Drak_HubState::instanceColourProperty ("THIS_INSTANCE_COLOUR");
const juce::Identifier Drak_HubState::snapshotType ("SNAPSHOT");
const juce::Identifier Drak_HubState::snapshotNumberProperty ("SNAP_NO");
const juce::Identifier Drak_HubState::paramType ("PARAM");
const juce::Identifier Drak_HubState::settingsType ("SETTINGS");
const juce::Identifier Drak_HubState::savedParamType ("NA_PARAM");
const juce::Identifier Drak_HubState::nameProperty ("NAME");
const juce::Identifier Drak_HubState::paramIdProperty ("PARAM_ID");
const juce::Identifier Drak_HubState::valueProperty ("VALUE");

//==============================================================================
juce::ValueTree Drak_HubState::createTree (const Drak_ParamsManager& manager, const Identity& identity)
{
    juce::ValueTree root (rootType);
    root.setProperty (instanceIdProperty, (int) identity.instanceId, nullptr);
    root.setProperty (instanceLabelProperty, identity.label, nullptr);
    root.setProperty (instanceColourProperty, (int) identity.colour, nullptr);

    // One SNAPSHOT per index 0..31, each with a single PARAM for ENGAGE under PARAM_ID 0, holding
    // what a save would hold now.
    for (int n = 0; n < Drak_ParamsManager::numSnapshots; ++n)
    {
        juce::ValueTree param (paramType);
        param.setProperty (nameProperty, "ENGAGE", nullptr);
        param.setProperty (paramIdProperty, 0, nullptr);
        param.setProperty (valueProperty, (double) manager.getSnapshotValueForSaving (n), nullptr);

        juce::ValueTree snapshot (snapshotType);
        snapshot.setProperty (snapshotNumberProperty, n, nullptr);
        snapshot.appendChild (param, nullptr);
        root.appendChild (snapshot, nullptr);
    }

    juce::ValueTree settings (settingsType);

    // Visiting ids upward keeps the entries in increasing id order; ids not saved in state get no
    // entry.
    for (int id = 0; id < Drak_ParamsManager::numParameters; ++id)
    {
        if (! Drak_ParamsManager::isSavedInState (id))
            continue;

        juce::ValueTree entry (savedParamType);
        entry.setProperty (nameProperty, Drak_ParamsManager::getKey (id), nullptr);
        entry.setProperty (paramIdProperty, id, nullptr);
        entry.setProperty (valueProperty, manager.getValueForSaving (id), nullptr);
        settings.appendChild (entry, nullptr);
    }

    root.appendChild (settings, nullptr);
    return root;
}

// Thin wrappers: the format and its limits belong to juce::QvStateStream.
juce::MemoryBlock Drak_HubState::toBinary (const juce::ValueTree& tree)
{
    return juce::QvStateStream::toBinary (tree);
}

bool Drak_HubState::isWellFormedStream (const void* data, size_t sizeInBytes)
{
    return juce::QvStateStream::isWellFormedStream (data, sizeInBytes);
}

juce::ValueTree Drak_HubState::readTree (const void* data, size_t sizeInBytes)
{
    return juce::QvStateStream::readTree (data, sizeInBytes);
}

//==============================================================================
std::optional<juce::int32> Drak_HubState::toInt32 (const juce::var& value)
{
    return juce::QvStateStream::toInt32 (value);
}

int Drak_HubState::savedIdOf (const juce::ValueTree& entry)
{
    // A missing property reads as a void var, which fails the kind checks below.
    const auto& id = entry[paramIdProperty];
    const auto& name = entry[nameProperty];

    // Only integer ids count: a double 3.0 or the text "3" gives -1, as does a name that is not
    // text.
    if (! (id.isInt() || id.isInt64()) || ! name.isString())
        return -1;

    const auto number = (juce::int64) id;
    // Checked in 64 bits before narrowing, so an id like 2^32 + 3 cannot wrap to 3.
    if (number < 0 || number >= Drak_ParamsManager::numParameters)
        return -1;

    // Two ids sharing a key each still match only by their own id, so the name confirms the id but
    // never picks it.
    return Drak_ParamsManager::getKey ((int) number) == name.toString() ? (int) number : -1;
}
