// The meter-type palette: its tiles' layout, texts and pictures, what each tile's drag carries,
// and the screen each tile gives when dropped on a screen view.

#include "QvGuiTestHarness.h"
#include "ViewTestSupport.h"

#include "hub/gui/editor/Drak_MeterTypesPanel.h"

namespace
{
using namespace viewtest;
using namespace qvtest::gui;

// Builds a binary var from one byte per value: each int gives only its first byte in memory, which
// on a little-endian machine is its low byte, so every value given should lie in 0..255.
juce::var bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
        block.append (&v, 1);
    return block;
}

using Palette = HubFixture;

TEST_F (Palette, LaysOutTwoColumnsOfFourRowsWithTheirPictures)
{
    Drak_MeterTypesPanel palette (services, params);
    // At 367 px two 181 px columns fit exactly: 2 + 181 + 1 + 181 + 2 = 367.
    palette.setBounds (0, 0, 367, 250);

    // tiles of 181 x 61 at 2 px margins with 1 px gaps; pictures 83 x 50 at the right, 6 px in
    const char* texts[] = { "LEVELS",      "K-METER",  "LOUDNESS", "SPECTRUM",
                            "CORRELATION", "VU METER", "CLOCK",    "DORROUGH" };
    for (int i = 0; i < Drak_MeterTypesPanel::numTiles; ++i)
    {
        SCOPED_TRACE (texts[i]);
        auto& tile = palette.getTile (i);
        // Tiles step 182 across and 62 down, which is the tile size plus the 1 px gap. Tile 5, for
        // example, has i % 2 = 1 and i / 2 = 2, so it sits at (184, 126).
        EXPECT_EQ (tile.getBounds(), juce::Rectangle<int> (2 + (i % 2) * 182, 2 + (i / 2) * 62, 181, 61));
        EXPECT_EQ (tile.getNameLabel().getText(), texts[i]);
        EXPECT_TRUE (tile.isShowingText());
        // The label runs from x 6 to 92, where the picture starts, and (61 - 30) / 2 rounds down
        // to 15 to centre it vertically. The picture ends at 92 + 83 = 175, 6 px short of the
        // tile's 181.
        EXPECT_EQ (tile.getNameLabel().getBounds(), juce::Rectangle<int> (6, 15, 86, 30));
        EXPECT_EQ (tile.getPictureArea(), juce::Rectangle<int> (92, 6, 83, 50));
        EXPECT_TRUE (tile.getPicture().isValid());
    }
    EXPECT_TRUE (palette.showsText());
}

TEST_F (Palette, EachTileCarriesItsTypeAndMeterBits)
{
    // The description is 12 bytes: a four-byte magic, then the screen type and the meter bit, each
    // as a little-endian 32-bit value, so 512 = 0x200 becomes 0x00, 0x02, 0, 0.
    Drak_MeterTypesPanel palette (services, params);

    // "VU METER": the magic, 14, then 512 with its padding
    EXPECT_EQ (palette.getTile (5).createDragDescription(),
               bytes ({ 0x21, 0x52, 0x54, 0x4d, 14, 0, 0, 0, 0x00, 0x02, 0, 0 }));

    // Indexed by tile, in the order of the texts in the layout test. Every meter bit here is a
    // single power of two, and the CLOCK tile is the one whose type and bit are both 1.
    const std::pair<int, int> typeAndBits[] = { { 4, 4 },   { 3, 2 },    { 5, 16 }, { 9, 32 },
                                                { 10, 64 }, { 14, 512 }, { 1, 1 },  { 15, 1024 } };
    for (int i = 0; i < Drak_MeterTypesPanel::numTiles; ++i)
    {
        const auto entry = DragDropEntry_Meter::fromVar (palette.getTile (i).createDragDescription());
        // Stops this tile's checks when the description doesn't parse, so the lines after never
        // read an empty optional.
        ASSERT_TRUE (entry.has_value());
        EXPECT_EQ (entry->screenType, typeAndBits[i].first) << i;
        EXPECT_EQ (entry->meterTypes, typeAndBits[i].second) << i;
    }
}

