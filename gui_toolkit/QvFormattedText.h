#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace juce
{
/** A read-only text with a tiny markup: <b>bold</b>, <u>underlined</u>, <i>italic</i>. The tags
    stay in the text and are drawn at height 0.1, so they take no visible room; the text between
    a pair takes that tag's font, made from baseFont with only its own style (styles never
    combine). Anything else, and an opening tag without a later closing tag, is shown as it is.

    Owners set editor's text without a change message and call applyTags; after changing baseFont
    they call resetTags and applyTags.

    Thread contract: message thread only.
*/
class QvFormattedText : public Component
{
public:
    /** A stretch of the text and how it is drawn: -1 for a tag (height 0.1), otherwise the index
        of its entry in the tag tables (0 = plain). */
    struct Run
    {
        int start, end, tag;
        bool operator== (const Run& other) const noexcept
        {
            return start == other.start && end == other.end && tag == other.tag;
        }
    };

    QvFormattedText();
    ~QvFormattedText() override;

    void resized() override;

    /** Rebuilds the tag tables from baseFont: plain, bold, underlined, italic. */
    void resetTags();

    /** Draws the editor's text with the fonts of its tags. Running it on its own output gives the
        same result. */
    void applyTags();

    /** The tag walk alone: the runs that applyTags draws for a text. Tag kinds are walked in table
        order from index 1; per kind, pairs are taken from the first opening and the first closing
        tag on, while the opening one comes first, and a later kind's run replaces the font of an
        earlier one inside it. */
    static std::vector<Run>
        findRuns (const String& text, const StringArray& openingTags, const StringArray& closingTags);

    TextEditor editor;
    StringArray openTags, closeTags;
    Array<Font> tagFonts;
    Font baseFont;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvFormattedText)
};

} // namespace juce
