// The record a meter-type tile carries, the tile that builds it, and the screen view's drop
// target reading it.

#include "QvGuiTestHarness.h"
#include "ViewTestSupport.h"

#include "hub/gui/editor/DragAndDropSource_Meter.h"
#include "hub/gui/editor/DragAndDropTarget_Screen.h"

namespace
{
using namespace viewtest;

// Appends only the first byte in memory of each int, which is its low byte on a little-endian
// host. Each value must fit in 0 to 255.
juce::var bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
        block.append (&v, 1);
    return block;
}

TEST (DragDropEntry, IsTwelveLittleEndianBytes)
{
    // The layout is four magic bytes, then screenType, then meterTypes, each as a little-endian
    // 32-bit integer. Example: 512 is 0x200, stored as 00 02 00 00.
    const auto description = DragDropEntry_Meter { 14, 512 }.toVar();
    ASSERT_NE (description.getBinaryData(), nullptr);
    EXPECT_EQ (description, bytes ({ 0x21, 0x52, 0x54, 0x4d, 14, 0, 0, 0, 0x00, 0x02, 0, 0 }));

    // The round trip keeps a negative screen type and a meter mask with high bits set.
    const auto back = DragDropEntry_Meter::fromVar (DragDropEntry_Meter { -3, 0x8001 }.toVar());
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->screenType, -3);
    EXPECT_EQ (back->meterTypes, 0x8001);
}

TEST (DragDropEntry, RefusesWhatIsNotAnEntry)
{
    // Refused cases: any length other than 12, the magic bytes reversed, a string rather than a
    // binary block, an integer, and a void var.
    const juce::var refused[] = {
        bytes ({ 0x21, 0x52, 0x54, 0x4d, 3, 0, 0, 0, 2, 0, 0 }), // 11 bytes
        bytes ({ 0x21, 0x52, 0x54, 0x4d, 3, 0, 0, 0, 2, 0, 0, 0, 0 }), // 13 bytes
        bytes ({ 0x4d, 0x54, 0x52, 0x21, 3, 0, 0, 0, 2, 0, 0, 0 }), // the magic the other way round
        juce::var ("!RTM\x03\0\0\0\x02\0\0\0"),
        juce::var (3),
        juce::var(),
    };

    for (const auto& description : refused)
        EXPECT_FALSE (DragDropEntry_Meter::fromVar (description).has_value()) << description.toString();
}

using Tile = ViewFixture;

TEST_F (Tile, DescribesItsTypeAndShowsItsText)
{
    // The constructor takes the meter types before the screen type, so 512 and 14 come out in the
    // reverse order in the bytes.
    DragAndDropSource_Meter vu (services, 512, 14, "VU METER");
    EXPECT_EQ (vu.createDragDescription(), bytes ({ 0x21, 0x52, 0x54, 0x4d, 14, 0, 0, 0, 0, 2, 0, 0 }));
    EXPECT_EQ (vu.getNameLabel().getText(), "VU METER");

    DragAndDropSource_Meter clock (services, 1, 1, "");
    const auto entry = DragDropEntry_Meter::fromVar (clock.createDragDescription());
    ASSERT_TRUE (entry.has_value());
    EXPECT_EQ (entry->screenType, 1);
    EXPECT_EQ (entry->meterTypes, 1);
    // An empty name is shown as "---".
    EXPECT_EQ (clock.getNameLabel().getText(), "---");
}

TEST_F (Tile, OnlyTilesAreTakenAndOnlyValidEntriesReported)
{
    DragAndDropTarget_Screen target;
    target.setBounds (0, 0, 800, 480);
    std::vector<DragDropEntry_Meter> reported;
    target.onItemDropped = [&] (DragDropEntry_Meter e) { reported.push_back (e); };

    DragAndDropSource_Meter tile (services, 32, 9, "SPECTRUM");
    juce::Component other;
    using Details = juce::DragAndDropTarget::SourceDetails;
    const auto description = tile.createDragDescription();

    // Interest depends on the source component being a meter tile. The same description from a
    // plain component or from no component is refused.
    EXPECT_TRUE (target.isInterestedInDragSource (Details (description, &tile, {})));
    EXPECT_FALSE (target.isInterestedInDragSource (Details (description, &other, {})));
    EXPECT_FALSE (target.isInterestedInDragSource (Details (description, nullptr, {})));

    target.itemDragEnter (Details (description, &tile, {}));
    EXPECT_TRUE (target.isDragOver());
    // A description that is not an entry reports nothing, yet it still clears the drag-over state.
    target.itemDropped (Details (juce::var ("text"), &tile, {}));
    EXPECT_TRUE (reported.empty());
    EXPECT_FALSE (target.isDragOver());

    target.itemDragEnter (Details (description, &tile, {}));
    target.itemDropped (Details (description, &tile, {}));
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_EQ (reported[0].screenType, 9);
    EXPECT_EQ (reported[0].meterTypes, 32);
    EXPECT_FALSE (target.isDragOver());
}
} // namespace
