#pragma once

#include "framework/core/QvParamsManager.h"
#include "gui_toolkit/DrakColourPicker.h"
#include "gui_toolkit/DrakColourPickerWindow.h"
#include "shm_format/ShmLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DrakNodePluginInstance;
class DrakNodeParamsManager;
class DrakNode_ShmWriter;

/** The node editor's content below the menu bar, laid out in its own 512 x 341 units: the node's
    label in large type (double-click to edit; Return commits, losing focus discards), its colour
    as a swatch with hexadecimal and RGB texts and a dot, over a composed background. Clicking the
    swatch opens one colour-picker window, centred over the bottom of the view.

    The label and colour are parameters 55 and 56; after a label edit the view shows the label the
    node link publishes, which may differ from what was typed (de-duplicated, cut to 31 bytes).

    Thread contract: message thread only (node parameters change on the message thread).
*/
class DrakNode_MainView
    : public juce::Component
    , public juce::QvParamsManager::NonAutomatableParamListener
    , public juce::Label::Listener
    , public DrakColourPicker::Listener
{
public:
    static constexpr int viewWidth = 512;
    static constexpr int viewHeight = 341;
    static constexpr juce::uint32 initialColour = ShmFormat::defaultColour;
    /** The key of the composed background in JUCE's image cache. */
    static constexpr juce::int64 backgroundHash = (juce::int64) 0x9191919191919191ULL;

    DrakNode_MainView (DrakNodePluginInstance& processor, DrakNodeParamsManager& params);
    ~DrakNode_MainView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void labelTextChanged (juce::Label* label) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    /** Opens the picker for the colour unless one is open already. */
    void openColourPicker (juce::Colour colour);

    /** The colour texts: "# 98CFC9" and "RGB (152, 207, 201)" for 0xff98cfc9. */
    static juce::String hexText (juce::uint32 colour);
    static juce::String rgbText (juce::uint32 colour);

    /** The background: from the image cache, or composed from the embedded pictures and added. */
    static juce::Image getBackground();

    juce::uint32 getColour() const noexcept { return colour; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::Label& getHexLabel() noexcept { return hexLabel; }
    juce::Label& getRgbLabel() noexcept { return rgbLabel; }
    DrakColourPicker::ColourSwatchButton& getSwatch() noexcept { return swatch; }
    DrakColourPickerWindow* getPickerWindow() const noexcept { return pickerWindow.get(); }
    juce::Component& getAnchor() noexcept { return anchor; }

private:
    /** Takes no clicks and draws nothing: the place the picker is centred on. */
    class FakeCOMP : public juce::Component
    {
    };

    void showColour (juce::uint32 newColour);

    DrakColourPicker::ColourSwatchButton swatch;
    juce::uint32 colour = initialColour;
    DrakNodePluginInstance& processor;
    DrakNodeParamsManager& params;
    DrakNode_ShmWriter& nodeLink;
    juce::Image background;
    std::unique_ptr<DrakColourPickerWindow> pickerWindow;
    juce::Label nameLabel, hexLabel, rgbLabel;
    FakeCOMP anchor;
    juce::Path dot;

    // Last: they go first, before the labels and the swatch the callback touches.
    juce::QvParamsManager::NonAutomatableListenerHandle labelListener, colourListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrakNode_MainView)
};
