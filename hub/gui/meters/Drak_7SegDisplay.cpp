/*
 * Draws a clock-style seven-segment readout as two filled paths, one for lit and one for unlit
 * shapes. setText parses a text into a CellState. layOut turns the component size and cell count
 * into a digit height, cell positions and the segment, colon and AM/PM shapes in a digit's own
 * frame. composeSegments places those shapes in every cell through a slant transform, sorting each
 * into the lit or unlit path by the cell masks. paint only fills the two paths, so each change
 * must pass through layOut or composeSegments first.
 */
#include "Drak_7SegDisplay.h"

#include "gui_toolkit/QvEmbeddedFaces.h"

namespace
{
/** A segment: the hexagon of length, thickness and centre, lying or standing. */
juce::Path makeSegment (bool horizontal, float length, float thickness, float cx, float cy)
{
    // l and t are half the length and half the thickness; the pointed tips eat t at each end, so
    // length 50 and thickness 10 give tips at cx ± 25 and flat edges from cx - 20 to cx + 20.
    const float l = 0.5f * length, t = 0.5f * thickness;
    juce::Path p;

    if (horizontal)
    {
        p.startNewSubPath (cx - l, cy);
        p.lineTo (cx - l + t, cy - t);
        p.lineTo (cx + l - t, cy - t);
        p.lineTo (cx + l, cy);
        p.lineTo (cx + l - t, cy + t);
        p.lineTo (cx - l + t, cy + t);
    }
    else
    {
        p.startNewSubPath (cx, cy - l);
        p.lineTo (cx + t, cy - l + t);
        p.lineTo (cx + t, cy + l - t);
        p.lineTo (cx, cy + l);
        p.lineTo (cx - t, cy + l - t);
        p.lineTo (cx - t, cy - l + t);
    }

    p.closeSubPath();
    return p;
}

/** A word's glyph outlines, scaled to fit the box with its proportions kept, centred. */
juce::Path makeWord (const juce::Font& font, const juce::String& word, juce::Rectangle<float> box)
{
    juce::GlyphArrangement glyphs;
    // Laid out at the origin at the font's own size; only the later fit decides the word's size
    // and place.
    glyphs.addLineOfText (font, word, 0.0f, 0.0f);

    juce::Path path;
    glyphs.createPath (path);
    path.applyTransform (path.getTransformToScaleToFit (box, true, juce::Justification::centred));
    return path;
}
} // namespace

Drak_7SegDisplay::Drak_7SegDisplay()
{
    setInterceptsMouseClicks (false, false);
    readColours();
    // With no size yet the digit height is 0, so this sets the cells and leaves both paths empty
    // until resized runs layOut.
    setText ("--:--");
}

juce::uint8 Drak_7SegDisplay::maskFor (juce::juce_wchar character) noexcept
{
    static constexpr juce::uint8 digitMasks[] = {
        0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f
    };

    // Only ASCII digits index the table; any other character falls through.
    if (character >= '0' && character <= '9')
        return digitMasks[character - '0'];

    return character == '-' ? 0x40 : 0;
}

