#pragma once

#include "gui_toolkit/PopupMenu_LAF.h"
#include "gui_toolkit/QvMainMenu.h"

#include <functional>
#include <memory>

class DrakNodeAudioProcessorEditor;
class DrakNodePluginInstance;
class DrakNodeParamsManager;

/** The node editor's menu bar: only the main-menu button of the shared bar. Its menu shows the
    plug-in version; with Shift held it also offers the hidden item that posts
    "Set version to initial", which the editor takes and ignores.

    Thread contract: message thread only. A menu result that arrives after the bar has gone is
    dropped; the bar dismisses open menus when it goes.
*/
class DrakNode_MenuBar : public juce::QvMainMenu
{
public:
    static constexpr int versionItem = 100;
    static constexpr int setVersionItem = 302;
    static constexpr const char* versionText = "1.0.0.19";
    static constexpr const char* setVersionCommand = "Set version to initial";

    DrakNode_MenuBar (DrakNodeAudioProcessorEditor& editor,
                      DrakNodePluginInstance& processor,
                      DrakNodeParamsManager& params);
    ~DrakNode_MenuBar() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void openMenu() override;
    void handleMenuResult (int itemId) override;
    void openDeviceSelector() override {}

    /** The menu built by the last openMenu, or null. */
    const juce::PopupMenu* getOpenMenu() const noexcept { return menu.get(); }

    /** Where openMenu reads the modifier keys; the real-time keyboard state unless replaced. */
    std::function<juce::ModifierKeys()> currentModifiers = []
    { return juce::ModifierKeys::getCurrentModifiersRealtime(); };

private:
    DrakNodeAudioProcessorEditor& editor;
    DrakNodePluginInstance& processor;
    DrakNodeParamsManager& params;
    std::unique_ptr<juce::PopupMenu> menu;
    juce::PopupMenu_LAF popupLook;
    juce::Component::SafePointer<DrakNode_MenuBar> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrakNode_MenuBar)
};
