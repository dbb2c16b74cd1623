#pragma once

#include "DragDropEntry_Meter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class Drak_EditorServices;
class Drak_ParamsManager;

/** One tile of the meter-type palette: dragged onto a screen view it asks that side for its
    screen type (DragDropEntry_Meter). The drag starts from the enclosing drag container (the
    palette) with a picture of the tile at the editor's scale, laid over the tile.

    The tile shows its text beside a picture of its kind of screen, or the picture alone when the
    text does not fit (the palette then shows every tile so). Pictures are decoded once per kind
    into a picture twice the size they are first laid out at, shared through JUCE's image cache
    by every tile of every window, and only scaled when drawn.

    Thread contract: message thread only.
*/
class DragAndDropSource_Meter : public juce::Component
{
public:
    DragAndDropSource_Meter (Drak_EditorServices& editor,
                             juce::uint16 meterTypes,
                             int screenType,
                             const juce::String& text);

    /** The description a drag of this tile carries. */
    juce::var createDragDescription() const;

    /** Shows the text beside the picture, or the picture alone, centred. */
    void arrange (bool showText);

    /** The image cache key of the picture for a screen type, or nothing for a type without one. */
    static std::optional<juce::int64> pictureKeyFor (int screenType) noexcept;

    /** The tile's picture: the cached one when there is one (whatever its size), else decoded and
        drawn at twice width x height and cached. Invalid for a type without a picture. */
    static juce::Image pictureFor (int screenType, int width, int height);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    bool isHovered() const noexcept { return hover; }
    bool doesTextFit() const noexcept { return textFits; }
    bool isShowingText() const noexcept { return nameLabel.getParentComponent() == this; }
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }
    const juce::Image& getPicture() const noexcept { return picture; }
    juce::Rectangle<int> getPictureArea() const noexcept { return pictureArea; }

    const juce::uint16 mMeterTypes;
    const int mScreenType;

private:
    void trackPointer (const juce::MouseEvent& e);
    void setHover (bool isOver);
    void updateBackground();

    Drak_EditorServices& editor;
    Drak_ParamsManager* params;
    juce::Label nameLabel;
    juce::Image picture;
    juce::Rectangle<int> pictureArea;
    juce::ColourGradient background;
    bool hover = false;
    bool textFits = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragAndDropSource_Meter)
};
