#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** A display of slanted seven-segment digits: "HH:MM", "HH:MM AM" / "HH:MM PM" or "HH:MM:SS".
    Lit segments, colon dots and the AM/PM word in one colour, unlit ones in a dim colour, so
    every digit always shows its full eight.

    setText parses a text into the cell state and redraws only what changed: a new digit count
    or AM/PM presence lays the display out again, other changes only rebuild the lit and unlit
    paths, an unchanged text does nothing (not even a repaint). Texts of any other shape are
    refused and leave the display as it was.

    Thread contract: message thread only.
*/
class Drak_7SegDisplay : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x7e5e0001,
        segmentOnColourId = 0x7e5e0002,
        segmentOffColourId = 0x7e5e0003
    };

    enum AmPm : juce::uint8
    {
        noAmPm = 0,
        am = 1,
        pm = 2
    };

    /** What the display shows. A digit mask has one bit per segment: bit 0 a (top), 1 b (upper
        right), 2 c (lower right), 3 d (bottom), 4 e (lower left), 5 f (upper left), 6 g (middle). */
    struct CellState
    {
        std::array<juce::uint8, 6> digits {};
        juce::uint8 digitCount = 4;
        juce::uint8 colonMask = 0; // bit k lights colon k
        bool hasAmPm = false;
        juce::uint8 amPm = noAmPm;

        bool sameLayout (const CellState& other) const noexcept
        {
            return digitCount == other.digitCount && hasAmPm == other.hasAmPm;
        }

        bool operator== (const CellState& other) const noexcept
        {
            return sameLayout (other) && digits == other.digits && colonMask == other.colonMask
                   && amPm == other.amPm;
        }
    };

    /** The horizontal shift of a digit's top against its bottom, in digit heights. */
    static constexpr float slant = 0.08f;

    Drak_7SegDisplay();

    /** Shows a text: five characters (four digits, a colon position in the middle), optionally
        followed by "AM" or "PM", or eight characters (six digits) without AM/PM. A ":" at a colon
        position lights that colon; other characters there leave it unlit. Anything else is
        ignored. */
    void setText (const juce::String& text);

    /** The segments a character lights: digits, "-" the middle one, anything else none. */
    static juce::uint8 maskFor (juce::juce_wchar character) noexcept;

    const juce::String& getText() const noexcept { return text; }
    const CellState& getCellState() const noexcept { return cells; }

    /** The layout: digit height (0: nothing drawn), top of the digits, and the cells' x. */
    float getDigitHeight() const noexcept { return digitHeight; }
    float getDigitTop() const noexcept { return digitTop; }
    float getDigitX (int index) const noexcept { return digitX[(size_t) juce::jlimit (0, 5, index)]; }
    float getColonX (int index) const noexcept { return colonX[(size_t) juce::jlimit (0, 1, index)]; }
    float getAmPmX() const noexcept { return amPmX; }

    const juce::Path& getLitPath() const noexcept { return litPath; }
    const juce::Path& getUnlitPath() const noexcept { return unlitPath; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;
    void colourChanged() override;

private:
    void readColours(); // and repaints
    void layOut();
    void composeSegments();
    juce::Colour colourFor (int colourId, juce::Colour fallback) const;

    CellState cells;
    juce::String text;

    float digitHeight = 0.0f, digitTop = 0.0f, amPmX = 0.0f;
    std::array<float, 6> digitX {};
    std::array<float, 2> colonX {};

    std::array<juce::Path, 7> segments; // in a digit's own frame
    juce::Path colonDots, amWord, pmWord, litPath, unlitPath;
    juce::Colour background, segmentOn, segmentOff;
    juce::Typeface::Ptr boldFace; // of the AM/PM words, made when first needed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_7SegDisplay)
};
