#pragma once

#include "shared_names/ScreenType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class Drak_EditorServices;

/** The editor's part of the screen-type table, one entry per type of shared_names' table: how a
    screen of the type is built, the picture of its tile and its tile on the chooser's palette.
    The entries are written as a switch without default, so a new type does not build until it
    has one here too.

    Thread contract: the table is constant; the builders run on the message thread.
*/
struct Drak_ScreenTypeTable
{
    using Builder = std::unique_ptr<juce::Component> (*) (int screenIndex, Drak_EditorServices& editor);

    /** A tile's picture, embedded, and the key under which JUCE's image cache shares it. */
    struct TilePicture
    {
        juce::int64 cacheKey;
        const char* png;
        int pngSize;
    };

    /** A tile of the palette: where it sits (row by row, left before right) and its text. */
    struct PaletteTile
    {
        int position;
        const char* text;
    };

    struct Entry
    {
        /** Builds a new screen of the type; null where the type has no screen class of its own
            (the single VU, built by the screen view, and numbers that are no type). */
        Builder build = nullptr;

        /** The picture of its tile, shared by the types of a family; none for a type no tile
            shows. */
        std::optional<TilePicture> tile;

        /** Its tile on the palette; one type of each family has it, others have none. */
        std::optional<PaletteTile> palette;
    };

    /** The entry of a screen-type number; an empty entry for a number that is no type. */
    static const Entry& of (int screenType) noexcept;
};
