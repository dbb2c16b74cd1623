#include "Drak_MeterTypesPanel.h"

#include "shared_names/MeterTypeBits.h"
#include "shared_names/ScreenType.h"

namespace
{
namespace MeterType = juce::qv::MeterType;
using juce::qv::ScreenType;
using juce::qv::toInt;
} // namespace

const std::array<Drak_MeterTypesPanel::TileSpec, Drak_MeterTypesPanel::numTiles>
    Drak_MeterTypesPanel::tileSpecs { {
        { "LEVELS", MeterType::levels, toInt (ScreenType::levels) },
        { "K-METER", MeterType::kMeter, toInt (ScreenType::kMeter) },
        { "LOUDNESS", MeterType::loudness, toInt (ScreenType::loudnessVariant0) },
        { "SPECTRUM", MeterType::spectrum, toInt (ScreenType::spectrum) },
        { "CORRELATION", MeterType::correlation30, toInt (ScreenType::correlation30) },
        { "VU METER", MeterType::vu, toInt (ScreenType::quadVu) },
        { "CLOCK", MeterType::noMeterSlot, toInt (ScreenType::clock) },
        { "DORROUGH", MeterType::ledBar, toInt (ScreenType::ledBar) },
    } };

Drak_MeterTypesPanel::Drak_MeterTypesPanel (Drak_EditorServices& owner, Drak_ParamsManager& manager)
    : editor (owner), params (manager)
{
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const auto& spec = tileSpecs[i];
        tiles[i] =
            std::make_unique<DragAndDropSource_Meter> (editor, spec.meterTypes, spec.screenType, spec.text);
        addAndMakeVisible (*tiles[i]);
    }
}

Drak_MeterTypesPanel::~Drak_MeterTypesPanel() = default;

void Drak_MeterTypesPanel::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff030303)); }

void Drak_MeterTypesPanel::resized()
{
    // two columns and four rows with 2 px margins and 1 px gaps
    const auto a = juce::roundToInt ((getWidth() - 5) / 2.0);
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
