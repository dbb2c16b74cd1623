#include "AtomicFileWrite.h"
#include "Drak_HubState.h"
#include "Drak_ParamsManager.h"
#include "Drak_PluginInstance.h"

#include <algorithm>

namespace
{
// Each level of a preset tree costs a listing; a link that points back up would otherwise make
// the scan endless.
constexpr int maxPresetFolderDepth = 32;

juce::File& presetFolderOverride()
{
    static juce::File folder;
    return folder;
}

void sortByPathIgnoringCase (juce::Array<juce::File>& files)
{
    std::stable_sort (files.begin(),
                      files.end(),
                      [] (const juce::File& a, const juce::File& b)
                      { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
}

void findPresetFilesBelow (const juce::File& folder, juce::Array<juce::File>& result, int depth)
{
    if (depth > maxPresetFolderDepth || ! folder.isDirectory())
        return;

    auto subfolders = folder.findChildFiles (juce::File::findDirectories, false, "*");
    sortByPathIgnoringCase (subfolders);

    for (const auto& subfolder : subfolders)
        findPresetFilesBelow (subfolder, result, depth + 1);

    auto presets = folder.findChildFiles (juce::File::findFiles, false, Drak_PluginInstance::presetPattern);
    sortByPathIgnoringCase (presets);
    result.addArray (presets);
}
} // namespace

juce::File Drak_PluginInstance::getPresetFolder()
{
    if (presetFolderOverride() != juce::File())
        return presetFolderOverride();

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Audio/Presets/Quorvane/QV Dialrack/");
}

void Drak_PluginInstance::setPresetFolderOverride (const juce::File& folder)
{
    presetFolderOverride() = folder;
}

std::unique_ptr<juce::FileChooser> Drak_PluginInstance::createPresetChooser (const juce::String& title,
                                                                             const juce::File& folder) const
{
    return std::make_unique<juce::FileChooser> (title, folder, presetPattern);
}

void Drak_PluginInstance::findPresetFiles (const juce::File& folder, juce::Array<juce::File>& result)
{
    findPresetFilesBelow (folder, result, 0);
}

bool Drak_PluginInstance::savePresetFile (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return false;

    const auto target = chosen.withFileExtension (presetExtension);

    juce::MemoryBlock data;
    getStateInformation (data);

    if (data.isEmpty())
        return target.deleteFile();

    return AtomicFileWrite::replaceWith (target, data.getData(), data.getSize());
}

bool Drak_PluginInstance::readPresetTree (const juce::File& file,
                                          juce::MemoryBlock& bytes,
                                          juce::ValueTree& tree)
{
    // Only absolute paths name a file; the size is checked before anything is read.
    if (! juce::File::isAbsolutePath (file.getFullPathName()) || ! file.existsAsFile()
        || file.getSize() > (juce::int64) Drak_HubState::maxStateBytes)
        return false;

    if (! file.loadFileAsData (bytes))
        return false;

    tree = Drak_HubState::readTree (bytes.getData(), bytes.getSize());
    return tree.isValid();
}

Drak_PluginInstance::PresetLoadResult Drak_PluginInstance::loadPresetFile (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return PresetLoadResult::unreadable;

    juce::MemoryBlock bytes;
    juce::ValueTree tree;

    if (! readPresetTree (juce::File (path), bytes, tree))
        return PresetLoadResult::unreadable;

    if (! tree.hasType (Drak_HubState::rootType))
    {
        if (showPresetMessage)
            showPresetMessage ("The preset file could not be opened.",
                               "It could be corrupt, from another Quorvane plug-in, or it was written by an "
                               "incompatible version of this plug-in.");

        return PresetLoadResult::otherType;
    }

    beginHardwareBatch();
    paramsManager->loadStateFromData (bytes.getData(), bytes.getSize());
    endHardwareBatch();

    return PresetLoadResult::loaded;
}

bool Drak_PluginInstance::loadDrak1Preset (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return false;

    juce::MemoryBlock bytes;
    juce::ValueTree tree;

    if (! readPresetTree (chosen, bytes, tree) || ! tree.hasType (legacyPresetType))
        return false;

    // The earlier format's mapping onto this table is not known, so the file changes nothing;
    // the bracket still makes the unit receive its whole configuration again.
    beginHardwareBatch();
    endHardwareBatch();

    return true;
}
