#include "QvEmbeddedFaces.h"

#include <QvFaceData.h>

namespace juce::qv
{
namespace
{
    // The one table of faces. The build embeds every file named here (see CMakeLists.txt), so a
    // line is all it takes to add a face; the packages are installed by scripts/lib/common.sh.
    // clang-format off
    const EmbeddedFace faceTable[] = {
        { "Lato", "Regular", "Lato", "/usr/share/fonts/truetype/lato/Lato-Regular.ttf" },                              // fonts-lato
        { "Lato", "Bold", "Lato", "/usr/share/fonts/truetype/lato/Lato-Bold.ttf" },                                    // fonts-lato
        { "Lato", "Italic", "Lato", "/usr/share/fonts/truetype/lato/Lato-Italic.ttf" },                                // fonts-lato
        { "Lato", "Bold Italic", "Lato", "/usr/share/fonts/truetype/lato/Lato-BoldItalic.ttf" },                       // fonts-lato
        { "Classic Console", "Regular", "Glass TTY VT220", "/usr/share/fonts/truetype/glasstty/Glass_TTY_VT220.ttf" }, // fonts-glasstty
        { "Helvetica Neue", "Regular", "Liberation Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf" }, // fonts-liberation2
        { "D-DIN Condensed", "Regular", "OSP-DIN", "/usr/share/fonts/truetype/opendin/OSP-DIN.ttf", 0.82f },           // fonts-opendin, a regular-width cut
        { "DIN Alternate Bold", "Regular", "B612", "/usr/share/fonts/opentype/b612/B612-Bold.otf" },                    // fonts-b612
        { "Futura", "Medium", "BetecknaGS", "/usr/share/fonts/truetype/beteckna/BetecknaGS.ttf" },                      // fonts-beteckna (the cut with signs and points)
        { "MB Empire Heavy", "Regular", "Bebas Neue", "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf" },      // fonts-bebas-neue
        { "Eurostile Next LT Pro SemiBold", "Regular", "Play", "/usr/share/fonts/truetype/play/Play-Bold.ttf" },        // fonts-play
        { "Eurostile Extended", "Regular", "Karmilla", "/usr/share/fonts/truetype/karmilla/Karmilla-Bold.ttf" },        // fonts-karmilla
    };
    // clang-format on

    /** The vertical metrics of a font file: those of its horizontal header, which the platform
        the layouts were made on measures text with, and those FreeType takes (the OS/2 typo
        metrics when the font asks for them). */
    struct VerticalMetrics
    {
        int headerAscent = 0, headerDescent = 0, freeTypeAscent = 0, freeTypeDescent = 0;

        bool isValid() const noexcept
        {
            return headerAscent - headerDescent > 0 && freeTypeAscent - freeTypeDescent > 0;
        }
    };

    VerticalMetrics readVerticalMetrics (const uint8* data, size_t size)
    {
        auto u16 = [&] (size_t at) -> int { return at + 2 <= size ? (data[at] << 8) | data[at + 1] : 0; };
        auto s16 = [&] (size_t at) -> int { return (int) (int16) (uint16) u16 (at); };
        auto u32 = [&] (size_t at) -> size_t { return ((size_t) u16 (at) << 16) | (size_t) u16 (at + 2); };

        size_t hhea = 0, os2 = 0;
        const auto numTables = (size_t) u16 (4);
        for (size_t i = 0; i < numTables; ++i)
        {
            const auto entry = 12 + 16 * i;
            if (entry + 16 > size)
                break;
            const auto tag = String (CharPointer_ASCII ((const char*) data + entry), 4);
            const auto offset = u32 (entry + 8);
            if (tag == "hhea")
                hhea = offset;
            else if (tag == "OS/2")
                os2 = offset;
        }

        VerticalMetrics m;
        if (hhea == 0)
            return m;

        m.headerAscent = m.freeTypeAscent = s16 (hhea + 4);
        m.headerDescent = m.freeTypeDescent = s16 (hhea + 6);

        // FreeType takes the typo metrics when fsSelection asks for them (USE_TYPO_METRICS)
        if (os2 != 0 && (u16 (os2 + 62) & 0x80) != 0)
        {
            m.freeTypeAscent = s16 (os2 + 68);
            m.freeTypeDescent = s16 (os2 + 70);
        }

        return m;
    }

