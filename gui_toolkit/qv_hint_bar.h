#pragma once

#include "QVTL_Colours.h"
#include "QvFormattedText.h"
#include "framework/core/QvParamsManager.h"

namespace juce
{
/** A strip that shows the text of one non-automatable parameter as formatted text, white on
    black, with a font that follows the editor's display scale (14 px at scale 1).

    It listens to its parameter from construction to destruction and takes no mouse clicks. The
    hub derives its hint bar from it.

    Thread contract: message thread only (the parameter is set there).
*/
class qv_hint_bar
    : public Component
    , public QvParamsManager::NonAutomatableParamListener
{
public:
    qv_hint_bar (QvParamsManager& params, int textParamIndex);
    ~qv_hint_bar() override;

    void paint (Graphics& g) override;

    /** Sizes the text and picks the font height: 14 x the scale value of the nearest framework
        editor among the ancestors (14 without one, or when it keeps no scale; 0.1 when its scale
        index lies past its values), then calls resizedHook. */
    void resized() override;

    void nonAutomatableParamValueChanged (int index, const var& value) override;

    /** Called last by resized; empty here. */
    virtual void resizedHook() {}

    QvFormattedText& getFormattedText() noexcept { return text; }

    Colour backgroundColour { QVTL_RoleColours[QVTL_RoleColourId::plainBackground] };

protected:
    QvParamsManager& params;
    const int textParamIndex;

private:
    QvFormattedText text;
    QvParamsManager::NonAutomatableListenerHandle registration; // last: leaves the list first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qv_hint_bar)
};

} // namespace juce
