#include "QvTypefaceResolver.h"

#include "QvEmbeddedFaces.h"
#include "QvLookAndFeel.h"

namespace juce
{
namespace
{
    /** A face handed to JUCE's typeface cache. The cache keys on family and style name only, but
        underlined bold or italic text takes the regular face: telling the cache that a face suits
        only fonts of its own underline state keeps the two from being mixed up. */
    class UnderlineTypeface final : public Typeface
    {
    public:
        UnderlineTypeface (Typeface::Ptr innerFace, bool forUnderlinedFonts)
            : Typeface (innerFace->getName(), innerFace->getStyle())
            , inner (std::move (innerFace))
            , underlined (forUnderlinedFonts)
        {
        }

        bool isSuitableForFont (const Font& font) const override { return font.isUnderlined() == underlined; }
        float getAscent() const override { return inner->getAscent(); }
        float getDescent() const override { return inner->getDescent(); }
        float getHeightToPointsFactor() const override { return inner->getHeightToPointsFactor(); }
        float getStringWidth (const String& text) override { return inner->getStringWidth (text); }
        void getGlyphPositions (const String& text, Array<int>& glyphs, Array<float>& xOffsets) override
        {
            inner->getGlyphPositions (text, glyphs, xOffsets);
        }
        bool getOutlineForGlyph (int glyph, Path& path) override
        {
            return inner->getOutlineForGlyph (glyph, path);
        }
        EdgeTable* getEdgeTableForGlyph (int glyph, const AffineTransform& t, float fontHeight) override
        {
            return inner->getEdgeTableForGlyph (glyph, t, fontHeight);
        }
        bool isHinted() const override { return inner->isHinted(); }

    private:
        Typeface::Ptr inner;
        const bool underlined;
    };
} // namespace

struct QvTypefaceResolver::Face
{
    const qv::EmbeddedFace* entry;
    Typeface::Ptr plain, underlined;
};

QvTypefaceResolver* QvTypefaceResolver::instance = nullptr;

QvTypefaceResolver::QvTypefaceResolver()
{
    for (const auto& entry : qv::EmbeddedFaces::all())
    {
        auto face = std::make_unique<Face>();
        face->entry = &entry;

        if (auto typeface = qv::EmbeddedFaces::createTypeface (entry))
        {
            face->plain = new UnderlineTypeface (typeface, false);
            face->underlined = new UnderlineTypeface (typeface, true);
        }

        faces.push_back (std::move (face));
    }
}

QvTypefaceResolver::~QvTypefaceResolver()
{
    // install made the desktop first, so it is still there when JUCE's shutdown deletes us.
    if (&LookAndFeel::getDefaultLookAndFeel() == this)
        LookAndFeel::setDefaultLookAndFeel (nullptr);

    // No cache clearing here: JUCE's shutdown deletes the typeface and glyph caches with us, and
    // one it deleted first would be made anew and never freed (a plug-in unloaded leaks it).
    instance = nullptr;
}

void QvTypefaceResolver::install()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (instance == nullptr)
    {
        // The desktop holds the default look; made first, it is deleted after us at shutdown.
        Desktop::getInstance();
        instance = new QvTypefaceResolver();
    }

    if (&LookAndFeel::getDefaultLookAndFeel() != instance)
    {
        LookAndFeel::setDefaultLookAndFeel (instance);

        // Fonts resolved before (to nothing, where no system font exists) are resolved afresh.
        Typeface::clearTypefaceCache();
    }
}

bool QvTypefaceResolver::isInstalled()
{
    return instance != nullptr && &LookAndFeel::getDefaultLookAndFeel() == instance;
}

Typeface::Ptr QvTypefaceResolver::getTypefaceForFont (const Font& font)
{
    auto family = font.getTypefaceName();
    auto style = font.getTypefaceStyle();

    const bool embeddedFamily = qv::EmbeddedFaces::find (family, style) != nullptr;
    if (! embeddedFamily || family == "Classic Console" || family == "Lato")
    {
        family = "Lato";
        style = QvLookAndFeel::latoStyleForFlags (font.getStyleFlags());
    }

    const auto* entry = qv::EmbeddedFaces::find (family, style);

    for (const auto& face : faces)
        if (face->entry == entry && face->plain != nullptr)
            return font.isUnderlined() ? face->underlined : face->plain;

    // Only reached when a font file failed to load: JUCE's own lookup is the last resort.
    return Font::getDefaultTypefaceForFont (font);
}

} // namespace juce
