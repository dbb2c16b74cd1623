#pragma once

#include "Drak_HintBar.h"
#include "Drak_MainView.h"
#include "Drak_MenuBar.h"
#include "Drak_MenuBarHost.h"

#include "framework/core/CommandManager.h"
#include "framework/plugin/QvPluginEditor.h"
#include "gui_toolkit/DrakColourPickerWindow.h"
#include "gui_toolkit/QVTL_ResizableCorner.h"
#include "gui_toolkit/QvLookAndFeel.h"
#include "gui_toolkit/QvSnapshots.h"
#include "gui_toolkit/QvVBlankComponentAnimator.h"
#include "hub/gui/screens/Drak_EditorServices.h"

#include <memory>
#include <vector>

class Drak_PluginInstance;
class Drak_ParamsManager;
class Drak_NodesManager;

/** The hub's editor window. Top to bottom: the menu bar, the snapshot strip, the main view with
    the two screens, the chooser panel and the hint bar, with the resize corner in the bottom
    right. It is laid out at 1224 units wide and scaled by width / 1224; the height follows from
    the three optional bands (chooser 475, snapshot strip 8, hints 10), one of eight size modes.

    The scale is kept in "EDITOR SIZE" and in editor value 1 (2 holds ten times it, 3 it again, 0
    is true while the corner is dragged). A stored scale that is no number or lies outside
    0.5..2 opens the window at 1 (and 1 is stored); one that arrives while the window is open
    leaves its size and its scale, and only the mode's limits follow. A stored scale at which the
    window, with its host's frame above it, would not fit the display's usable area opens it at the
    largest one that does.

    Only the corner and the window's own size requests choose the scale. A size the window did not
    ask for (a host that keeps a window of its own size) lays the bands out at the chosen scale, or
    smaller where they would not fit, from the top left; the rest is background, and neither
    "EDITOR SIZE" nor the next window's size change.

    Opening the chooser with its button first grows the window and slides the panel out from
    under the screens 250 ms later (timer 0); closing slides it back and then shrinks the window.
    A reversal half-way takes as long as the part it undoes. A change of 475 from anywhere else
    jumps.

    While the window exists the message thread is a reader of every meter pipeline it draws from:
    the hub's eleven own and the node registry's 38 node-fed ones.

    Thread contract: message thread only. Only the processor's createEditor builds it (install()
    gives the processor the factory); it leaves the processor's list of open editors when it goes.
*/
class Drak_PluginEditor
    : public juce::QvPluginEditor
    , public juce::QvParamsManager::NonAutomatableParamListener
    , public juce::CommandListener
    , public juce::MultiTimer
    , public juce::ActionListener
    , public Drak_EditorServices
    , public Drak_MenuBarHost
{
public:
    class DrakChooser;

    /** The window's size limits and the mode's aspect, applied to the resize corner's drags only; a
        drag starts from the laid-out area. A size from anywhere else (a host's) is taken as it is. */
    class WindowConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        explicit WindowConstrainer (Drak_PluginEditor& editorToFollow) : editor (editorToFollow) {}

        void resizeStart() override;
        void checkBounds (juce::Rectangle<int>& bounds,
                          const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits,
                          bool isStretchingTop,
                          bool isStretchingLeft,
                          bool isStretchingBottom,
                          bool isStretchingRight) override;

    private:
        Drak_PluginEditor& editor;
        juce::Rectangle<int> windowAtStart, layoutAtStart;
    };

    static constexpr int designWidth = 1224;
    static constexpr int menuBarHeight = 25, mainViewHeight = 398, snapshotsHeight = 100;
    static constexpr int chooserHeight = 250, hintBarHeight = 40, cornerSize = 20;
    static constexpr int chooserTimerId = 0;
    static constexpr int chooserDelayMs = 250, chooserSlideMs = 250;
    static constexpr int scaleParameterIndex = 1;
    static constexpr float minimumScale = 0.5f, maximumScale = 2.0f;
    /** Room left above the window on the display for its host's title bar and menu or tool bar. */
    static constexpr int hostFrameHeight = 64;
    static constexpr const char* chooserComponentId = "DRAK_CHOOSER";
    static constexpr const char* setVersionCommand = Drak_MenuBar::setVersionCommand;

    /** Size mode 1..8 and the window's height in units for the three bands. */
    struct SizeMode
    {
        int mode, height;
    };

    static SizeMode sizeModeFor (bool chooserOpened, bool snapshotsVisible, bool hintsVisible) noexcept;

    /** The chooser's top in units: under the menu bar, the strip if shown and the main view when
        opened, its own height higher (under the main view) when closed. */
    static int chooserTop (bool chooserOpened, bool snapshotsVisible) noexcept;

    /** A scale the window can take: a finite number within 0.5..2. */
    static bool isUsableScale (const juce::var& scale) noexcept;

    /** The largest scale, at most the given one, at which the window of a mode heightUnits high
        fits width by height pixels. */
    static float scaleToFit (float scale, int heightUnits, int width, int height) noexcept;

    /** Gives the processor its editor factory; the plug-in entry point calls it once. */
    static void install() noexcept;

    Drak_PluginEditor (Drak_PluginInstance& processor, Drak_ParamsManager& params);
    ~Drak_PluginEditor() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;
    /** Takes "Set version to initial", which ends here. */
    bool handleCommand (const juce::QvCommand& command) override;
    void timerCallback (int timerId) override;
    void actionListenerCallback (const juce::String& message) override;

    //==============================================================================
    Drak_PluginInstance& getProcessor() const noexcept override { return processor; }
    Drak_ParamsManager& getParamsManager() const noexcept override { return params; }

    /** Closes an open picker window and opens a new one for the listener (null: none), centred on
        the editor and sized by the scale. */
    void openColourPicker (DrakColourPicker::Listener* listener, juce::Colour startColour) override;

    /** Shows or hides the chooser panel; animated, it grows the window before the slide or
        shrinks it after. */
    void setChooserOpened (bool opened, bool animate) override;

    /** The menu bar's chooser toggle leaves the window out when it writes the parameter. */
    juce::QvParamsManager::NonAutomatableParamListener* getChooserParamListener() noexcept override
    {
        return this;
    }

    void updateEditorSize();
    void applySizeMode (bool chooserOpened, bool snapshotsVisible, bool hintsVisible, float scale);

    //==============================================================================
    int getSizeMode() const noexcept { return currentMode.mode; }
    /** Where the bands are laid out: the whole window, or its top left part in a window of a size it
        did not ask for. */
    juce::Rectangle<int> getLayoutBounds() const noexcept { return layoutBounds; }
    bool isInChooserTransition() const noexcept { return chooserTransition; }
    Drak_MenuBar& getMenuBar() noexcept { return menuBar; }
    juce::QvSnapshotsAnimated& getSnapshotStrip() noexcept { return snapshots; }
    Drak_MainView& getMainView() noexcept { return mainView; }
    DrakChooser& getChooser() noexcept { return *chooser; }
    Drak_HintBar& getHintBar() noexcept { return hintBar; }
    DrakColourPickerWindow* getColourPickerWindow() const noexcept { return colourPicker.get(); }
    juce::QvVBlankComponentAnimator& getAnimator() noexcept { return animator; }
    QVTL_ResizableCorner& getResizeCorner() noexcept { return resizeCorner; }

