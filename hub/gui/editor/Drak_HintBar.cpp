/*
 * Extends the base hint bar. It listens to both hint-id parameters and rewrites the description
 * parameter that the base bar shows. Each id change first passes to the base handler.
 */
#include "Drak_HintBar.h"

#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"

namespace ParamId = Drak_ParamId;

Drak_HintBar::Drak_HintBar (Drak_ParamsManager& manager)
    : juce::qv_hint_bar (manager, ParamId::hintDescription), hubParams (manager)
{
    // the ids say where the pointer is now; the text of a hint already gone is not shown again
    for (auto id : { ParamId::automatableHintParamId, ParamId::hintParamId })
        registrations.push_back (hubParams.addNonAutomatableParamListener (this, id, true));
}

Drak_HintBar::~Drak_HintBar() { registrations.clear(); }

void Drak_HintBar::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    juce::qv_hint_bar::nonAutomatableParamValueChanged (index, value);

    if (index == ParamId::automatableHintParamId)
    {
        // An automatable hint id of 0 yields the engage text; any other id yields an empty string,
        // which clears the line.
        const auto hint = (int) value == 0 ? juce::String (engageHint) : juce::String();
        hubParams.setNonAutomatableValue (nullptr, ParamId::hintDescription, hint);
    }
    else if (index == ParamId::hintParamId)
    {
        // Any change of the non-automatable hint id clears the description.
        hubParams.setNonAutomatableValue (nullptr, ParamId::hintDescription, juce::String());
    }
}
