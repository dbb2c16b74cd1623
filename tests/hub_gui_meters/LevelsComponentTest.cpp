// The level bars on a real hub: scale, layout, value texts, columns and holds, the reset press,
// badges, track colours and the refresh, with renders of the eight bars.

#include "MeterSlotTestSupport.h"
#include "QvGuiTestHarness.h"

#include "hub/gui/meters/QVTL_LevelsComponent.h"

#include <cmath>
#include <limits>

namespace
{
using namespace slottest;
using Slot = QVTL_LevelsComponent::MeterSlot;
using Record = QVTL_LevelsComponent::Record;

// Fills both channels alike, so a stereo slot shows two identical bars and a mono slot reads
// channel 0; the clip flag is stored as 1 or 0.
Record record (float level, float hold, float maximum, bool clip = false)
{
    Record r;
    for (int c = 0; c < 2; ++c)
    {
        r.level[c] = level;
        r.peakHold[c] = hold;
        r.peakMax[c] = maximum;
        r.clip[c] = clip ? 1 : 0;
    }
    return r;
}

// Eight slots across an 800 by 480 component, all mono, on a 42 dB scale; the column and hold
// cases below are worked against that range.
class Levels : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        // The flags are written before the component is built, so every slot starts from the mono
        // layout that the bounds checks below expect.
        for (int k = 0; k < 8; ++k)
            set (ParamId::levelConfigStereo (k), false);
        levels = std::make_unique<QVTL_LevelsComponent> (hub, 0);
        levels->setBounds (0, 0, 800, 480);
        // A 42 dB range puts -21 dB half way down the bar and -42 dB at its foot.
        levels->setScaleRange (42);
    }

    // The component goes first, while the hub it was built on is still alive.
    void TearDown() override { levels.reset(); }

    /** Every slot reads the given record from now on. */
    void feed (int slot, const Record& r)
    {
        // The record is captured by value, so the caller's temporary may go; each refresh then
        // copies it whole into the slot's record, until the next feed replaces the callback.
        levels->getSource (slot).mUpdateCallback = [r] (Record& out) { out = r; };
    }

    std::unique_ptr<QVTL_LevelsComponent> levels;
};

