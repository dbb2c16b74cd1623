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
        { "D-DIN Condensed", "Regular", "OSP-DIN", "/usr/share/fonts/truetype/opendin/OSP-DIN.ttf" },                  // fonts-opendin
        { "DIN Alternate Bold", "Regular", "B612", "/usr/share/fonts/opentype/b612/B612-Bold.otf" },                    // fonts-b612
        { "Futura", "Medium", "BetecknaGS", "/usr/share/fonts/truetype/beteckna/BetecknaGS.ttf" },                      // fonts-beteckna (the cut with signs and points)
        { "MB Empire Heavy", "Regular", "Bebas Neue", "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf" },      // fonts-bebas-neue
        { "Eurostile Next LT Pro SemiBold", "Regular", "Play", "/usr/share/fonts/truetype/play/Play-Bold.ttf" },        // fonts-play
        { "Eurostile Extended", "Regular", "Karmilla", "/usr/share/fonts/truetype/karmilla/Karmilla-Bold.ttf" },        // fonts-karmilla
    };
    // clang-format on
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

    return Typeface::createSystemTypefaceFor (data.data, data.size);
}

Typeface::Ptr EmbeddedFaces::createTypeface (StringRef family, StringRef style)
{
    if (const auto* face = find (family, style))
        return createTypeface (*face);

    return nullptr;
}

} // namespace juce::qv
