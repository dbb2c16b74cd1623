#pragma once

#include "DragAndDropSource_Meter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class Drak_EditorServices;
class Drak_ParamsManager;

/** The meter-type palette: eight tiles in two columns and four rows, one per kind of screen, and
    the drag container their drags start from. Either every tile shows its text or, when one text
    does not fit, every tile shows its picture alone.

    Thread contract: message thread only.
*/
class Drak_MeterTypesPanel
    : public juce::Component
    , public juce::DragAndDropContainer
{
public:
    /** The tiles, row by row, left before right: the types with a palette tile in the screen-type
        table, each at its place there. */
    static constexpr int numTiles = 8;

    Drak_MeterTypesPanel (Drak_EditorServices& editor, Drak_ParamsManager& params);
    ~Drak_MeterTypesPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    DragAndDropSource_Meter& getTile (int index) { return *tiles[(size_t) index]; }

    /** True while every tile shows its text. */
    bool showsText() const noexcept { return textShown; }

private:
    Drak_EditorServices& editor;
    Drak_ParamsManager& params;
    std::array<std::unique_ptr<DragAndDropSource_Meter>, numTiles> tiles;
    bool textShown = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_MeterTypesPanel)
};
