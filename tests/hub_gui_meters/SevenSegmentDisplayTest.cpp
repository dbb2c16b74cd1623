/*
 * Tests the seven-segment clock display: the segment mask for each character, which texts setText
 * takes, and the state it starts with. It also checks that only a real change repaints, the layout
 * scaled from one digit height, the empty result when too small, and rendered pixels traced
 * through the slant of the digits. setText either accepts a text completely or leaves the earlier
 * text and cell state as they were. Every length in the layout derives from the digit height,
 * which in turn derives from the component's size.
 */
#include "QvGuiTestHarness.h"
#include "hub/gui/meters/Drak_7SegDisplay.h"

using namespace juce;
using namespace qvtest::gui;

namespace
{
/** Counts the display's repaint requests: JUCE hands each one to the component's cached image. */
struct RepaintCounter : CachedComponentImage
{
    // Nothing is drawn: this counter only tallies invalidations.
    void paint (Graphics&) override {}
    // Always returns true, and each call adds one to the count.
    bool invalidateAll() override { return ++count > 0; }
    bool invalidate (const Rectangle<int>&) override { return ++count > 0; }
    void releaseResources() override {}

    int count = 0;
};

/** A point of a digit's own frame (x right from its left edge, y down from its top) where the
    display draws it: the bottom stays, the top leans right. */
Point<int> throughSlant (const Drak_7SegDisplay& d, int digit, float x, float y)
{
    const float h = d.getDigitHeight();
    // The x offset is slant × (h - y). At the bottom of the digit (y = h) there is no shift, and
    // at the top (y = 0) the shift is slant × h.
    return Point<float> (d.getDigitX (digit) + x + Drak_7SegDisplay::slant * (h - y), d.getDigitTop() + y)
        .toInt();
}
} // namespace

TEST (SevenSegmentDisplay, SegmentMaskOfEveryCharacter)
{
    // The space, the colon and the letters map to 0, so they light no segment.
    const std::pair<juce_wchar, uint8> masks[] = { { '0', 0x3f }, { '1', 0x06 }, { '2', 0x5b }, { '3', 0x4f },
                                                   { '4', 0x66 }, { '5', 0x6d }, { '6', 0x7d }, { '7', 0x07 },
                                                   { '8', 0x7f }, { '9', 0x6f }, { '-', 0x40 }, { ' ', 0 },
                                                   { ':', 0 },    { 'A', 0 },    { 'o', 0 } };
    // The character is cast to char so the failure message prints it as a letter, not a number.
    for (const auto& [character, mask] : masks)
        EXPECT_EQ (Drak_7SegDisplay::maskFor (character), mask) << (char) character;
}

