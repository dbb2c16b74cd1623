#pragma once

// A hub for the screen tests, a record of every parameter write, and steps for the animator.

#include "QvMessagePump.h"

#include "gui_toolkit/QvTypefaceResolver.h"
#include "gui_toolkit/QvVBlankComponentAnimator.h"
#include "hub/gui/screens/Drak_EditorServices.h"
#include "hub/gui/screens/QVTL_SettingsTab.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <gtest/gtest.h>

#include <vector>

namespace screentest
{
namespace ParamId = Drak_ParamId;

/** Hears every parameter of the manager (without the first call) and keeps the ids written. */
struct EveryWrite : juce::QvParamsManager::NonAutomatableParamListener
{
    explicit EveryWrite (juce::QvParamsManager& params)
    {
        for (int id = 0; id < params.getNumNonAutomatableParameters(); ++id)
            handles.push_back (params.addNonAutomatableParamListener (this, id, true));
    }

    void nonAutomatableParamValueChanged (int id, const juce::var&) override { ids.push_back (id); }

    std::vector<int> ids;
    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> handles;
};

/** The pointer over a screen with a settings tab, its events handed out as JUCE hands them out:
    to the screen's own handler, then to the tab, which listens to the screen. */
struct ScreenPointer
{
    void enter (const juce::MouseEvent& e) const
    {
        screen.mouseEnter (e);
        tab.mouseEnter (e);
    }

    void move (const juce::MouseEvent& e) const
    {
        screen.mouseMove (e);
        tab.mouseMove (e);
    }

    void exit (const juce::MouseEvent& e) const
    {
        screen.mouseExit (e);
        tab.mouseExit (e);
    }

    juce::Component& screen;
    QVTL_SettingsTab& tab;
};

/** Runs the component's animation to the given time since it started (or was last replaced). */
inline void stepTo (juce::QvVBlankComponentAnimator& animator, const juce::Component& c, int elapsedMs)
{
    auto* task = animator.findTask (&c);
    ASSERT_NE (task, nullptr) << "no animation of " << c.getComponentID();
    task->step (task->lastTimeMs + (juce::uint32) (elapsedMs - task->elapsedMs));
}

/** Ends every animation of the animator; its end messages wait for the message loop. */
inline void endAll (juce::QvVBlankComponentAnimator& animator)
{
    for (auto* task : animator.getTasks())
        task->step (task->lastTimeMs + (juce::uint32) (task->totalMs - task->elapsedMs + 1));

    animator.timerCallback();
}

/** Ends every animation of the animator and delivers its end messages. */
inline void finishAll (juce::QvVBlankComponentAnimator& animator)
{
    endAll (animator);
    qvtest::pumpPending();
}

/** The editor as screens see it, over a hub; it records the colour pickers asked for. */
struct TestEditorServices : Drak_EditorServices
{
    explicit TestEditorServices (Drak_PluginInstance& h) : hub (h) {}

    Drak_PluginInstance& getProcessor() const noexcept override { return hub; }
    Drak_ParamsManager& getParamsManager() const noexcept override { return hub.getDrakParamsManager(); }

    void openColourPicker (DrakColourPicker::Listener* listener, juce::Colour startColour) override
    {
        pickerListener = listener;
        pickerStartColour = startColour;
        ++pickersOpened;
    }

    Drak_PluginInstance& hub;
    DrakColourPicker::Listener* pickerListener = nullptr;
    juce::Colour pickerStartColour;
    int pickersOpened = 0;
};

class HubFixture : public ::testing::Test
{
protected:
    void SetUp() override { juce::QvTypefaceResolver::install(); }

    void set (int id, const juce::var& value) { params.setNonAutomatableValue (nullptr, id, value); }
    juce::var get (int id) const { return params.getNonAutomatableValue (id); }

    Drak_PluginInstance hub;
    Drak_ParamsManager& params = hub.getDrakParamsManager();
    TestEditorServices services { hub };
};
} // namespace screentest