TEST_F (Palette, ATextThatDoesNotFitTakesEveryTextAway)
{
    // One tile whose text doesn't fit hides the text on every tile, so showsText and each tile's
    // isShowingText follow CORRELATION, the longest text, even at 255 px where LEVELS still fits.
    struct Case
    {
        const char* what;
        int width;
        bool levelsFits, correlationFits;
    };
    // tiles 61 high: 83 px of picture and 2 x 6 px of margin beside half the text's width
    const Case cases[] = {
        { "the chooser's narrowest palette", 306, true, true },
        { "room for the short texts only", 255, true, false },
        { "room for none", 200, false, false },
    };

    // One palette serves every case and the widths shrink from case to case, so each setBounds
    // re-lays out tiles that showed text at the wider width before.
    Drak_MeterTypesPanel palette (services, params);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        palette.setBounds (0, 0, c.width, 250);
        EXPECT_EQ (palette.getTile (0).doesTextFit(), c.levelsFits);
        EXPECT_EQ (palette.getTile (4).doesTextFit(), c.correlationFits);
        EXPECT_EQ (palette.showsText(), c.correlationFits);

        for (int i = 0; i < Drak_MeterTypesPanel::numTiles; ++i)
        {
            auto& tile = palette.getTile (i);
            EXPECT_EQ (tile.isShowingText(), c.correlationFits) << i;
            EXPECT_EQ (tile.getNameLabel().isVisible(), c.correlationFits) << i;

            // alone, the picture is centred
            if (! c.correlationFits)
            {
                // Without its label the picture area is centred on the tile both ways, instead of
                // sitting 6 px in from the right.
                EXPECT_EQ (tile.getPictureArea().getCentre(), tile.getLocalBounds().getCentre()) << i;
            }
        }
    }
}

TEST_F (Palette, PicturesAreDecodedOnceAndReusedAtAnySize)
{
    // Unreferenced cached images are released first, so the first tile below decodes the picture
    // afresh and its size comes from this tile's layout, not from an earlier test.
    juce::ImageCache::releaseUnusedImages();

    DragAndDropSource_Meter small (services, 2, 3, "K-METER");
    small.setSize (181, 61);
    const auto first = small.getPicture();
    ASSERT_TRUE (first.isValid());
    // The 83 x 50 picture area of a 181 x 61 tile gives a decode of 166 x 100.
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (0, 0, 166, 100)) << "twice its first laid-out size";

    // a tile of another window at twice the size draws the same picture, scaled
    DragAndDropSource_Meter large (services, 2, 3, "K-METER");
    large.setSize (362, 122);
    // Equal pixel data means the larger tile got the same cached image rather than a new decode at
    // its own size.
    EXPECT_EQ (large.getPicture().getPixelData(), first.getPixelData());
    EXPECT_EQ (large.getPictureArea().getHeight(), 99);

    // the loudness variants share one picture, the correlation resolutions another
    EXPECT_EQ (DragAndDropSource_Meter::pictureKeyFor (5), DragAndDropSource_Meter::pictureKeyFor (8));
    // Types 5 to 8 are the LOUDNESS screens and 10 to 12 the CORRELATION ones, as the drop test
    // maps them; 13 and 14 both come from the VU METER tile.
    EXPECT_EQ (DragAndDropSource_Meter::pictureKeyFor (10), DragAndDropSource_Meter::pictureKeyFor (12));
    EXPECT_EQ (DragAndDropSource_Meter::pictureKeyFor (13), DragAndDropSource_Meter::pictureKeyFor (14));
    EXPECT_NE (DragAndDropSource_Meter::pictureKeyFor (5), DragAndDropSource_Meter::pictureKeyFor (10));

    // no picture: a type without one, or a tile too low to show one
    for (const auto& [type, height] :
         { std::pair { 2, 61 }, { 0, 61 }, { 16, 61 }, { -1, 61 }, { 99, 61 }, { 9, 10 } })
    {
        // Type 9 shows a picture on the SPECTRUM tile at 61 px, as the layout test checks, so its
        // case at 10 px tests the height rule apart from the type rule.
        DragAndDropSource_Meter tile (services, 1, type, "X");
        tile.setSize (181, height);
        EXPECT_FALSE (tile.getPicture().isValid()) << type << " at " << height;
    }
}

