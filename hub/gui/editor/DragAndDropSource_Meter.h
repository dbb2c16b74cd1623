#pragma once

#include "DragDropEntry_Meter.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Drak_PluginEditor;
class Drak_ParamsManager;

/** One tile of the meter-type palette: dragged onto a screen view it asks that side for its
    screen type (DragDropEntry_Meter). The drag starts from the enclosing drag container (the
    palette) with a picture of the tile at the editor's scale, laid over the tile.

    Thread contract: message thread only.
*/
class DragAndDropSource_Meter : public juce::Component
{
public:
    DragAndDropSource_Meter (Drak_PluginEditor& editor,
                             juce::uint16 meterTypes,
                             int screenType,
                             const juce::String& text);

    /** The description a drag of this tile carries. */
    juce::var createDragDescription() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    bool isHovered() const noexcept { return hover; }
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }

    const juce::uint16 mMeterTypes;
    const int mScreenType;

private:
    void trackPointer (const juce::MouseEvent& e);
    void setHover (bool isOver);

    Drak_PluginEditor& editor;
    Drak_ParamsManager* params;
    juce::Label nameLabel;
    juce::Image picture;
    juce::Rectangle<int> pictureArea;
    juce::ColourGradient background;
    bool hover = false;
    bool textFits = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragAndDropSource_Meter)
};
