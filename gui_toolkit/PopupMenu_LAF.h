#pragma once

#include "QvLookAndFeel.h"

namespace juce
{
/** The look of the editors' popup menus: a dark gradient window, a grey gradient bar behind the
    highlighted item, light-grey text, thin separators and small section headers. Every colour
    is fixed; neither the look's colour settings nor a colour passed with an item are read.

    Thread contract: message thread only.
*/
class PopupMenu_LAF : public QvLookAndFeel
{
public:
    /** Built with LookAndFeel_V4's dark colour scheme. */
    PopupMenu_LAF();
    ~PopupMenu_LAF() override;

    void drawPopupMenuBackground (Graphics& g, int width, int height) override;

    void drawPopupMenuItem (Graphics& g,
                            const Rectangle<int>& area,
                            bool isSeparator,
                            bool isActive,
                            bool isHighlighted,
                            bool isTicked,
                            bool hasSubMenu,
                            const String& text,
                            const String& shortcutKeyText,
                            const Drawable* icon,
                            const Colour* textColour) override;

    void drawPopupMenuSectionHeader (Graphics& g,
                                     const Rectangle<int>& area,
                                     const String& sectionName) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupMenu_LAF)
};

} // namespace juce