void Drak_7SegDisplay::setText (const juce::String& newText)
{
    CellState next;
    auto t = newText.trimEnd();

    // The match is case-sensitive and needs the word at the very end after trailing spaces are
    // trimmed.
    for (auto [word, state] : { std::pair { "AM", am }, std::pair { "PM", pm } })
    {
        if (t.endsWith (word))
        {
            next.hasAmPm = true;
            next.amPm = state;
            // Drops the word and the space before it, so "07:45 PM" leaves "07:45".
            t = t.dropLastCharacters (2).trimEnd();
            break;
        }
    }

    const int n = t.length();
    // A refused text returns before text is stored, so getText keeps the last accepted text;
    // "12:30:45 PM" is refused.
    if (! (n == 5 || (n == 8 && ! next.hasAmPm)))
        return;

    next.digitCount = (juce::uint8) (n == 5 ? 4 : 6);
    size_t digit = 0;
    for (int i = 0; i < n; ++i)
    {
        // Indices 2 and 5 are colon positions (only 2 exists in a five-character text); index 2
        // sets colon bit 0, index 5 bit 1.
        if (i == 2 || i == 5)
        {
            if (t[i] == ':')
                next.colonMask = (juce::uint8) (next.colonMask | (1 << (i == 2 ? 0 : 1)));
        }
        else
        {
            // Unused digit slots stay zero because next starts zeroed, which keeps operator==
            // exact.
            next.digits[digit++] = maskFor (t[i]);
        }
    }

    // Stored even when the cells come out unchanged, for example after "1a:30" then "1b:30".
    text = newText;

    if (next == cells)
        return;

    // Digit count and AM/PM presence set the units and positions, so only they force a new layout;
    // other changes reuse the shapes.
    const bool relayout = ! next.sameLayout (cells);
    cells = next;

    if (relayout)
        layOut();
    else
        composeSegments();

    repaint();
}

void Drak_7SegDisplay::layOut()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const int n = cells.digitCount, pairs = n / 2;
    // Width in digit heights: 0.56 per digit, 0.14 per pair, 0.30 per colon gap, the slant, 0.12
    // margins each side and 0.56 for AM/PM; four digits give 2.24 + 0.28 + 0.30 + 0.08 + 0.24 =
    // 3.14.
    const float units = 0.56f * (float) n + 0.14f * (float) pairs + 0.30f * (float) (pairs - 1) + slant
                        + 0.24f + (cells.hasAmPm ? 0.56f : 0.0f);

    // Height fits both ways; 314 × 100 px gives min (100, 80.6) = 80.6.
    digitHeight = juce::jmax (0.0f, juce::jmin (w / units, h / 1.24f));
    // Below 4 px nothing is drawn: a zero height makes composeSegments leave both paths empty.
    if (digitHeight < 4.0f)
    {
        digitHeight = 0.0f;
        composeSegments();
        return;
    }

    const float d = digitHeight;
    const float x0 = (w - units * d) / 2.0f + 0.12f * d;
    digitTop = (h - 1.24f * d) / 2.0f + 0.12f * d;

    for (int k = 0; k < pairs; ++k)
    {
        // A pair spans 1.56 d: digits at 0 and 0.70, colon at 1.26, next pair at 1.56.
        digitX[(size_t) (2 * k)] = x0 + 1.56f * (float) k * d;
        digitX[(size_t) (2 * k + 1)] = x0 + (1.56f * (float) k + 0.70f) * d;
        if (k < 2)
            colonX[(size_t) k] = x0 + (1.56f * (float) k + 1.26f) * d;
    }
    // The word starts 0.14 d after the last digit's right edge at 1.26 d.
    amPmX = x0 + (1.56f * (float) (pairs - 1) + 1.40f) * d;

    const float t = 0.1f * d;
    // Total gap between segment ends, never under 1 px.
    const float gap = 2.0f * juce::jmax (0.012f * d, 0.5f);
    const float width = 0.56f * d;
    const float lh = juce::jmax (width - t - gap, t);
    const float lv = juce::jmax (d / 2.0f - t / 2.0f - gap, t);
    // Vertical segments sit midway between the horizontal centres; d = 80, t = 8 give upper 22 and
    // lower 58.
    const float upper = (t / 2.0f + d / 2.0f) / 2.0f, lower = (1.5f * d - t / 2.0f) / 2.0f;

    // Array order matches the mask bits, so composeSegments uses index s as bit s.
    segments = { makeSegment (true, lh, t, width / 2.0f, t / 2.0f), // a
                 makeSegment (false, lv, t, width - t / 2.0f, upper), // b
                 makeSegment (false, lv, t, width - t / 2.0f, lower), // c
                 makeSegment (true, lh, t, width / 2.0f, d - t / 2.0f), // d
                 makeSegment (false, lv, t, t / 2.0f, lower), // e
                 makeSegment (false, lv, t, t / 2.0f, upper), // f
                 makeSegment (true, lh, t, width / 2.0f, d / 2.0f) }; // g

    // Dots sit at x 0.15 d, the middle of the 0.30 d colon gap, in the rows of the AM and PM
    // words.
    const float dot = 1.1f * t;
    colonDots.clear();
    for (float centreY : { 0.3f * d, 0.7f * d })
        colonDots.addRoundedRectangle (juce::Rectangle<float> (dot, dot).withCentre ({ 0.15f * d, centreY }),
                                       0.2f * dot);

    amWord.clear();
    pmWord.clear();
    if (cells.hasAmPm)
    {
        // Made once and kept for later layouts.
        if (boldFace == nullptr)
            boldFace = juce::qv::EmbeddedFaces::createTypeface ("Lato", "Bold");

        const auto bold = juce::Font (boldFace).withHeight (100.0f);
        amWord = makeWord (bold, "AM", { 0.0f, 0.3f * d - 0.11f * d, 0.42f * d, 0.22f * d });
        pmWord = makeWord (bold, "PM", { 0.0f, 0.7f * d - 0.11f * d, 0.42f * d, 0.22f * d });
    }

    composeSegments();
}