TEST_F (Palette, TilesShowTheirPartOfOneBackground)
{
    Drak_MeterTypesPanel palette (services, params);
    palette.setBounds (0, 0, 367, 250);
    const auto image = render (palette);

    // bottom-left is the gradient's light end, top-right its dark end; tiles meet without a seam
    const auto bottomLeft = pixelAt (image, 3, 247);
    const auto topRight = pixelAt (image, 363, 3);
    EXPECT_GT (bottomLeft.getBrightness(), topRight.getBrightness());
    // Column 183 is the gap: tile 0 covers x 2 to 182 and tile 1 starts at 184. Equal colours at
    // 182 and 184 show the gradient runs on across both tiles.
    EXPECT_TRUE (sameColour (pixelAt (image, 182, 120), pixelAt (image, 184, 120), 2));
    EXPECT_TRUE (sameColour (pixelAt (image, 183, 120), juce::Colour (0xff030303)))
        << "the gap between the columns";

    writeRender (image, "palette_text");
    // At 200 px no text fits, per the case table above, so the second render shows pictures alone.
    palette.setBounds (0, 0, 200, 250);
    writeRender (render (palette), "palette_pictures_only");
}

using PaletteDrop = ViewFixture;

TEST_F (PaletteDrop, EveryTileGivesItsScreenForTheVariantsSet)
{
    struct Case
    {
        int tile;
        int lufsVariant, corrVariant, vuVariant;
        int expected;
    };
    // LOUDNESS, CORRELATION and VU METER depend on the variants. The lufs variant 0 to 3 gives
    // screens 5 to 8, and the correlation variant 0 to 2 gives 10 to 12. A VU variant of 4 gives
    // 14, while 0 and 3 give 13. The other tiles give their own type whatever the variants are.
    const Case cases[] = {
        { 0, 0, 0, 4, 4 },  { 1, 0, 0, 4, 3 },  { 2, 0, 0, 4, 5 },  { 2, 1, 0, 4, 6 },  { 2, 2, 0, 4, 7 },
        { 2, 3, 0, 4, 8 },  { 3, 0, 0, 4, 9 },  { 4, 0, 0, 4, 10 }, { 4, 0, 1, 4, 11 }, { 4, 0, 2, 4, 12 },
        { 5, 0, 0, 4, 14 }, { 5, 0, 0, 0, 13 }, { 5, 0, 0, 3, 13 }, { 6, 0, 0, 4, 1 },  { 7, 0, 0, 4, 15 },
    };

    Drak_MeterTypesPanel palette (services, params);
    auto& v = makeView();

    for (const auto& c : cases)
    {
        auto& tile = palette.getTile (c.tile);
        SCOPED_TRACE (tile.getNameLabel().getText() + " " + juce::String (c.expected));
        // A tile's description carries only its type and bit, so the variant is taken from these
        // parameters when the drop arrives.
        showMetronomeWithVariants (c.lufsVariant, c.corrVariant, c.vuVariant);

        const juce::DragAndDropTarget::SourceDetails details (tile.createDragDescription(), &tile, {});
        ASSERT_TRUE (v.isInterestedInDragSource (details));
        // Interest, enter and drop are called in the order a real drag makes them.
        v.itemDragEnter (details);
        v.itemDropped (details);
        // Each drop is checked as the last entry of the left screen's list.
        EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)).back(), c.expected);
    }
}
} // namespace
