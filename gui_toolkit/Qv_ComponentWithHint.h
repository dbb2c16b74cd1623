#pragma once

#include "framework/core/QvParamsManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace juce
{
/** A JUCE component type T that tells a hover hook when the mouse enters (true) and leaves
    (false), after T's own enter and exit handling. The hub writes hint identifiers with it.

    Thread contract: message thread only.
*/
template <typename T>
class Qv_ComponentWithHint : public T
{
public:
    using T::T;

    void mouseEnter (const MouseEvent& e) override
    {
        T::mouseEnter (e);
        if (onHoverChanged)
            onHoverChanged (true);
    }

    void mouseExit (const MouseEvent& e) override
    {
        T::mouseExit (e);
        if (onHoverChanged)
            onHoverChanged (false);
    }

    /** Makes the hook set the non-automatable parameter paramIndex to hintId while the mouse is
        over the widget and to -1 when it leaves (no listener left out). The manager must outlive
        the widget. */
    void setHintParamId (QvParamsManager& params, int paramIndex, int hintId)
    {
        onHoverChanged = [&params, paramIndex, hintId] (bool entered)
        { params.setNonAutomatableValue (nullptr, paramIndex, entered ? hintId : -1); };
    }

    std::function<void (bool)> onHoverChanged;
};

} // namespace juce
