/*
 * Shows read-only text in a TextEditor whose markup tags stay in the text. findRuns marks each
 * character with a tag index (-1 for tag characters, 0 plain, 1 to 3 a style) and merges
 * neighbours into runs. applyTags paints all text plain, then rewrites each non-plain run in its
 * font. Because tagFonts must line up with openTags and closeTags, resetTags has to run again
 * before applyTags after baseFont changes.
 */
#include "QvFormattedText.h"
#include "QVTL_Colours.h"

namespace juce
{
QvFormattedText::QvFormattedText()
{
    resetTags();

    editor.setMultiLine (true, true);
    editor.setReturnKeyStartsNewLine (true);
    editor.setTabKeyUsedAsCharacter (true);
    editor.setReadOnly (true);
    editor.setPopupMenuEnabled (false);
    editor.setJustification (Justification::centredLeft);

    editor.setColour (TextEditor::backgroundColourId, Colours::transparentBlack);
    editor.setColour (TextEditor::textColourId, QVTL_RoleColours[QVTL_RoleColourId::plainText]);
    editor.setColour (TextEditor::highlightColourId, Colour (0xff00ffff));
    editor.setColour (TextEditor::highlightedTextColourId, Colour (0xff000000));
    editor.setColour (TextEditor::outlineColourId, Colours::transparentBlack);
    editor.setColour (TextEditor::focusedOutlineColourId, Colours::transparentBlack);
    editor.setColour (TextEditor::shadowColourId, Colours::transparentBlack);

    addAndMakeVisible (editor);
}

QvFormattedText::~QvFormattedText() = default;

void QvFormattedText::resized() { editor.setBounds (0, 0, getWidth(), getHeight()); }

void QvFormattedText::resetTags()
{
    openTags = { "", "<b>", "<u>", "<i>" };
    closeTags = { "", "</b>", "</u>", "</i>" };

    auto underlinedFont = baseFont;
    underlinedFont.setUnderline (true);

    // clearQuick then add keeps the fonts at the tags' indices: 0 plain, 1 bold, 2 underlined, 3
    // italic.
    tagFonts.clearQuick();
    tagFonts.add (baseFont,
                  baseFont.withStyle (baseFont.getStyleFlags() | Font::bold),
                  underlinedFont,
                  baseFont.withStyle (baseFont.getStyleFlags() | Font::italic));
}

std::vector<QvFormattedText::Run> QvFormattedText::findRuns (const String& text,
                                                             const StringArray& openingTags,
                                                             const StringArray& closingTags)
{
    const int length = text.length();
    std::vector<int> tagOf ((size_t) length, 0);

    auto mark = [&tagOf] (int from, int to, int tag)
    {
        for (int i = from; i < to; ++i)
            tagOf[(size_t) i] = tag;
    };

    for (int i = 1; i < openingTags.size(); ++i)
    {
        const auto& open = openingTags.getReference (i);
        const auto close = closingTags[i];

        int u = text.indexOf (open);
        int v = text.indexOf (close);

        // Example "a<b>xy</b>": u is 1, v is 6 and end is 10, with the inner part from 4 to 6, so
        // characters 1-3 and 6-9 become -1 and 4-5 become 1. The next search starts at v, and the
        // loop stops once the next closing tag is missing or comes before the next opening one.
        while (u >= 0 && v >= 0 && u < v)
        {
            const int end = jmax (u, v + close.length());
            const int innerStart = jmin (u + open.length(), end);
            const int innerEnd = jmax (innerStart, end - close.length());

            mark (u, innerStart, -1);
            mark (innerStart, innerEnd, i);
            mark (innerEnd, end, -1);

            u = text.indexOf (v, open);
            v = text.indexOf (v + 1, close);
        }
    }

    std::vector<Run> runs;
    // Equal neighbours merge, so the example gives {0,1,0}, {1,4,-1}, {4,6,1} and {6,10,-1}; an
    // empty text gives no runs.
    for (int i = 0; i < length; ++i)
    {
        if (runs.empty() || runs.back().tag != tagOf[(size_t) i])
            runs.push_back ({ i, i + 1, tagOf[(size_t) i] });
        else
            runs.back().end = i + 1;
    }
    return runs;
}

void QvFormattedText::applyTags()
{
    const auto text = editor.getText();
    const auto caret = editor.getCaretPosition();

    // -1 gets a font 0.1 high so tag characters take almost no room; an index with no font falls
    // back to a default Font.
    auto fontFor = [this] (int tag)
    {
        if (tag < 0)
            return Font (0.1f);

        return isPositiveAndBelow (tag, tagFonts.size()) ? tagFonts.getReference (tag) : Font();
    };

    // Everything plain first (this also gives all text the editor's current text colour), then
    // each styled run is written again over itself in its font.
    editor.applyFontToAllText (fontFor (0));

    // Replacing a selected run with its own characters restyles it while the text and every run
    // offset stay unchanged, so later runs still line up.
    for (const auto& run : findRuns (text, openTags, closeTags))
    {
        if (run.tag == 0)
            continue;

        editor.setHighlightedRegion ({ run.start, run.end });
        editor.setFont (fontFor (run.tag));
        editor.insertTextAtCaret (text.substring (run.start, run.end));
    }

    editor.setFont (fontFor (0));
    editor.setCaretPosition (caret);
    editor.repaint();
    editor.resized();
}

} // namespace juce