// Eight labels from 0 dB down in seven equal steps of range / 7: 21 gives 3 dB steps, 42 gives 6,
// 84 gives 12; 60, which is none of these, falls back to the 84 dB labels.
TEST (LevelScale, LabelsByRange)
{
    const struct
    {
        int range;
        juce::StringArray labels;
    } cases[] = {
        { 21, { "0dB", "-3", "-6", "-9", "-12", "-15", "-18", "-21" } },
        { 42, { "0dB", "-6", "-12", "-18", "-24", "-30", "-36", "-42" } },
        { 84, { "0dB", "-12", "-24", "-36", "-48", "-60", "-72", "-84" } },
        { 60, { "0dB", "-12", "-24", "-36", "-48", "-60", "-72", "-84" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QVTL_LevelsComponent::scaleLabels (c.range), c.labels) << c.range;
}

// One decimal within ±90 inclusive, with no sign on positive values; anything further out reads as
// a signed infinity, so -90.1 and -120 both give "-inf".
TEST (LevelValueText, InfinityBeyond90)
{
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        { -90.0f, "-90.0" }, { 90.0f, "90.0" },    { -90.1f, "-inf" },  { 90.1f, "+inf" },
        { 0.0f, "0.0" },     { -12.34f, "-12.3" }, { -120.0f, "-inf" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Slot::valueText (c.value), c.text) << c.value;
}

// Slot k spans x = k·100 to k·100 + 100 at full height. A mono bar is 48 px wide from x 26 and 425
// px tall from y 21, so its foot is at 446; stereo splits it into two 23 px bars with a 2 px gap
// (26 + 23 = 49, next at 51), and the 98 px value strip into two 49 px halves.
TEST_F (Levels, SlotsScaleAndBarsInMonoAndStereo)
{
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (levels->getSlot (k).getBounds(), juce::Rectangle<int> (k * 100, 0, 100, 480));

    auto& slot = levels->getSlot (2);
    EXPECT_EQ (slot.getBar (0), juce::Rectangle<float> (26, 21, 48, 425));
    EXPECT_EQ (slot.getValueLabel (0), juce::Rectangle<float> (1, 1, 98, 20));

    set (ParamId::levelConfigStereo (2), true);
    EXPECT_TRUE (slot.isStereo());
    EXPECT_EQ (slot.getBar (0), juce::Rectangle<float> (26, 21, 23, 425));
    EXPECT_EQ (slot.getBar (1), juce::Rectangle<float> (51, 21, 23, 425));
    EXPECT_EQ (slot.getValueLabel (0), juce::Rectangle<float> (1, 1, 49, 20));
    EXPECT_EQ (slot.getValueLabel (1), juce::Rectangle<float> (50, 1, 49, 20));

    // ticks span each slot pair; 0 dB at the bars' top, the range's end at their foot
    const auto scale = levels->getScalePath().getBounds();
    // The ticks run from one pixel left of slot 0's bar (26 - 1) to one pixel right of slot 7's
    // (700 + 74 + 1).
    EXPECT_NEAR (scale.getX(), 25.0f, 0.01f);
    EXPECT_NEAR (scale.getRight(), 775.0f, 0.01f);
    // Loose 7 px tolerances: the path's top must lie within 7 px of 14 and its foot within 7 px of
    // the bars' foot at 446.
    EXPECT_NEAR (scale.getY(), 21.0f - 7.0f, 7.0f);
    EXPECT_NEAR (scale.getBottom(), 446.0f, 7.0f);

    // Taken before the range changes, to show below that the drawn height does not follow the
    // range.
    const auto before = levels->getScalePath().getBounds();
    levels->setScaleRange (0); // a broken saved value: the default range, never a zero scale
    EXPECT_EQ (levels->getScaleMinimum(), -84.0f);
    // The most negative int has no positive counterpart, yet it also lands on the default -84
    // minimum.
    levels->setScaleRange (std::numeric_limits<int>::min());
    EXPECT_EQ (levels->getScaleMinimum(), -84.0f);
    // A negative range is read by its size: -21 gives a -21 dB minimum.
    levels->setScaleRange (-21);
    EXPECT_EQ (levels->getScaleMinimum(), -21.0f);
    // The scale spans the same height whatever the range.
    EXPECT_EQ (levels->getScalePath().getBounds().getHeight(), before.getHeight());
}

TEST_F (Levels, ColumnHoldAndTextFromTheRecord)
{
    auto& slot = levels->getSlot (0);
    levels->setTrackColour (0, juce::Colour (0xffff0000));
    // x 50 is the centre of the mono bar (26 to 74); y 23 lies 2 px under the bar's top at 21, and
    // y 300 lies below the half-way height 21 + 425 / 2 = 233.5, where -21 dB ends on a 42 dB
    // scale.
    const juce::Point<int> top (50, 23), middle (50, 300);
    const auto white = juce::Colours::white;

    struct Case
    {
        const char* what;
        Record r;
        bool topLit, middleLit, holdAtTop;
    };
    // Half way: -21 dB lights the bar down from y 233.5, so y 300 is lit and y 23 is not, and its
    // hold of -84 lies below the range and draws nothing at the top. At the minimum and below it
    // the middle stays dark.
    const Case cases[] = {
        { "0 dB", record (0.0f, 0.0f, 0.0f), true, true, true },
        { "above 0 dB", record (6.0f, 6.0f, 6.0f), true, true, true },
        { "half way", record (-21.0f, -84.0f, -3.0f), false, true, false },
        { "at the minimum", record (-42.0f, -42.0f, -50.0f), false, false, false },
        { "below the minimum", record (-60.0f, -60.0f, -60.0f), false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        feed (0, c.r);
        levels->refresh();
        const auto image = qvtest::gui::render (slot);
        const auto lit = [&] (juce::Point<int> p)
        { return qvtest::gui::pixelAt (image, p.x, p.y).getAlpha() > 200; };
        EXPECT_EQ (lit (middle), c.middleLit);
        // The hold is checked as a white pixel at y 22, just under the bar's top. It appears only
        // when the hold is 0 dB or more, and it then covers the top pixel, so the column's top is
        // checked only in the other cases.
        EXPECT_EQ (qvtest::gui::sameColour (qvtest::gui::pixelAt (image, 50, 22), white, 8), c.holdAtTop);
        if (! c.holdAtTop)
        {
            EXPECT_EQ (lit (top), c.topLit);
        }
    }

    // a maximum at or above 0 dB is bold and taller than a negative one
    feed (0, record (-10.0f, -10.0f, 1.5f));
    levels->refresh();
    // A maximum of +1.5 dB gives the bold text; the -1.5 dB text that follows must be more than 10
    // % shorter.
    const auto boldHeight = slot.getValueTextPath (0).getBounds().getHeight();
    feed (0, record (-10.0f, -10.0f, -1.5f));
    levels->refresh();
    EXPECT_GT (boldHeight, slot.getValueTextPath (0).getBounds().getHeight() * 1.1f);

    // the clip flag turns the text red
    feed (0, record (-10.0f, -10.0f, -1.5f, true));
    levels->refresh();
    const auto image = qvtest::gui::render (slot);
    // The strip from y 0 to 21 is the value text above the bar, whose top is at 21: red pixels
    // must appear and no white one may remain.
    EXPECT_GT (qvtest::gui::countColour (image, { 0, 0, 100, 21 }, juce::Colour (0xffd60000), 30), 10);
    EXPECT_EQ (qvtest::gui::countColour (image, { 0, 0, 100, 21 }, white, 30), 0);
}

TEST_F (Levels, APressInTheValueStripFlipsTheReset)
{
    auto& slot = levels->getSlot (5);
    const auto reset = ParamId::levelReset.left.at (5);
    // Records, in order and with their values, only the writes to slot 5's reset parameter.
    WriteLog log (params, { reset });

    qvtest::gui::click (slot, { 40.0f, 19.0f });
    qvtest::gui::click (slot, { 40.0f, 20.0f });
    qvtest::gui::click (slot, { 40.0f, 300.0f });
    // Three presses, one write: y 19 is over the slot's own control and y 300 is on the bar, so
    // the single true write means a press at y 20 already falls outside the strip.
    ASSERT_EQ (log.writes.size(), 1u);
    EXPECT_TRUE ((bool) log.values[0]);

    // A second press, at the strip's top right, writes false: each press flips the value instead
    // of setting it.
    qvtest::gui::click (slot, { 90.0f, 0.0f });
    ASSERT_EQ (log.writes.size(), 2u);
    EXPECT_FALSE ((bool) log.values[1]);

    EXPECT_TRUE (slot.isOverOwnControl ({ 40, 19 }));
    EXPECT_FALSE (slot.isOverOwnControl ({ 40, 200 }));
}

TEST_F (Levels, BadgesForTheHubAndTheScreensNode)
{
    auto& slot = levels->getSlot (1);
    const auto slotId = ParamId::levelsSlots.left.at (1);
    const auto screenId = ParamId::screenNodeEntry.left;

    struct Case
    {
        const char* what;
        juce::int32 slotNode, screenNode;
        bool main, screen;
        float mainY;
    };
    // Zero stands for an unbound entry. The main badge belongs to the hub and the screen badge to
    // whichever node the screen shows; when both apply to the hub, the main badge moves up from
    // 480 - 56 = 424 to 480 - 84 = 396 while the screen badge keeps 424.
    const Case cases[] = {
        { "unbound", 0, 0, false, false, 0 },
        { "the hub", hubId(), 0, true, false, 480 - 56 },
        { "the screen's node", 0x6101, 0x6101, false, true, 0 },
        { "the hub as the screen's node", hubId(), hubId(), true, true, 480 - 84 },
        { "another node", 0x6102, 0x6101, false, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // An id of 0 writes the default entry, which leaves the screen or the slot unbound.
        set (screenId, c.screenNode != 0 ? entry (c.screenNode).toVar() : juce::NodeEntry::defaultVar());
        set (slotId, c.slotNode != 0 ? entry (c.slotNode).toVar() : juce::NodeEntry::defaultVar());
        EXPECT_EQ (slot.showsMain(), c.main);
        EXPECT_EQ (slot.showsScreen(), c.screen);
        if (c.main)
        {
            EXPECT_FLOAT_EQ (slot.getBadgeFill (true).getBounds().getY(), c.mainY);
        }
        if (c.screen)
        {
            EXPECT_FLOAT_EQ (slot.getBadgeFill (false).getBounds().getY(), 480 - 56);
        }
        // The main badge's fill is empty exactly when no main badge is shown.
        EXPECT_EQ (slot.getBadgeFill (true).isEmpty(), ! c.main);
    }
}

TEST_F (Levels, TrackNamesAndColours)
{
    // The name is cut to eight characters, not eight bytes: the expected text is ten bytes long
    // because two of its characters take two bytes each in UTF-8.
    levels->setTrackName (3, juce::CharPointer_UTF8 ("Gr\xc3\xbcn-B\xc3\xa4sse lang"));
    EXPECT_EQ (levels->getSlot (3).getTrackName(),
               juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbcn-B\xc3\xa4s")));
    EXPECT_EQ (levels->getSlot (3).getDisplayName ("Overheads L"), "Overheads");

    // at alpha 0x40 over the dark screen every colour is dark: the text stays white
    for (const auto c : { 0xffffffffu, 0xffece80eu, 0xff0bafecu, 0xff000000u })
    {
        // Every one of the four colours expects white text, white included; the tile's background
        // is the colour itself at alpha 0x40.
        levels->setTrackColour (3, juce::Colour (c));
        EXPECT_EQ (levels->getSlot (3).getLabelTextColour(), juce::Colours::white);
        EXPECT_EQ (levels->getSlot (3).getDescLabel().findColour (juce::Label::backgroundColourId),
                   juce::Colour (c).withAlpha ((juce::uint8) 0x40));
    }
}

// The name tile and the bars of a slot show the track's colour alike: the tile at alpha 0x40 over
// the screen, the bars in full. A binding writes the node's colour into the slot's colour
// parameter; so do the settings panel and a state load; the screen may also set it directly.
TEST_F (Levels, TileAndBarsFollowOneColour)
{
    levels->setTrackColour (2, juce::Colour (0xff0bafec)); // the palette colour, as a screen sets it
    auto& slot = levels->getSlot (2);
    // A level of 0 dB fills the bar, so its centre is lit; a hold of -120 lies below the 42 dB
    // range and draws no hold line.
    feed (2, record (0.0f, -120.0f, -1.0f));
    levels->refresh();

    auto expectShows = [&] (juce::uint32 argb, const char* when)
    {
        const juce::Colour c (argb);
        EXPECT_EQ (slot.getTrackColour(), c) << when;
        EXPECT_EQ (slot.getDescLabel().findColour (juce::Label::backgroundColourId),
                   c.withAlpha ((juce::uint8) 0x40))
            << when;

        // the middle of a lit bar is the colour at full strength
        const auto image = qvtest::gui::render (*levels);
        // The bar is given in slot coordinates; adding the slot's position moves it into the image
        // of the whole component.
        const auto bar = slot.getBar (0) + slot.getPosition().toFloat();
        const auto seen = qvtest::gui::pixelAt (image, (int) bar.getCentreX(), (int) bar.getCentreY());
        EXPECT_TRUE (qvtest::gui::sameColour (seen, c, 12)) << when << ": " << seen.toDisplayString (true);
    };

    // a running node: the binding takes its colour from the segment
    [[maybe_unused]] const auto node = nodeAt (3, 0x6202, 0x7202, "Kick", true, 0xff40c020);
    // Binding slot 2 to the node above replaces the palette colour with the node's 0xff40c020; the
    // two writes after it show that the latest of the colour parameter and the screen wins.
    set (ParamId::levelsSlots.left.at (2), entry (0x6202, 1, "Kick").toVar());
    levels->refresh();
    expectShows (0xff40c020, "bound");

    set (ParamId::levelConfigRgb (2), (int) 0xffef07c3);
    expectShows (0xffef07c3, "colour parameter");

    levels->setTrackColour (2, juce::Colour (0xffece80e));
    expectShows (0xffece80e, "set by the screen");
}

TEST_F (Levels, ARefreshReadsEachSlotAndBuildsTextsOnlyForNewMaxima)
{
    // Slot k gets level -6k, hold -3 and maximum -k, distinct per slot, so every value read back
    // identifies its slot.
    for (int k = 0; k < 8; ++k)
        feed (k, record (-6.0f * (float) k, -3.0f, -1.0f * (float) k));
    levels->refresh();

    std::array<int, 8> builds {};
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_FLOAT_EQ (levels->getSlot (k).getLevel (0), -6.0f * (float) k);
        EXPECT_FLOAT_EQ (levels->getSlot (k).getMaximum (1), -1.0f * (float) k);
        // Counted after the first refresh, so the comparison below sees only the builds of the
        // second refresh.
        builds[(size_t) k] = levels->getSlot (k).getValueTextBuilds();
    }

    // only slot 4 gets a new maximum; non-finite levels come in as the floor and the ceiling
    auto r = record (std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -4.0f);
    // Slot 4's maximum rises from -4 to -2 and slot 6's from -6 to -4, so each rebuilds both
    // channels' texts, two builds; the other six read the same record again and build nothing.
    feed (4, record (-20.0f, -3.0f, -2.0f));
    feed (6, r);
    levels->refresh();

    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (levels->getSlot (k).getValueTextBuilds() - builds[(size_t) k],
                   k == 4 ? 2 : (k == 6 ? 2 : 0))
            << k;
    EXPECT_FLOAT_EQ (levels->getSlot (6).getLevel (0), QVTL_LevelsComponent::floorDb);
    EXPECT_FLOAT_EQ (levels->getSlot (6).getHold (1), QVTL_LevelsComponent::ceilingDb);
}

TEST_F (Levels, TheSlotParameterChoosesTheSourceThroughTheScreen)
{
    // the hub's own level measurement and the bar's node updater, read as any thread reads them
    auto& own = hub.getLevelPipeline().getEngine();
    // Filling both the block and the held record and then publishing makes -7 dB the value any
    // reader of the hub's level engine gets.
    own.blockRecord = record (-7.0f, -7.0f, -7.0f);
    own.heldRecord = own.blockRecord;
    own.publish (0.0);

    // Switched to the hub's own measurement, slot 2 reads the published -7.
    levels->setInternalMeterSlot (2, true);
    levels->refresh();
    EXPECT_FLOAT_EQ (levels->getSlot (2).getLevel (0), -7.0f);

    // Switched away again, the slot no longer reads the engine's -7 and shows floorDb.
    levels->setInternalMeterSlot (2, false);
    levels->refresh();
    EXPECT_FLOAT_EQ (levels->getSlot (2).getLevel (0), QVTL_LevelsComponent::floorDb);
}

TEST_F (Levels, RenderTheEightBars)
{
    // The four colours cycle over the eight slots; odd slots are stereo.
    const juce::uint32 colours[] = { 0xffef4206, 0xffece80e, 0xff0bafec, 0xffef07c3 };
    for (int k = 0; k < 8; ++k)
    {
        levels->setTrackColour (k, juce::Colour (colours[k % 4]));
        set (ParamId::levelConfigStereo (k), k % 2 == 1);
    }

    // The screen shows the hub and slot 0 is bound to it, so slot 0 carries both badges; slot 5 is
    // bound to another node and carries none.
    set (ParamId::screenNodeEntry.left, entry (hubId()).toVar());
    set (ParamId::levelsSlots.left.at (0), entry (hubId(), 1, "Dialrack").toVar());
    set (ParamId::levelsSlots.left.at (5), entry (0x6201, 1, "Overheads").toVar());

    feed (0, record (-3.0f, -1.0f, 0.4f, true));
    feed (1, record (-12.0f, -9.0f, -8.7f));
    feed (2, record (-30.0f, -24.0f, -20.1f));
    // Slot 3's maximum of -95 lies past -90 and so reads "-inf".
    feed (3, record (-42.0f, -42.0f, -95.0f));
    feed (4, record (0.0f, 0.0f, 3.2f, true));
    feed (5, record (-6.0f, -4.0f, -2.5f));
    feed (6, record (-18.0f, -15.0f, -14.0f));
    feed (7, record (-24.0f, -12.0f, -11.9f));
    levels->refresh();

    // The whole component is painted over a dark background colour into an 800 by 480 image.
    const auto image = qvtest::gui::draw (
        800,
        480,
        [&] (juce::Graphics& g) { levels->paintEntireComponent (g, false); },
        juce::Colour (0xff0b0909));
    qvtest::gui::writeRender (image, "levels_eight_bars");

    // Slots 0 and 4 have the clip flag set, so their value texts are red.
    EXPECT_GT (qvtest::gui::countColour (image, image.getBounds(), juce::Colour (0xffd60000), 30),
               20); // clipped
    EXPECT_GT (qvtest::gui::countColour (image, { 0, 0, 800, 21 }, juce::Colours::white, 30), 50); // texts
}
} // namespace
