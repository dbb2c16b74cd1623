/*
 * Checks that every font the GUI can reach resolves to a face embedded in the build, and never to
 * a system font. A QvLookAndFeel kept alive by the fixture puts QvTypefaceResolver in place, so
 * plain JUCE fonts, labels, popup items and the hint bar all resolve through it. Most tests draw
 * once with a resolved font and once with a face built directly from the embedded table, then
 * require zero differing pixels, so any fallback to another face shows up as differences. Where
 * JUCE's typeface cache could hide a wrong lookup, the cache is cleared first. Rendered images are
 * written out for inspection.
 */
#include "QvGuiTestHarness.h"
#include "gui_toolkit/PopupMenu_LAF.h"
#include "gui_toolkit/QvEmbeddedFaces.h"
#include "gui_toolkit/QvLookAndFeel.h"
#include "gui_toolkit/QvTypefaceResolver.h"
#include "gui_toolkit/qv_hint_bar.h"

using namespace juce;
using namespace qvtest::gui;

namespace
{
// The editor's look is alive in every window we show; it brings the process-wide resolver.
struct FaceReachTest : ::testing::Test
{
    // Built before each test body runs, so the resolver is already in place for the first font
    // lookup; it is never made the default look and feel.
    QvLookAndFeel editorLook { QvLookAndFeel::getHubEditorColourScheme() };
};

// Builds the font straight from an embedded face, skipping name resolution, so it serves as the
// reference that resolved fonts are compared against.
Font embedded (const char* family, const char* style, float height)
{
    return Font (qv::EmbeddedFaces::createTypeface (family, style)).withHeight (height);
}

// One JUCE style bitmask paired with the face style name the resolver is expected to pick for it.
struct StyleCase
{
    int flags;
    const char* style;
};

// Flags 0 to 3 cover plain, bold, italic and both. Any mask that includes the underlined bit (4)
// expects "Regular", so underlining also drops bold and italic; for example, 5 is bold plus
// underlined.
const StyleCase styleCases[] = {
    { 0, "Regular" }, { 1, "Bold" },    { 2, "Italic" },  { 3, "Bold Italic" },
    { 4, "Regular" }, { 5, "Regular" }, { 6, "Regular" }, { 7, "Regular" },
};
} // namespace

// An empty list means any face a test draws with must come from the embedded table; on failure the
// joined names are printed.
TEST_F (FaceReachTest, NoSystemFontIsVisibleToTheTests)
{
    EXPECT_TRUE (Font::findAllTypefaceNames().isEmpty())
        << Font::findAllTypefaceNames().joinIntoString (", ");
}

TEST_F (FaceReachTest, EveryTableEntryEmbedsAFaceOfItsStandInFamily)
{
    for (const auto& face : qv::EmbeddedFaces::all())
    {
        // Each entry must yield a typeface that reports the name in its standInFamily field rather
        // than its family.
        auto typeface = qv::EmbeddedFaces::createTypeface (face);
        ASSERT_NE (typeface, nullptr) << face.family;
        EXPECT_EQ (typeface->getName(), String (face.standInFamily)) << face.family;
        // A width above zero shows that the face has glyph advances and is not an empty outline
        // set.
        EXPECT_GT (typeface->getStringWidth ("Ag"), 0.0f) << face.family;
    }
}

// Text is measured by the font's horizontal header, as on the platform the layouts were made on:
// a height-20 Lato "RANGE" (advances 6750 of 2000 units to the em, header ascent and descent
// 1974 and 426) is 20 x 6750 / 2400 = 56.25 wide, not the 67.5 that FreeType's typo metrics
// (1610 and 390) would give, too wide for the 67-pixel box the loudness readout has for it.
// A face without typo metrics of its own measures as FreeType has it.
TEST_F (FaceReachTest, TextIsMeasuredByTheHorizontalHeader)
{
    const auto lato = embedded ("Lato", "Regular", 20.0f);
    EXPECT_NEAR (lato.getStringWidthFloat ("RANGE"), 56.25f, 0.01f);
    // The 2400 divisor is the header ascent plus descent, 1974 + 426, so the ascent is 20 x 1974 /
    // 2400, about 16.45.
    EXPECT_NEAR (lato.getAscent(), 20.0f * 1974.0f / 2400.0f, 1.0e-3f);

    // the glyphs shrink with the advances, about the baseline
    GlyphArrangement glyphs;
    // Laying out "H" at the origin puts its baseline at y = 0, so the outline ends at 0 and rises
    // by the cap height scaled the same way: 20 x 1433 / 2400, about 11.94.
    glyphs.addLineOfText (lato, "H", 0.0f, 0.0f);
    Path outline;
    glyphs.getGlyph (0).createPath (outline);
    const auto h = outline.getBounds();
    EXPECT_NEAR (h.getBottom(), 0.0f, 0.05f);
    EXPECT_NEAR (-h.getY(), 20.0f * 1433.0f / 2400.0f, 0.1f); // Lato's cap height, 1433 units

    // Play (the VU2 numerals) keeps its header and typo metrics alike: 932 and 220 of 1000
    const auto play = embedded ("Eurostile Next LT Pro SemiBold", "Regular", 20.0f);
    // 932 + 220 = 1152 units, so the ascent is 20 x 932 / 1152, about 16.18. This face gives the
    // same result under either set of metrics.
    EXPECT_NEAR (play.getAscent(), 20.0f * 932.0f / 1152.0f, 1.0e-3f);
}