void Drak_7SegDisplay::composeSegments()
{
    litPath.clear();
    unlitPath.clear();
    // Both paths stay empty while the height is 0.
    if (digitHeight <= 0.0f)
        return;

    // The bottom of a cell stays in place and its top moves right by slant x height.
    auto place = [this] (const juce::Path& element, float cellX, bool lit)
    {
        // Matrix maps (x, y) to (x - slant·y + cellX + slant·d, y + digitTop); with d = 80 the top
        // is shifted 6.4 px.
        const juce::AffineTransform slanted (1.0f, -slant, cellX + slant * digitHeight, 0.0f, 1.0f, digitTop);
        (lit ? litPath : unlitPath).addPath (element, slanted);
    };

    // Each segment lands in exactly one path, so unlit segments still show dimly.
    for (int i = 0; i < cells.digitCount; ++i)
        for (int s = 0; s < 7; ++s)
            place (segments[(size_t) s], digitX[(size_t) i], (cells.digits[(size_t) i] >> s) & 1);

    // One colon for four digits, two for six.
    for (int k = 0; k < cells.digitCount / 2 - 1; ++k)
        place (colonDots, colonX[(size_t) k], (cells.colonMask >> k) & 1);

    if (cells.hasAmPm)
    {
        place (amWord, amPmX, cells.amPm == am);
        place (pmWord, amPmX, cells.amPm == pm);
    }
}

void Drak_7SegDisplay::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (segmentOff);
    g.fillPath (unlitPath);
    g.setColour (segmentOn);
    g.fillPath (litPath);
}

void Drak_7SegDisplay::resized() { layOut(); }

void Drak_7SegDisplay::parentHierarchyChanged() { readColours(); }

void Drak_7SegDisplay::lookAndFeelChanged() { readColours(); }

void Drak_7SegDisplay::colourChanged() { readColours(); }

juce::Colour Drak_7SegDisplay::colourFor (int colourId, juce::Colour fallback) const
{
    // Only the component's own colours and the look and feel are consulted, never parent
    // components.
    if (isColourSpecified (colourId))
        return findColour (colourId);

    if (auto& look = getLookAndFeel(); look.isColourSpecified (colourId))
        return look.findColour (colourId);

    return fallback;
}

void Drak_7SegDisplay::readColours()
{
    background = colourFor (backgroundColourId, juce::Colour (0xff1c211c));
    segmentOn = colourFor (segmentOnColourId, juce::Colour (0xff39ff14));
    segmentOff = colourFor (segmentOffColourId, juce::Colours::black);
    // A translucent background leaves the parent to paint behind.
    setOpaque (background.isOpaque());
    repaint();
}
