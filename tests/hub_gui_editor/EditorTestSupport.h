#pragma once

// The hub's editor window opened as a host opens it (the processor's active editor), over a hub of
// the screen tests.

#include "QvGuiTestHarness.h"
#include "QvMessagePump.h"
#include "QvScreenTestSupport.h"

#include "hub/gui/editor/Drak_PluginEditor.h"
#include "hub/gui/editor/Drak_PluginEditor_DrakChooser.h"

#include <cmath>
#include <memory>

namespace editortest
{
using namespace screentest;

/** Lengths from a scale, rounded as the window rounds them. */
inline int scaled (double units, double scale) { return (int) std::nearbyint (units * scale); }

class EditorFixture : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        // kept in the per-user settings file, which the hubs of this process share
        set (ParamId::editorSize, 1.0);
        set (ParamId::hintsVisible, false);
    }

    void TearDown() override { closeEditor(); }

    Drak_PluginEditor& openEditor()
    {
        closeEditor();
        editorWindow.reset (hub.createEditorIfNeeded());
        return editor();
    }

    void closeEditor()
    {
        if (editorWindow == nullptr)
            return;

        hub.editorBeingDeleted (editorWindow.get());
        editorWindow.reset();
        qvtest::pumpPending();
    }

    Drak_PluginEditor& editor() { return dynamic_cast<Drak_PluginEditor&> (*editorWindow); }
    juce::Component& chooser() { return editor().getChooser(); }

    /** What the menu bar's chooser button does: the parameter without the window, then the call. */
    void pressChooserButton (bool open)
    {
        params.setNonAutomatableValue (&editor(), ParamId::meterChooserPanelOpened, open);
        editor().setChooserOpened (open, true);
    }

    std::unique_ptr<juce::AudioProcessorEditor> editorWindow;
};
} // namespace editortest
