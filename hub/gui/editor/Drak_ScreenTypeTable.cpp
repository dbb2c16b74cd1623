/*
 * Maps each screen type number to an Entry: a factory that builds the screen component, an
 * optional tile picture and an optional palette tile with a number and a label. entryOf picks the
 * entry for one type. of() fills a static table with one entry per type, from 0 to numScreenTypes
 * - 1, the first time it is called, and returns a reference into it. Three adapter templates fit
 * each screen's constructor to the one factory signature. Eight types carry palette tiles,
 * numbered 0 to 7, each number used once.
 */
#include "Drak_ScreenTypeTable.h"

#include "QvTilePictures.h"

#include "hub/gui/screens/Drak_EditorServices.h"
#include "hub/gui/screens/QVTL_ClockScr.h"
#include "hub/gui/screens/QVTL_CorrScrMB.h"
#include "hub/gui/screens/QVTL_DorrScr.h"
#include "hub/gui/screens/QVTL_IntroScr.h"
#include "hub/gui/screens/QVTL_KmtrScr.h"
#include "hub/gui/screens/QVTL_LevelsScr.h"
#include "hub/gui/screens/QVTL_LufsScr.h"
#include "hub/gui/screens/QVTL_MetroScr.h"
#include "hub/gui/screens/QVTL_MsgScr.h"
#include "hub/gui/screens/QVTL_RtaScr.h"
#include "hub/gui/screens/QVTL_ServiceScr.h"
#include "hub/gui/screens/QVTL_VuScr.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"

#include <array>

