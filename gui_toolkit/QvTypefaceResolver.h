#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
/** Makes every text of our windows draw in the embedded faces, JUCE's own labels, text editors,
    menus and tooltips included.

    JUCE resolves a font that carries no typeface of its own only through the process's default
    look-and-feel, and on Linux a family that is not installed draws nothing. The editors' looks
    are never made the default; this object is instead: a plain V4 look (so nothing draws
    differently) whose only change is getTypefaceForFont. It is installed once per process, by
    the first QvLookAndFeel, and lives until JUCE shuts down.

    Mapping: a family of the embedded-face table gets that face ("Helvetica Neue", "D-DIN
    Condensed", ...; for "Lato" the face by style flags); every other family, the default
    sans-serif included, gets the Lato face that QvLookAndFeel::getTypefaceForFont gives for the
    style flags. "Classic Console" is carried but never handed out, so it falls into the second
    rule.

    Thread contract: install and destruction on the message thread; resolve may run on any thread
    (the faces are made by install and only read afterwards).
*/
class QvTypefaceResolver final
    : public LookAndFeel_V4
    , private DeletedAtShutdown
{
public:
    /** Makes the resolver the process default unless it already is. */
    static void install();

    /** True while the resolver is the process's default look-and-feel. */
    static bool isInstalled();

    Typeface::Ptr getTypefaceForFont (const Font& font) override;

private:
    QvTypefaceResolver();
    ~QvTypefaceResolver() override;

    struct Face;
    std::vector<std::unique_ptr<Face>> faces;

    static QvTypefaceResolver* instance;

    JUCE_DECLARE_NON_COPYABLE (QvTypefaceResolver)
};

} // namespace juce