TEST_F (FaceReachTest, StyleFlagsPickTheLatoFaceUnderlineMeaningRegular)
{
    for (const auto& c : styleCases)
    {
        // The font names no family, so it falls to the resolver's default; the flags come from the
        // table.
        const auto font = Font (14.0f).withStyle (c.flags);
        // First the look is asked directly for the face.
        auto fromLook = editorLook.getTypefaceForFont (font);
        EXPECT_EQ (fromLook->getName(), "Lato") << c.flags;
        EXPECT_EQ (fromLook->getStyle(), c.style) << c.flags;

        // The same mapping holds for text that no look is asked about: a JUCE default font.
        Typeface::clearTypefaceCache();
        // The cache is cleared first, so this default-font lookup is resolved afresh and does not
        // reuse a face cached by the look query or an earlier iteration.
        EXPECT_EQ (font.getTypefacePtr()->getStyle(), c.style) << c.flags;
    }
}

TEST_F (FaceReachTest, TheCacheDoesNotMixUnderlinedAndPlainFacesOfOneStyle)
{
    // JUCE caches faces by family and style name; underlined bold must still get the regular
    // face whichever of the two was asked for first.
    for (bool underlinedFirst : { true, false })
    {
        // Each pass starts from an empty cache, so the only thing that differs between passes is
        // which of the two fonts is looked up first.
        Typeface::clearTypefaceCache();
        auto bold = Font (14.0f, Font::bold);
        auto underlinedBold = Font (14.0f, Font::bold | Font::underlined);

        // Only the true pass looks up underlined bold before plain bold; together with the false
        // pass, this covers both orders.
        if (underlinedFirst)
        {
            EXPECT_EQ (underlinedBold.getTypefacePtr()->getStyle(), "Regular");
        }

        EXPECT_EQ (bold.getTypefacePtr()->getStyle(), "Bold");
        // A fresh font is built here, so its lookup happens after plain bold has been cached under
        // the "Bold" style name.
        EXPECT_EQ (Font (14.0f, Font::bold | Font::underlined).getTypefacePtr()->getStyle(), "Regular");
    }
}

TEST_F (FaceReachTest, NamedFamiliesReachTheirTableFacesAndClassicConsoleIsNeverHandedOut)
{
    EXPECT_TRUE (QvTypefaceResolver::isInstalled());
    // The resolver is in place even though editorLook is not the default look, so resolution does
    // not depend on the default look and feel.
    EXPECT_NE (&LookAndFeel::getDefaultLookAndFeel(), &editorLook);

    for (const auto& face : qv::EmbeddedFaces::all())
    {
        // One family is carried in the table but resolves to Lato when asked for by name, so it
        // can be reached only through createTypeface; every other family resolves to its
        // standInFamily.
        const bool carriedOnly = String (face.family) == "Classic Console";
        const auto resolved = Font (face.family, face.style, 20.0f).getTypefacePtr();
        EXPECT_EQ (resolved->getName(), carriedOnly ? "Lato" : face.standInFamily) << face.family;
    }

    // A family outside the table still keeps the requested style, here italic, instead of dropping
    // to regular.
    EXPECT_EQ (Font ("A Family We Do Not Carry", 20.0f, Font::italic).getTypefacePtr()->getStyle(), "Italic");
}

TEST_F (FaceReachTest, JuceLabelDrawsInEmbeddedLatoRegular)
{
    // Builds a 160 x 30 white-text label. With no font given, it keeps the font it resolves by
    // default.
    auto labelWith = [] (std::optional<Font> font)
    {
        auto label = std::make_unique<Label> (String(), "Quorvane meter");
        label->setSize (160, 30);
        label->setColour (Label::textColourId, Colours::white);
        if (font)
            label->setFont (*font);
        return label;
    };

    auto resolved = labelWith ({});
    // The reference face takes the resolved label's height, so only the face can make the two
    // renders differ.
    auto explicitLato = labelWith (embedded ("Lato", "Regular", resolved->getFont().getHeight()));
    const auto a = render (*resolved);
    const auto b = render (*explicitLato);
    writeRender (a, "face_reach_label");

    EXPECT_FALSE (inkBounds (a).isEmpty());
    // Zero differing pixels means the label's default font resolved to the embedded Lato Regular
    // at that height.
    EXPECT_EQ (countDifferences (a, b), 0);
}

