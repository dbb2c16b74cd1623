// The menu bar's preset controls: the list, the preset menu, the selection and the arrows.

#include "Drak_MenuBar.h"

#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"

Drak_PluginInstance::PresetFolder Drak_MenuBar::rescanPresets()
{
    auto tree = Drak_PluginInstance::scanPresetFolder (Drak_PluginInstance::getPresetFolder());

    presetList.clearQuick();
    for (const auto& preset : tree.presetsInOrder())
        presetList.add (preset.getFullPathName());

    return tree;
}

void Drak_MenuBar::openPresetMenu()
{
    const auto tree = rescanPresets();

    discardMenu (presetMenu);
    presetMenu = std::make_unique<juce::PopupMenu>();
    addPresetFiles (*presetMenu, tree);

    // The actions run after the menu has closed, possibly after the bar has gone.
    const juce::Component::SafePointer<Drak_MenuBar> bar (this);

    presetMenu->addSeparator();
    presetMenu->addItem ("Save as...",
                         [bar]
                         {
                             if (bar != nullptr)
                                 bar->postCommand (Drak_PluginInstance::savePresetCommand);
                         });
    presetMenu->addItem ("Open preset from file...",
                         [bar]
                         {
                             if (bar != nullptr)
                                 bar->postCommand (Drak_PluginInstance::loadPresetCommand);
                         });
    presetMenu->addItem ("Show preset folder...",
                         [] { Drak_PluginInstance::getPresetFolder().revealToUser(); });

    presetMenu->setLookAndFeel (&popupLook);
    presetMenu->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetNameButton));
}

void Drak_MenuBar::addPresetFiles (juce::PopupMenu& menu, const Drak_PluginInstance::PresetFolder& level)
{
    // The scan keeps only sub-folders that hold a preset, so none of them gives an empty sub-menu.
    for (const auto& below : level.subfolders)
    {
        juce::PopupMenu subMenu;
        addPresetFiles (subMenu, below);
        menu.addSubMenu (below.folder.getFileName(), subMenu);
    }

    for (const auto& preset : level.presets)
        menu.addItem (
            preset.getFileNameWithoutExtension(),
            [bar = juce::Component::SafePointer<Drak_MenuBar> (this), path = preset.getFullPathName()]
            {
                if (bar != nullptr)
                    bar->selectPreset (path);
            });
}

void Drak_MenuBar::selectPreset (const juce::String& path)
{
    // Files chosen elsewhere are loaded through the processor's commands, never from here.
    const int index = presetList.indexOf (path);
    if (index < 0)
        return;

    currentPresetIndex = index;
    params.setNonAutomatableValue (this, Drak_ParamId::selectedPreset, path);
    presetNameButton.setText (juce::File (path).getFileNameWithoutExtension());
    presetNameButton.repaint();

    processor.loadPresetFile (path);
}

void Drak_MenuBar::selectPreviousPreset() { stepPreset (false); }

void Drak_MenuBar::selectNextPreset() { stepPreset (true); }

void Drak_MenuBar::stepPreset (bool forward)
{
    const int size = presetList.size();

    if (size == 0)
    {
        currentPresetIndex = -1;
        return;
    }

    // From before the list both arrows take the first preset, from beyond it (after a rescan
    // found fewer presets) both take the last.
    const int last = size - 1;
    int target;

    if (currentPresetIndex < 0)
        target = 0;
    else if (currentPresetIndex > last)
        target = last;
    else
        target = juce::jlimit (0, last, currentPresetIndex + (forward ? 1 : -1));

    if (target == currentPresetIndex)
        return;

    selectPreset (presetList[target]);
}

void Drak_MenuBar::showPresetName (const juce::String& selected)
{
    currentPresetIndex = -1;
    auto name = juce::String (defaultPresetName);

    // The value may come from a host state or a preset file: only an absolute path names a file.
    if (selected != defaultPresetName && juce::File::isAbsolutePath (selected))
    {
        const juce::File file (selected);

        if (const int index = presetList.indexOf (file.getFullPathName()); index >= 0)
        {
            currentPresetIndex = index;
            name = file.getFileNameWithoutExtension();
        }
    }

    presetNameButton.setText (name);
    presetNameButton.repaint();
}
