#pragma once

#include "framework/plugin/QvPluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/** The palette panel of the colour picker: 96 colours in 4 rows of 24 hues. A click on a swatch
    makes its colour current and sends a change message (asynchronously); listeners read the
    current colour then. The picker writes nothing itself.

    Listeners and the swatches shown as being edited are not owned: a listener or a swatch that is
    destroyed while a picker is open detaches itself from every picker, so no change message and
    no removeAllListeners reaches freed memory.

    Thread contract: message thread only.
*/
class DrakColourPicker
    : public juce::Component
    , public juce::ChangeBroadcaster
    , public juce::Timer
{
public:
    /** A picker listener: a change listener that leaves every picker when it is destroyed. */
    class Listener : public juce::ChangeListener
    {
    public:
        ~Listener() override;
    };

    /** The swatch that the settings panels and node rows embed to show a colour and open the
        picker; it leaves every picker's attached list when destroyed. */
    class ColourSwatchButton : public juce::Component
    {
    public:
        ColourSwatchButton();
        ~ColourSwatchButton() override;

        using juce::Component::setColour;

        /** Stores the colour, rebuilds the gradient and repaints. */
        void setColour (juce::Colour newColour);
        juce::Colour getColour() const noexcept { return colour; }

        /** The bottom colour of the swatch's gradient: the colour with 0x33000000 laid over it. */
        static juce::Colour gradientBottomFor (juce::Colour colour);

        void resized() override;
        void paint (juce::Graphics& g) override;
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        std::function<void()> onMouseDownFunc = [] {};
        bool active = false;
        bool pressed = false;
        bool over = false;
        bool useGradient = false;

    private:
        juce::Path facePath, ring2Path, ring1Path;
        juce::Colour colour { 0x00000000 };
        juce::ColourGradient gradient;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourSwatchButton)
    };

    class CloseButton : public juce::Button
    {
    public:
        CloseButton();
        void resized() override;
        void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    private:
        juce::Path circlePath, outlinePath, crossPath;
    };

    static constexpr int rows = 4, columns = 24, numColours = rows * columns;
    static const std::array<juce::uint32, numColours> swatchColours;

    explicit DrakColourPicker (juce::QvPluginEditor* editorForScale);
    ~DrakColourPicker() override;

    /** Selects the swatch nearest to the colour by red, green and blue (alpha ignored; the lower
        index wins a tie) and makes its table colour current; repaints; with notify set, sends a
        change message. */
    void setCurrentColour (juce::Colour colour, bool notify);
    juce::Colour getCurrentColour() const noexcept { return juce::Colour (currentColour); }
    int getSelectedIndex() const noexcept { return selectedRow * columns + selectedColumn; }

    /** Shows the swatch as being edited by this picker (the owner sets its active flag). */
    void attachSwatch (ColourSwatchButton* swatch);
    int getNumAttachedSwatches() const;

    /** Clears the active flag of every attached swatch, empties the list and removes every change
        listener. */
    void removeAllListeners();

    /** Stops the timer and takes the picker out of its parent. */
    virtual void dismiss();

    juce::Rectangle<int> getSwatchBounds (int index) const;
    CloseButton& getCloseButton() noexcept { return closeButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void timerCallback() override;

    std::function<void()> onCloseFunc = [] {};

    /** The display scale of the editor the picker was built for; 1 without one. */
    float getEditorScale() const;

private:
    friend class Listener;
    friend class ColourSwatchButton;
    static juce::Array<DrakColourPicker*>& livePickers();
    void detachSwatch (ColourSwatchButton* swatch);
    void rebuildRing();

    juce::Component::SafePointer<juce::QvPluginEditor> editor;
    juce::Array<juce::Component::SafePointer<ColourSwatchButton>> attachedSwatches;
    CloseButton closeButton;
    juce::Path selectionRing;
    juce::uint32 currentColour = 0x00000000;
    int selectedRow = 0, selectedColumn = 0;
    juce::Path backgroundPath, borderPath;
    std::array<juce::Path, numColours> swatchFaces, swatchEdges;
    std::array<juce::uint32, numColours> colours {};
    std::array<juce::Rectangle<int>, numColours> swatchRects;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrakColourPicker)
};
