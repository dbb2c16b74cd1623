/*
 * Builds the meter-type palette from the screen-type table and lays its tiles out in a fixed grid.
 * The constructor puts each type that has a palette entry at that entry's position. resized then
 * sizes every tile and picks one look, text or picture alone, for all of them.
 */
#include "Drak_MeterTypesPanel.h"

#include "Drak_ScreenTypeTable.h"

Drak_MeterTypesPanel::Drak_MeterTypesPanel (Drak_EditorServices& owner, Drak_ParamsManager& manager)
    : editor (owner), params (manager)
{
    for (int type = 0; juce::qv::isScreenType (type); ++type)
    {
        const auto& palette = Drak_ScreenTypeTable::of (type).palette;
        if (! palette)
            continue;

        // Every one of the numTiles slots must be filled by exactly one table entry, because the
        // loop below dereferences each slot.
        jassert (palette->position < numTiles && tiles[(size_t) palette->position] == nullptr);
        tiles[(size_t) palette->position] =
            std::make_unique<DragAndDropSource_Meter> (editor,
                                                       juce::qv::meterTypeOf (juce::qv::toScreenType (type)),
                                                       type,
                                                       palette->text);
    }

    for (auto& tile : tiles)
        addAndMakeVisible (*tile);
}

Drak_MeterTypesPanel::~Drak_MeterTypesPanel() = default;

void Drak_MeterTypesPanel::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff030303)); }

void Drak_MeterTypesPanel::resized()
{
    // two columns and four rows with 2 px margins and 1 px gaps
    const auto a = juce::roundToInt ((getWidth() - 5) / 2.0);
    // Example: at 205 x 407 the tiles are 100 x 100, at x 2 and 103 and at y 2, 103, 204 and 305,
    // which leaves 2 px at the right and at the bottom.
    const auto c = juce::roundToInt ((getHeight() - 7) / 4.0);

    for (int i = 0; i < numTiles; ++i)
    {
        const auto column = i % 2, row = i / 2;
        tiles[(size_t) i]->setBounds (2 + column * (a + 1), 2 + row * (c + 1), a, c);
        tiles[(size_t) i]->repaint();
    }

    // one look for the whole palette: a text that does not fit takes every text away
    textShown = std::all_of (tiles.begin(), tiles.end(), [] (const auto& t) { return t->doesTextFit(); });
    for (auto& tile : tiles)
        tile->arrange (textShown);
}
