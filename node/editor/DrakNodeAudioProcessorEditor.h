#pragma once

#include "DrakNode_MainView.h"
#include "DrakNode_MenuBar.h"
#include "framework/core/CommandManager.h"
#include "framework/plugin/QvPluginEditor.h"
#include "gui_toolkit/QVTL_ResizableCorner.h"
#include "gui_toolkit/QvLookAndFeel.h"

class DrakNodePluginInstance;
class DrakNodeParamsManager;

/** The node's editor window: the menu bar over the main view, laid out at 512 x 366 units and
    scaled as a whole by the window width (the scale is kept in "EDITOR SIZE"), with a resize
    corner that shows only while the mouse is over the window ("IS MOUSE OVER EDITOR").

    Editor values: 0 = a corner drag is in progress, 1 and 3 = the scale, 2 = ten times the
    scale, 4 = empty.

    Thread contract: message thread only, but for install. The processor creates it through the
    factory that install gives it, and keeps it in its list of open editors until it goes.
*/
class DrakNodeAudioProcessorEditor
    : public juce::QvPluginEditor
    , public juce::QvParamsManager::NonAutomatableParamListener
    , public juce::CommandListener
    , public juce::QvPluginInstance::AudioPrepareListener
{
public:
    static constexpr int designWidth = 512;
    static constexpr int designHeight = 366;
    static constexpr int menuBarHeight = 25;
    static constexpr float aspectRatio = (float) designWidth / (float) designHeight;

    DrakNodeAudioProcessorEditor (DrakNodePluginInstance& processor, DrakNodeParamsManager& params);
    ~DrakNodeAudioProcessorEditor() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;
    bool handleCommand (const juce::QvCommand& command) override;
    void audioPrepared (juce::QvPluginInstance&) override {}

    /** Makes every node processor of this process build this editor. */
    static void install() noexcept;

    /** A stored scale that is not a finite number above 0 and at most 16 opens at 1. */
    static float usableScale (const juce::var& storedScale);

    DrakNode_MenuBar& getMenuBar() noexcept { return menuBar; }
    DrakNode_MainView& getMainView() noexcept { return mainView; }
    QVTL_ResizableCorner& getResizeCorner() noexcept { return resizeCorner; }

private:
    void applyScale (float scale);
    void setMouseOver (bool isOver);

    DrakNodePluginInstance& node;
    DrakNodeParamsManager& params;
    juce::QvLookAndFeel lookAndFeel;
    DrakNode_MenuBar menuBar;
    DrakNode_MainView mainView;
    QVTL_ResizableCorner resizeCorner;

    // Last: they go first, before the children the callback touches.
    juce::QvParamsManager::NonAutomatableListenerHandle mouseOverListener, sizeListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrakNodeAudioProcessorEditor)
};