TEST_F (FaceReachTest, HelveticaNeueByNameDrawsItsStandInNotLato)
{
    // Draws the readout text in white, centred in a 200 x 30 image.
    auto text = [] (const Font& font)
    {
        return draw (200,
                     30,
                     [font] (Graphics& g)
                     {
                         g.setColour (Colours::white);
                         g.setFont (font);
                         g.drawText ("-23.0 LUFS", 0, 0, 200, 30, Justification::centred);
                     });
    };

    const auto byName = text (Font ("Helvetica Neue", "Regular", 16.0f));
    writeRender (byName, "face_reach_helvetica_neue");

    EXPECT_FALSE (inkBounds (byName).isEmpty());
    // The named family must match its own embedded face exactly and differ from Lato, which rules
    // out a fallback to the default face.
    EXPECT_EQ (countDifferences (byName, text (embedded ("Helvetica Neue", "Regular", 16.0f))), 0);
    EXPECT_GT (countDifferences (byName, text (embedded ("Lato", "Regular", 16.0f))), 0);
}

TEST_F (FaceReachTest, PopupItemDrawsInEmbeddedLatoRegular)
{
    // Only the font is overridden, so this look can differ from the resolved one only in the face
    // it draws with.
    struct ExplicitLatoPopup : PopupMenu_LAF
    {
        Font getPopupMenuFont() override { return embedded ("Lato", "Regular", 17.0f); }
    };

    auto item = [] (PopupMenu_LAF& look)
    {
        return draw (180,
                     24,
                     [&look] (Graphics& g)
                     {
                         // In JUCE's order, the arguments mean: not a separator, active,
                         // highlighted, not ticked, no submenu, then the item text, an empty
                         // shortcut, no icon and no text colour override.
                         look.drawPopupMenuItem (g,
                                                 { 0, 0, 180, 24 },
                                                 false,
                                                 true,
                                                 true,
                                                 false,
                                                 false,
                                                 "Load preset",
                                                 "",
                                                 nullptr,
                                                 nullptr);
                     });
    };

    PopupMenu_LAF resolved;
    ExplicitLatoPopup explicitLato;
    const auto a = item (resolved);
    // More than 10 pixels of exactly this colour (tolerance 0) show the item text was drawn at
    // all, before the two renders are compared.
    EXPECT_GT (countColour (a, a.getBounds(), Colour (0xffb2b5be), 0), 10);
    EXPECT_EQ (countDifferences (a, item (explicitLato)), 0);
}

TEST_F (FaceReachTest, HintBarDrawsInEmbeddedLato)
{
    // A single non-automatable parameter at index 0 holds the hint markup that each bar is built
    // on.
    QvParamsManager params;
    params.addNonAutomatableParameter (String ("Drag a <b>meter</b> onto a screen"));

    auto bar = [&params] (bool explicitFaces)
    {
        auto hint = std::make_unique<qv_hint_bar> (params, 0);
        hint->setSize (300, 20);
        if (explicitFaces)
        {
            // The base font is swapped, then the tags are reset and applied again, so the styled
            // runs are rebuilt from the new font before rendering.
            auto& text = hint->getFormattedText();
            text.baseFont = embedded ("Lato", "Regular", 14.0f);
            text.resetTags();
            text.applyTags();
        }
        return render (*hint);
    };

    const auto resolved = bar (false);
    writeRender (resolved, "face_reach_hint_bar");
    // Ink is looked for against black, the colour the bar is filled with.
    EXPECT_FALSE (inkBounds (resolved, Colours::black).isEmpty());
    EXPECT_EQ (countDifferences (resolved, bar (true)), 0);
}

TEST_F (FaceReachTest, SheetOfEveryFace)
{
    const auto faces = qv::EmbeddedFaces::all();
    // The sheet has one 40-pixel row per table entry, each with the face's family, style and
    // sample digits.
    const auto sheet = draw (
        720,
        40 * (int) faces.size(),
        [&faces] (Graphics& g)
        {
            int y = 0;
            for (const auto& face : faces)
            {
                g.setColour (Colours::white);
                // Faces come straight from each table entry, so the sheet also shows faces that
                // are never handed out by name.
                g.setFont (Font (qv::EmbeddedFaces::createTypeface (face)).withHeight (26.0f));
                g.drawText (String (face.family) + " " + face.style + ": 0123456789 -12.5 dB",
                            8,
                            y,
                            704,
                            40,
                            Justification::centredLeft);
                y += 40;
            }
        },
        Colour (0xff0b0909));

    writeRender (sheet, "faces_sheet");
    // Each row is checked only within its own 40-pixel band, so a face that draws nothing fails
    // for its own row index.
    for (int row = 0; row < (int) faces.size(); ++row)
        EXPECT_FALSE (inkBounds (sheet, Colour (0xff0b0909), 8, { 0, row * 40, 720, 40 }).isEmpty()) << row;
}