private:
    bool readFlag (int parameter) const;
    /** "EDITOR SIZE" when the window can take it, else the scale the window shows. */
    float currentScale() const;
    /** The window has the size it asked for, or the corner is applying a drag. */
    bool hasOwnSize() const;
    /** The stored scale, made smaller where the window and its host's frame would not fit the
        primary display (where hosts open windows; the window has no display of its own yet). */
    void fitStoredScaleToDisplay();
    void showSnapshotStrip (bool shown);
    void slideChooser (int durationMs);
    void setMouseOver (bool isOver);
    std::vector<juce::Component*> mouseWatchedChildren();

    Drak_PluginInstance& processor;
    Drak_ParamsManager& params;
    Drak_NodesManager& nodes;
    juce::QvLookAndFeel lookAndFeel;
    Drak_MenuBar menuBar;
    juce::QvSnapshotsAnimated snapshots;
    Drak_MainView mainView;
    std::unique_ptr<DrakChooser> chooser; // its class is filled where it is defined
    Drak_HintBar hintBar;
    std::unique_ptr<DrakColourPickerWindow> colourPicker;
    bool chooserTransition = false;
    juce::QvVBlankComponentAnimator animator;
    WindowConstrainer windowLimits { *this };
    QVTL_ResizableCorner resizeCorner;
    SizeMode currentMode { 0, 0 };
    juce::Rectangle<int> layoutBounds;
    bool pointerOverEditor = false;

    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_PluginEditor)
};