    /** A face measured by its horizontal header: the layouts were made where text is measured
        so, and a face whose typo metrics span less than its header (Lato: 2000 against 2400
        units) would otherwise draw every text that much larger here. Glyphs and advances are
        scaled by FreeType's span over the header's, and the ascent is the header's. A stand-in
        fitted to a narrower face is narrowed on top (widthFit). */
    class HeaderMetricsTypeface final : public Typeface
    {
    public:
        HeaderMetricsTypeface (Typeface::Ptr innerFace, const VerticalMetrics& m, float widthFit)
            : Typeface (innerFace->getName(), innerFace->getStyle())
            , inner (std::move (innerFace))
            , scale ((float) (m.freeTypeAscent - m.freeTypeDescent)
                     / (float) (m.headerAscent - m.headerDescent))
            , widthScale (scale * widthFit)
            , ascent ((float) m.headerAscent / (float) (m.headerAscent - m.headerDescent))
        {
        }

        float getAscent() const override { return ascent; }
        float getDescent() const override { return 1.0f - ascent; }
        float getHeightToPointsFactor() const override { return ascent; }
        float getStringWidth (const String& text) override
        {
            return inner->getStringWidth (text) * widthScale;
        }

        void getGlyphPositions (const String& text, Array<int>& glyphs, Array<float>& xOffsets) override
        {
            inner->getGlyphPositions (text, glyphs, xOffsets);
            for (auto& x : xOffsets)
                x *= widthScale;
        }

        bool getOutlineForGlyph (int glyph, Path& path) override
        {
            if (! inner->getOutlineForGlyph (glyph, path))
                return false;

            path.applyTransform (AffineTransform::scale (widthScale, scale)); // about the baseline
            return true;
        }

        bool isHinted() const override { return inner->isHinted(); }

    private:
        Typeface::Ptr inner;
        const float scale, widthScale, ascent;
    };
} // namespace

EmbeddedFaces::Table EmbeddedFaces::all() noexcept { return { faceTable, std::size (faceTable) }; }

const EmbeddedFace* EmbeddedFaces::find (StringRef family, StringRef style) noexcept
{
    const EmbeddedFace* firstOfFamily = nullptr;

    for (const auto& face : faceTable)
    {
        if (family != StringRef (face.family))
            continue;

        if (style == StringRef (face.style))
            return &face;

        if (firstOfFamily == nullptr)
            firstOfFamily = &face;
    }

    return firstOfFamily;
}

EmbeddedFaces::Bytes EmbeddedFaces::dataFor (const EmbeddedFace& face) noexcept
{
    // The binary-data target names its resources after the files; match by original file name.
    const auto fileName = File (face.sourceFile).getFileName();

    for (int i = 0; i < QvFaceData::namedResourceListSize; ++i)
    {
        if (fileName == QvFaceData::getNamedResourceOriginalFilename (QvFaceData::namedResourceList[i]))
        {
            int size = 0;
            const auto* data = QvFaceData::getNamedResource (QvFaceData::namedResourceList[i], size);
            return { data, (size_t) size };
        }
    }

    jassertfalse; // every face of the table is embedded by the build
    return { nullptr, 0 };
}

Typeface::Ptr EmbeddedFaces::createTypeface (const EmbeddedFace& face)
{
    const auto data = dataFor (face);
    if (data.data == nullptr)
        return nullptr;

    auto typeface = Typeface::createSystemTypefaceFor (data.data, data.size);
    const auto metrics = readVerticalMetrics (static_cast<const uint8*> (data.data), data.size);
    if (typeface == nullptr || ! metrics.isValid()
        || (metrics.freeTypeAscent == metrics.headerAscent && metrics.freeTypeDescent == metrics.headerDescent
            && face.widthFit == 1.0f))
        return typeface;

    return new HeaderMetricsTypeface (typeface, metrics, face.widthFit);
}

Typeface::Ptr EmbeddedFaces::createTypeface (StringRef family, StringRef style)
{
    if (const auto* face = find (family, style))
        return createTypeface (*face);

    return nullptr;
}

} // namespace juce::qv