namespace
{
using juce::qv::ScreenType;
using Entry = Drak_ScreenTypeTable::Entry;
using Tile = Drak_ScreenTypeTable::TilePicture;
using Palette = Drak_ScreenTypeTable::PaletteTile;

// What each screen's constructor takes besides its side: the hub, the editor, or the manager alone.
template <typename Screen>
std::unique_ptr<juce::Component> withProcessor (int screenIndex, Drak_EditorServices& editor)
{
    return std::make_unique<Screen> (editor.getProcessor(), screenIndex);
}

// The screen gets the editor services themselves, so it can reach both the processor and the
// params manager through them.
template <typename Screen>
std::unique_ptr<juce::Component> withEditor (int screenIndex, Drak_EditorServices& editor)
{
    return std::make_unique<Screen> (editor, screenIndex);
}

// The screen index is dropped, so both sides get a screen built the same way.
template <typename Screen>
std::unique_ptr<juce::Component> withParams (int, Drak_EditorServices& editor)
{
    return std::make_unique<Screen> (editor.getParamsManager());
}

/** Previews only, always of the left screen's slots; the view builds the VU screens it shows. */
std::unique_ptr<juce::Component> quadVuPreview (int, Drak_EditorServices& editor)
{
    // The VU style is read from the manager each time a preview is built and converted from its
    // var to int.
    return std::make_unique<QVTL_VuScr> (
        editor.getProcessor(),
        0,
        (int) editor.getParamsManager().getNonAutomatableValue (Drak_ParamId::vuStyle),
        QVTL_VuScr::quadVariant,
        0,
        nullptr);
}

Entry entryOf (ScreenType type)
{
    namespace P = QvTilePictures;
    // These tiles are rebuilt on every call, but entryOf runs only while of() fills its table,
    // once per type.
    const Tile clockTile { 0x7654321098765432, P::clock_png, P::clock_pngSize };
    const Tile kMeterTile { 0x7890123456789012, P::kmeter_png, P::kmeter_pngSize };
    const Tile levelsTile { 0x6789012345678901, P::levels_png, P::levels_pngSize };
    // From here on, some literals exceed the int64 range and so are unsigned; the cast stores them
    // in the tile's int64 field as negative values.
    const Tile loudnessTile { (juce::int64) 0x8901234567890123, P::loudness_png, P::loudness_pngSize };
    const Tile spectrumTile { (juce::int64) 0x9012345678901234, P::spectrum_png, P::spectrum_pngSize };
    const Tile correlationTile { (juce::int64) 0x9876543210987654,
                                 P::correlation_png,
                                 P::correlation_pngSize };
    const Tile vuTile { (juce::int64) 0x8765432109876543, P::vu_png, P::vu_pngSize };
    const Tile ledBarTile { (juce::int64) 0xabcdeffedcbaabcd, P::ledbar_png, P::ledbar_pngSize };

    // There is no default case, so any value that matches no case falls through to the empty entry
    // at the end.
    switch (type)
    {
        case ScreenType::intro:
            return { withProcessor<QVTL_IntroScr>, std::nullopt, std::nullopt };
        case ScreenType::clock:
            return { withEditor<QVTL_ClockScr>, clockTile, Palette { 6, "CLOCK" } };
        case ScreenType::metronome:
            return { withProcessor<QVTL_MetroScr>, std::nullopt, std::nullopt };
        case ScreenType::kMeter:
            return { withProcessor<QVTL_KmtrScr>, kMeterTile, Palette { 1, "K-METER" } };
        case ScreenType::levels:
            return { withEditor<QVTL_LevelsScr>, levelsTile, Palette { 0, "LEVELS" } };
        // Only variant 0 has a palette tile, so loudness takes one palette slot; all four variants
        // share the same factory and tile.
        case ScreenType::loudnessVariant0: // one screen for the four; the view sets the variant
            return { withProcessor<QVTL_LufsScr>, loudnessTile, Palette { 2, "LOUDNESS" } };
        case ScreenType::loudnessVariant1:
        case ScreenType::loudnessVariant2:
        case ScreenType::loudnessVariant3:
            return { withProcessor<QVTL_LufsScr>, loudnessTile, std::nullopt };
        case ScreenType::spectrum:
            return { withProcessor<QVTL_RtaScr>, spectrumTile, Palette { 3, "SPECTRUM" } };
        // The three correlation types pass template arguments 0, 1 and 2 to the same screen class;
        // only the first has a palette tile.
        case ScreenType::correlation30:
            return { withProcessor<QVTL_CorrScrMB<0>>, correlationTile, Palette { 4, "CORRELATION" } };
        case ScreenType::correlation10:
            return { withProcessor<QVTL_CorrScrMB<1>>, correlationTile, std::nullopt };
        case ScreenType::correlation3:
            return { withProcessor<QVTL_CorrScrMB<2>>, correlationTile, std::nullopt };
        // The factory is null here, so callers of of() must test it before calling, just as they
        // must for the empty entry.
        case ScreenType::singleVu: // the view builds the single VU itself
            return { nullptr, vuTile, std::nullopt };
        case ScreenType::quadVu:
            return { quadVuPreview, vuTile, Palette { 5, "VU METER" } };
        case ScreenType::ledBar:
            return { withEditor<QVTL_DorrScr>, ledBarTile, Palette { 7, "DORROUGH" } };
        // The message and service screens, like intro and metronome, have a factory but neither a
        // tile nor a palette tile.
        case ScreenType::message:
            return { withParams<QVTL_MsgScr>, std::nullopt, std::nullopt };
        case ScreenType::service:
            return { withParams<QVTL_ServiceScr>, std::nullopt, std::nullopt };
    }

    return {};
}
} // namespace

const Drak_ScreenTypeTable::Entry& Drak_ScreenTypeTable::of (int screenType) noexcept
{
    // The lambda runs only once, on the first call; every later call reads the same array.
    static const auto table = []
    {
        std::array<Entry, juce::qv::numScreenTypes> entries;
        for (int type = 0; type < juce::qv::numScreenTypes; ++type)
            entries[(size_t) type] = entryOf (juce::qv::toScreenType (type));
        return entries;
    }();
    static const Entry none;

    // A number that is not a screen type, such as -1 or numScreenTypes, gets the empty static
    // entry; both it and the table are static, so the returned reference stays valid for the life
    // of the program.
    return juce::qv::isScreenType (screenType) ? table[(size_t) screenType] : none;
}
