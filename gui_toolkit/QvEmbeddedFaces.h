#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce::qv
{
/** One face the plug-ins carry as font data. `family` and `style` are the names our code asks
    for; `standInFamily` is the family name inside the embedded file, which is a free face that
    stands in for the named one where that one is not free. */
struct EmbeddedFace
{
    const char* family;
    const char* style;
    const char* standInFamily;
    const char* sourceFile; // the Debian font file embedded at build time
    /** The stand-in's widths fitted to the named face's: a regular cut standing in for a
        condensed face is narrowed by this much (1 where the widths match). */
    float widthFit = 1.0f;
};

/** The table of embedded faces and the typefaces made from it.

    Thread contract: the table and the font data are constant; any thread may read them and make
    typefaces from them.
*/
struct EmbeddedFaces
{
    struct Table
    {
        const EmbeddedFace* begin() const noexcept { return first; }
        const EmbeddedFace* end() const noexcept { return first + count; }
        size_t size() const noexcept { return count; }

        const EmbeddedFace* first;
        size_t count;
    };

    struct Bytes
    {
        const void* data;
        size_t size;
    };

    static Table all() noexcept;

    /** The face of that family with that style; when the family has no such style, its first
        face; null for a family that is not in the table. */
    static const EmbeddedFace* find (StringRef family, StringRef style) noexcept;

    /** The embedded bytes of a face of the table. */
    static Bytes dataFor (const EmbeddedFace& face) noexcept;

    /** A new typeface made from the face's embedded bytes (juce::Typeface::createSystemTypefaceFor),
        measuring text by the font's horizontal header (its ascent and descent span the font
        height), as the platform the layouts were made on does; FreeType takes the OS/2 typo
        metrics instead where a font asks for them, which would draw such a face larger. */
    static Typeface::Ptr createTypeface (const EmbeddedFace& face);

    /** createTypeface of find (family, style); null for a family that is not in the table. */
    static Typeface::Ptr createTypeface (StringRef family, StringRef style);
};

} // namespace juce::qv
