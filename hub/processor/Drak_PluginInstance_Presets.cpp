#include "AtomicFileWrite.h"
#include "Drak_HubState.h"
#include "Drak_ParamsManager.h"
#include "Drak_PluginInstance.h"
#include "hub/params/Drak_ParamIds.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace
{
// Bounds the recursion on a tree that is really this deep; links cannot make the walk endless,
// since no real folder is listed twice.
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

/** The folder's path with every link resolved; empty when it cannot be resolved. */
std::string realPathOf (const juce::File& folder)
{
    char* resolved = ::realpath (folder.getFullPathName().toRawUTF8(), nullptr);

    if (resolved == nullptr)
        return {};

    std::string path (resolved);
    std::free (resolved);
    return path;
}

using PresetFolder = Drak_PluginInstance::PresetFolder;

/** False when the folder was listed before (or cannot be), so the caller drops it. */
bool scanPresetFolderBelow (const juce::File& folder,
                            PresetFolder& level,
                            std::set<std::string>& listed,
                            int depth)
{
    if (depth > maxPresetFolderDepth || ! folder.isDirectory())
        return false;

    const auto realPath = realPathOf (folder);
    if (realPath.empty() || ! listed.insert (realPath).second)
        return false;

    level.folder = folder;

    auto subfolders = folder.findChildFiles (juce::File::findDirectories, false, "*");
    sortByPathIgnoringCase (subfolders);

    for (const auto& subfolder : subfolders)
    {
        PresetFolder below;
        if (scanPresetFolderBelow (subfolder, below, listed, depth + 1)
            && (! below.presets.isEmpty() || ! below.subfolders.empty()))
            level.subfolders.push_back (std::move (below));
    }

    level.presets = folder.findChildFiles (juce::File::findFiles, false, Drak_PluginInstance::presetPattern);
    sortByPathIgnoringCase (level.presets);
    return true;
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

Drak_PluginInstance::PresetFolder Drak_PluginInstance::scanPresetFolder (const juce::File& folder)
{
    PresetFolder top;
    std::set<std::string> listed;

    if (! scanPresetFolderBelow (folder, top, listed, 0))
        top = PresetFolder { folder, {}, {} };

    return top;
}

juce::Array<juce::File> Drak_PluginInstance::PresetFolder::presetsInOrder() const
{
    juce::Array<juce::File> result;

    for (const auto& below : subfolders)
        result.addArray (below.presetsInOrder());

    result.addArray (presets);
    return result;
}

void Drak_PluginInstance::findPresetFiles (const juce::File& folder, juce::Array<juce::File>& result)
{
    result.addArray (scanPresetFolder (folder).presetsInOrder());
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

    // The file's own "SELECTED PRESET" names what was selected when it was saved; handed over
    // after the loaded values, this file is the selection once they have arrived.
    if (auto* selection = paramsManager->getBarrier (Drak_ParamId::selectedPreset))
        selection->setValue (path);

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