TEST (SevenSegmentDisplay, AcceptsFiveAndEightCharactersAndLeavesItselfAloneOtherwise)
{
    struct TextCase
    {
        const char* text;
        bool accepted;
        int digits;
        bool amPm;
        // colonMask has one bit per colon: one colon gives 0x1, two give 0x3, and a space where
        // the colon would be gives 0.
        uint8 amPmState, colons;
    };

    const TextCase cases[] = {
        { "12:34", true, 4, false, Drak_7SegDisplay::noAmPm, 0x1 },
        { "09:41 PM", true, 4, true, Drak_7SegDisplay::pm, 0x1 },
        { "09:41AM  ", true, 4, true, Drak_7SegDisplay::am, 0x1 },
        { "01:02:03", true, 6, false, Drak_7SegDisplay::noAmPm, 0x3 },
        { "12 34", true, 4, false, Drak_7SegDisplay::noAmPm, 0x0 },
        { "12:34:56 PM", false, 0, false, 0, 0 },
        { "123456", false, 0, false, 0, 0 },
        { "1:23", false, 0, false, 0, 0 },
        { "", false, 0, false, 0, 0 },
        { "12:34:567", false, 0, false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // A fresh display is primed with "88:88" in each case, so a refused text can be seen to
        // leave both the text and the whole cell state unchanged.
        Drak_7SegDisplay display;
        display.setText ("88:88");
        const auto before = display.getCellState();

        display.setText (c.text);
        const auto& state = display.getCellState();
        if (! c.accepted)
        {
            EXPECT_TRUE (state == before) << c.text;
            EXPECT_EQ (display.getText(), "88:88") << c.text;
            continue;
        }

        EXPECT_EQ (display.getText(), c.text);
        EXPECT_EQ (state.digitCount, c.digits) << c.text;
        EXPECT_EQ (state.hasAmPm, c.amPm) << c.text;
        EXPECT_EQ (state.amPm, c.amPmState) << c.text;
        EXPECT_EQ (state.colonMask, c.colons) << c.text;
    }

    Drak_7SegDisplay display;
    display.setText ("01:02:03");
    // The six masks are those the mask table gives for '0', '1', '0', '2', '0' and '3'.
    EXPECT_EQ (display.getCellState().digits, (std::array<uint8, 6> { 0x3f, 0x06, 0x3f, 0x5b, 0x3f, 0x4f }));
}

TEST (SevenSegmentDisplay, StartsWithDashesAndALitColon)
{
    Drak_7SegDisplay display;
    EXPECT_EQ (display.getText(), "--:--");
    // The cell array always holds six entries, and the last two stay 0 for a four-digit text.
    EXPECT_EQ (display.getCellState().digits, (std::array<uint8, 6> { 0x40, 0x40, 0x40, 0x40, 0, 0 }));
    EXPECT_EQ (display.getCellState().colonMask, 1);
}

TEST (SevenSegmentDisplay, TheSameTextTwiceRepaintsOnce)
{
    Drak_7SegDisplay display;
    display.setSize (680, 141);
    display.setVisible (true);
    // setCachedComponentImage takes ownership, so the test keeps only a reference and never
    // deletes the counter.
    auto* repaintCounter = new RepaintCounter(); // the display owns it
    display.setCachedComponentImage (repaintCounter);
    auto& repaints = *repaintCounter;
    // Counts from setSize and setVisible are cleared, so only setText is measured.
    repaints.count = 0;

    display.setText ("12:34");
    EXPECT_EQ (repaints.count, 1);
    display.setText ("12:34");
    EXPECT_EQ (repaints.count, 1);
    display.setText ("12:35");
    EXPECT_EQ (repaints.count, 2);
    // An eleven-character text is refused and triggers no repaint.
    display.setText ("12:35:00 PM"); // refused
    EXPECT_EQ (repaints.count, 2);
}

TEST (SevenSegmentDisplay, LayoutOfFourSixAndAmPmDigits)
{
    struct LayoutCase
    {
        const char* text;
        float firstDigitX;
    };

    const LayoutCase cases[] = { { "12:34", 175.12f }, { "12:34 AM", 143.28f }, { "12:34:56", 86.43f } };
    for (const auto& c : cases)
    {
        Drak_7SegDisplay display;
        display.setSize (680, 141);
        display.setText (c.text);
        // The digit height is the smaller of width / 3.14 and height / 1.24. For 680 × 141 that is
        // 141 / 1.24 = 113.71, and the top of (141 - 113.71) / 2 = 13.65 centres the digits
        // vertically.
        EXPECT_NEAR (display.getDigitHeight(), 113.71f, 0.01f) << c.text;
        EXPECT_NEAR (display.getDigitTop(), 13.65f, 0.01f) << c.text;
        // For four digits, 680 - 2 × 175.12 = 329.76, which is 2.9 × 113.71, so the content is 2.9
        // digit heights wide with equal margins. Wider texts start further left.
        EXPECT_NEAR (display.getDigitX (0), c.firstDigitX, 0.01f) << c.text;
        EXPECT_NEAR (display.getDigitX (1) - display.getDigitX (0), 0.70f * 113.71f, 0.01f) << c.text;
        // The colon starts where digit 1 ends (0.70h + 0.56h = 1.26h), and digit 2 follows 0.30h
        // later.
        EXPECT_NEAR (display.getColonX (0) - display.getDigitX (0), 1.26f * 113.71f, 0.01f) << c.text;
        EXPECT_NEAR (display.getDigitX (2) - display.getDigitX (0), 1.56f * 113.71f, 0.01f) << c.text;
    }
}

TEST (SevenSegmentDisplay, TooSmallForDigitsShowsOnlyItsBackground)
{
    Drak_7SegDisplay display;
    display.setSize (12, 4); // 12 / 3.14 = 3.8 and 4 / 1.24 = 3.2: below 4
    display.setText ("12:34");
    EXPECT_EQ (display.getDigitHeight(), 0.0f);
    EXPECT_TRUE (display.getLitPath().isEmpty());
    EXPECT_TRUE (display.getUnlitPath().isEmpty());

    const auto image = render (display);
    // 48 pixels, every pixel of the 12 × 4 display.
    EXPECT_EQ (countColour (image, image.getBounds(), Colour (0xff1c211c)), 12 * 4);
}

TEST (SevenSegmentDisplay, LitAndUnlitSegmentsThroughTheSlant)
{
    Drak_7SegDisplay display;
    display.setSize (680, 141);
    // A dark grey is set for unlit segments so they can be told apart from the background colour.
    display.setColour (Drak_7SegDisplay::segmentOffColourId, Colour (0xff202020));
    EXPECT_TRUE (display.isOpaque());

    // The test's model of a digit: segments are t = 0.1h thick and the digit is 0.56h wide. The
    // probes aim at the middle of a segment's thickness.
    const float h = 113.71f, t = 0.1f * h, width = 0.56f * h;
    const Colour on { 0xff39ff14 }, off { 0xff202020 }, background { 0xff1c211c };

    struct Probe
    {
        const char* text;
        int digit;
        Point<float> inDigit;
        Colour expected;
    };

    const Probe probes[] = {
        { "--:--", 0, { width / 2.0f, t / 2.0f }, off }, // a
        { "--:--", 0, { width / 2.0f, h / 2.0f }, on }, // g
        { "--:--", 3, { width - t / 2.0f, 0.3f * h }, off }, // b
        { "17:00", 0, { width - t / 2.0f, 0.3f * h }, on }, // b of "1"
        { "17:00", 0, { t / 2.0f, 0.3f * h }, off }, // f of "1"
        { "17:00", 1, { width / 2.0f, t / 2.0f }, on }, // a of "7"
        { "17:00", 1, { width / 2.0f, h - t / 2.0f }, off }, // d of "7"
        { "17:00", 1, { width / 2.0f, 0.3f * h }, background }, // inside the eight
    };

    for (const auto& p : probes)
    {
        display.setText (p.text);
        const auto image = render (display);
        const auto at = throughSlant (display, p.digit, p.inDigit.x, p.inDigit.y);
        EXPECT_TRUE (sameColour (pixelAt (image, at.x, at.y), p.expected, 2))
            << p.text << " digit " << p.digit << " " << p.inDigit.toString() << ": "
            << pixelAt (image, at.x, at.y).toDisplayString (true);
    }

    // Without the lean the upper right segment of the "1" would be missed.
    display.setText ("17:00");
    const auto image = render (display);
    // The same point taken without the slant. At 0.2h the lean moves the segment right by slant ×
    // 0.8h, so this point misses it; the wide tolerance of 40 ensures the pixel is far from lit.
    const Point<int> upright =
        Point<float> (display.getDigitX (0) + width - t / 2.0f, display.getDigitTop() + 0.2f * h).toInt();
    EXPECT_FALSE (sameColour (pixelAt (image, upright.x, upright.y), on, 40));

    // colon dots, lit and unlit
    const auto colonAt = [&display, h]
    {
        // Taken 0.3h down the digit, so the slant shift is slant × 0.7h, the same h - y rule
        // throughSlant uses.
        return Point<float> (display.getColonX (0) + 0.15f * h + Drak_7SegDisplay::slant * 0.7f * h,
                             display.getDigitTop() + 0.3f * h)
            .toInt();
    };
    EXPECT_TRUE (sameColour (pixelAt (image, colonAt().x, colonAt().y), on, 2));
    // A space in place of the colon leaves its dots drawn unlit, not absent.
    display.setText ("17 00");
    const auto unlitColon = render (display);
    EXPECT_TRUE (sameColour (pixelAt (unlitColon, colonAt().x, colonAt().y), off, 2));
}
