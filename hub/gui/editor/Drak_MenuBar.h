#pragma once

#include "Drak_MenuBarHost.h"

#include "framework/core/CommandManager.h"
#include "framework/core/QvParamsManager.h"
#include "gui_toolkit/PopupMenu_LAF.h"
#include "gui_toolkit/QvMainMenu.h"
#include "gui_toolkit/QvStdLinearSlider.h"
#include "hub/hardware/link/Drak_HidManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <cstdint>
#include <memory>
#include <vector>

class Drak_ParamsManager;

/** The strip along the top of the hub's editor. Shown: the main-menu button, the meter-chooser
    toggle, the unit's screen-brightness slider and the USB button with the device chooser.
    Built, wired to their commands and parameters, but hidden: the snapshot selector, undo, redo,
    "Copy", "Paste", "Reset" and the preset controls; the "Select Reference Audio" toggle is built
    and wired but never added.

    Presets: the list of preset files (the processor's scan of the preset folder, in its order),
    the current index into it (-1 when the selected preset is not in it), the preset menu and the
    arrows. Only a listed preset is ever selected and loaded.

    Devices: one chooser row per unit that the device manager lists, carrying the unit's 64-bit
    connection identifier; the chooser's item ids are the row numbers from 1. The USB button is
    steady in the connected colour while "IS CONNECTED" is set, blinks while units are listed but
    none is connected, and is idle otherwise. The bar holds a counted reference on the device
    manager for its lifetime.

    Thread contract: message thread only. Menu results and menu actions that arrive after the bar
    has gone are dropped.
*/
class Drak_MenuBar
    : public juce::QvMainMenu
    , public juce::QvParamsManager::AutomatableParamListener
    , public juce::QvParamsManager::NonAutomatableParamListener
    , public Drak_HidManager::ConnectionListListener
    , public juce::CommandListener
{
public:
    // Main-menu item ids.
    static constexpr int recallHardwareItem = 15;
    static constexpr int loadDrak1Item = 16;
    static constexpr int savePresetItem = 300;
    static constexpr int loadPresetItem = 301;
    static constexpr int setVersionItem = 302;
    static constexpr int versionItem = 100;

    static constexpr const char* versionText = "1.0.0.19";
    static constexpr const char* setVersionCommand = "Set version to initial";
    static constexpr const char* defaultPresetName = "Default";
    static constexpr const char* usbHint =
        "Here you can choose which one of your limiters hardware you want to connect to.";
    static constexpr const char* rowTextPrefix = "QV Dialrack, connection ID: ";

    explicit Drak_MenuBar (Drak_MenuBarHost& editor);
    ~Drak_MenuBar() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void openMenu() override;
    void handleMenuResult (int itemId) override;
    void openDeviceSelector() override;

    void onAutomatableParamValueChanged (int, float) override {}
    void onAutomatableParamGestureChanged (int, bool) override {}
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;
    void connectionListChanged() override;

    /** Takes "showDeviceSelector" (opening the chooser only while the bar has never made it) and
        leaves every other command. */
    bool handleCommand (const juce::QvCommand& command) override;

    //==============================================================================
    /** Rebuilds the preset list from the preset folder; returns the scanned tree, from which the
        preset menu is built, so menu and list always agree. */
    Drak_PluginInstance::PresetFolder rescanPresets();

    /** The preset-name button's action: rescans, then shows one sub-menu per folder holding
        presets, one item per preset, and "Save as...", "Open preset from file..." and "Show preset
        folder...". */
    void openPresetMenu();

    /** Fills one level of the preset menu from the scanned tree. */
    void addPresetFiles (juce::PopupMenu& menu, const Drak_PluginInstance::PresetFolder& level);

    /** Selects and loads a preset of the list: the current index, parameter "SELECTED PRESET" (with
        the bar left out) and the name follow it. A path that is not in the list does nothing. */
    void selectPreset (const juce::String& path);

    /** The arrows: one step along the list; from outside it, the nearest end. Nothing is loaded
        again when the index would not move. */
    void selectPreviousPreset();
    void selectNextPreset();

    const juce::StringArray& getPresetList() const noexcept { return presetList; }
    int getCurrentPresetIndex() const noexcept { return currentPresetIndex; }

    //==============================================================================
    /** One unit's row in the device chooser: its connection identifier, and a "CONNECT" or
        "DISCONNECT" button when that can act. Clicking beside the button does nothing. */
    class DeviceComponent : public juce::PopupMenu::CustomComponent
    {
    public:
        DeviceComponent (Drak_MenuBar& bar, std::int64_t connectionId, bool disconnect, bool enabled);
        ~DeviceComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void getIdealSize (int& idealWidth, int& idealHeight) override;

        std::int64_t getConnectionId() const noexcept { return connectionId; }

        /** Set for the unit this hub is connected to (an enabled "DISCONNECT"); drawn in blue. */
        bool isThisHubsUnit() const noexcept { return thisHubsUnit; }

        juce::TextButton& getButton() noexcept { return button; }
        juce::String getText() const;

    private:
        const std::int64_t connectionId;
        bool thisHubsUnit = false;
        juce::TextButton button;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceComponent)
    };

    using DeviceList = std::vector<Drak_HidManager::DeviceListItem>;

    /** The device manager's list now (empty without a manager). */
    DeviceList getDeviceList() const;

    /** Refills the chooser with one row per unit of the list and shows it from the USB button;
        openDeviceSelector does this with the manager's list. */
    void showDeviceChooser (const DeviceList& units);

    /** The row buttons' actions. */
    void connectToUnit (std::int64_t connectionId);
    void disconnectFromUnit();

    //==============================================================================
    /** The menus as the bar last built them; null before their first opening. */
    const juce::PopupMenu* getMainMenu() const noexcept { return mainMenu.get(); }
    const juce::PopupMenu* getPresetMenu() const noexcept { return presetMenu.get(); }
    const juce::PopupMenu* getPasteMenu() const noexcept { return pasteMenu.get(); }
    const juce::PopupMenu* getDeviceChooser() const noexcept { return deviceChooser.get(); }

    /** The controls of the base that this editor hides. */
    std::vector<juce::Component*> getHiddenControls();

    juce::MenuBarShapeButton previousPresetButton;
    juce::MenuBarTextButton presetNameButton;
    juce::MenuBarShapeButton nextPresetButton;
    juce::QvStdLinearSlider brightnessSlider { "BRIGHT", true };
    juce::MenuBarTextButton referenceAudioButton;
    juce::Qv_ComponentWithHint<juce::MenuBarShapeButton> meterChooserButton;

private:
    // the constructor's parts, in the order it runs them
    void buildPresetControls();
    void buildToggleButtons();
    void wireMenuButtons();
    void buildBrightnessSlider();

    void postCommand (const juce::String& name);
    void openPasteMenu();
    void setUsbState (bool connected, bool unitsListed);
    void showPresetName (const juce::String& path);
    void stepPreset (bool forward);
    void closeDeviceChooser();

    /** Detaches a popup menu from its look, closes every open menu and deletes it. */
    static void discardMenu (std::unique_ptr<juce::PopupMenu>& menu);

    Drak_MenuBarHost& editor;
    Drak_PluginInstance& processor;
    Drak_ParamsManager& params;
    Drak_HidManager::Holder* const deviceHolder;

    std::unique_ptr<juce::PopupMenu> deviceChooser;
    juce::LookAndFeel_V4 deviceChooserLook;
    std::unique_ptr<juce::PopupMenu> mainMenu, presetMenu, pasteMenu;
    juce::PopupMenu_LAF popupLook;

    juce::StringArray presetList;
    int currentPresetIndex = 0;

    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> listenerHandles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_MenuBar)
};
