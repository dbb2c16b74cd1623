#pragma once

// A hub with its hardware link on the simulated units, a stand-in for the editor window around
// the menu bar, and a command listener that records (and takes) every command the bar posts.

#include "QvGuiTestHarness.h"
#include "QvMessagePump.h"
#include "QvSimulatedUnits.h"

#include "gui_toolkit/QvLookAndFeel.h"
#include "hub/gui/editor/Drak_MenuBar.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"

#include <gtest/gtest.h>

namespace qvtest
{
using juce::qv::platform::SimulatedHidBackend;
using juce::qv::platform::SimulatedHidUnit;

/** What the editor window gives the bar: it hears the chooser parameter as the window would
    and records the panel calls. */
class EditorStandIn
    : public Drak_MenuBarHost
    , public juce::QvParamsManager::NonAutomatableParamListener
{
public:
    explicit EditorStandIn (Drak_PluginInstance& hubToUse) : hub (hubToUse)
    {
        handle =
            hub.getDrakParamsManager().addNonAutomatableParamListener (this,
                                                                       Drak_ParamId::meterChooserPanelOpened,
                                                                       true);
    }

    Drak_PluginInstance& getProcessor() const noexcept override { return hub; }
    juce::QvParamsManager::NonAutomatableParamListener* getChooserParamListener() noexcept override
    {
        return this;
    }
    void setChooserOpened (bool opened, bool animate) override { panelCalls.emplace_back (opened, animate); }
    void nonAutomatableParamValueChanged (int, const juce::var&) override { ++chooserParamCalls; }

    std::vector<std::pair<bool, bool>> panelCalls;
    int chooserParamCalls = 0;

private:
    Drak_PluginInstance& hub;
    juce::QvParamsManager::NonAutomatableListenerHandle handle;
};

/** Takes every command, remembering its name, so no processor dialog ever opens. */
class CommandRecorder : public juce::CommandListener
{
public:
    bool handleCommand (const juce::QvCommand& command) override
    {
        names.add (command.identifier);
        return true;
    }

    juce::StringArray names;
};

/** Counts the calls one parameter's listeners get, and keeps the values. */
class ParameterProbe : public juce::QvParamsManager::NonAutomatableParamListener
{
public:
    ParameterProbe (juce::QvParamsManager& params, int index)
        : handle (params.addNonAutomatableParamListener (this, index, true))
    {
    }

    void nonAutomatableParamValueChanged (int, const juce::var& value) override { values.add (value); }

    juce::Array<juce::var> values;

private:
    juce::QvParamsManager::NonAutomatableListenerHandle handle;
};

class MenuBarFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend = SimulatedHidBackend::useForProcess();
        ASSERT_NE (backend, nullptr);

        hub = makeHubWithHardwareLink();

        // Registered before the bar, so the bar sees each command first.
        hub->addCommandListener (&recorder);
        editor = std::make_unique<EditorStandIn> (*hub);
        makeBar();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        bar.reset();
        pumpPending();
        editor.reset();
        hub->removeCommandListener (&recorder);
        hub.reset();
        backend->unplugAll();
        juce::ModifierKeys::currentModifiers = {};
    }

    void makeBar()
    {
        bar = std::make_unique<Drak_MenuBar> (*editor);
        bar->setLookAndFeel (&look);
        bar->setSize (1224, 25);
        bar->setVisible (true);
    }

    Drak_ParamsManager& params() { return hub->getDrakParamsManager(); }
    Drak_HidManager& deviceManager()
    {
        return *dynamic_cast<Drak_HidManagerLink&> (*hub->getHardwareLink()).getHolder().manager;
    }
    juce::var get (int id) { return params().getNonAutomatableValue (id); }
    void set (int id, const juce::var& value) { params().setNonAutomatableValue (nullptr, id, value); }

    /** Every command posted so far, once menu results and the queue are delivered. */
    juce::StringArray postedCommands()
    {
        pumpPending();
        pumpUntil ([this] { return hub->getNumQueuedCommands() == 0; });
        return recorder.names;
    }

    std::shared_ptr<SimulatedHidBackend> backend;
    std::unique_ptr<Drak_PluginInstance> hub;
    CommandRecorder recorder;
    std::unique_ptr<EditorStandIn> editor;
    juce::QvLookAndFeel look { juce::QvLookAndFeel::getHubEditorColourScheme() };
    std::unique_ptr<Drak_MenuBar> bar;
};

/** One line per menu item: "id text" with " (off)" when disabled and " >" for a sub-menu, or
    "--" for a separator. */
inline juce::StringArray describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
        {
            lines.add ("--");
            continue;
        }

        auto line = juce::String (item.itemID) + " " + item.text;
        if (! item.isEnabled)
            line << " (off)";
        if (item.subMenu != nullptr)
            line << " >";
        lines.add (line);
    }

    return lines;
}

/** The menu item with this text, or null. */
inline const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();

    return nullptr;
}

/** A click on a control that the bar keeps hidden, shown for the moment of the click: a hidden
    JUCE button ignores the mouse. */
inline void clickHidden (juce::Component& control,
                         juce::ModifierKeys mouse = juce::ModifierKeys::leftButtonModifier)
{
    control.setVisible (true);
    gui::click (control, { 5.0f, 5.0f }, mouse);
    control.setVisible (false);
}

/** The popup window that the call just made opened, or null.

    Read at once, before any message is delivered: the test processes share one X display, and
    JUCE closes a popup menu as soon as no window of its process has the keyboard focus, which a
    test running beside this one may take at any time. */
inline juce::Component* openedMenuWindow()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    auto* window = modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
    return window != nullptr && window->isShowing() ? window : nullptr;
}
} // namespace qvtest
