#pragma once

#include "Drak_NodesListPanel.h"

#include "framework/core/QvParamsManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Drak_EditorServices;
class Drak_ParamsManager;

/** The node list as the chooser places it: the scrolling boxes of rows above a bar with the
    name-sort buttons. The bar also holds a hidden reset of the node link: entered with Alt and
    the command key (Control on Linux) held, it shows "Reset HUB", whose click starts the
    registry's link refresh unless one runs.

    "DRAK CHOOSER SORT NODES BY NAME" mirrors the last sort choice: the buttons write it, and a
    value from elsewhere (a preset, a manual reorder) only sets the buttons, sorting nothing.

    Thread contract: message thread only.
*/
class Drak_NodesListViewPort : public juce::Component
{
public:
    class ButtonsBar
        : public juce::Component
        , public juce::QvParamsManager::NonAutomatableParamListener
    {
    public:
        /** A sort button: toggles on click, drawn as its text on a flat fill. */
        class SortingButton : public juce::TextButton
        {
        public:
            explicit SortingButton (const juce::String& buttonText);

            void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

            float fontHeight = 12.0f;

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SortingButton)
        };

        explicit ButtonsBar (Drak_NodesListViewPort& owner);
        ~ButtonsBar() override;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
        void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

        SortingButton& getAscendingButton() noexcept { return ascending; }
        SortingButton& getDescendingButton() noexcept { return descending; }
        juce::Label& getSortLabel() noexcept { return sortLabel; }
        juce::Label& getResetLabel() noexcept { return resetLabel; }
        bool isResetArmed() const noexcept { return resetArmed; }

    private:
        void sortButtonClicked (SortingButton& button, SortingButton& other, int mode);
        static bool resetKeysHeld (const juce::ModifierKeys& modifiers) noexcept;

        Drak_NodesListViewPort* owner;
        Drak_ParamsManager& params;
        juce::Label sortLabel;
        SortingButton ascending, descending;
        juce::Label resetLabel;
        bool resetArmed = false;
        bool pointerInside = false;

        juce::QvParamsManager::NonAutomatableListenerHandle registration;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonsBar)
    };

    static constexpr int barHeight = 30;

    explicit Drak_NodesListViewPort (Drak_EditorServices& editor);
    ~Drak_NodesListViewPort() override;

    void resized() override;

    Drak_EditorServices& getEditor() const noexcept { return editor; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    Drak_NodesListPanel& getPanel() noexcept { return panel; }
    ButtonsBar& getButtonsBar() noexcept { return bar; }

private:
    Drak_EditorServices& editor;
    juce::Viewport viewport;
    Drak_NodesListPanel panel;
    ButtonsBar bar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_NodesListViewPort)
};
