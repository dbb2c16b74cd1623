#include "ChannelAudition.h"

#include "Drak_ParamIds.h"
#include "Drak_ParamsManager.h"

ChannelAudition::ChannelAudition (Drak_ParamsManager& params)
    : registration (params.addNonAutomatableParamListener (this, Drak_ParamId::auditionId, true))
{
}

void ChannelAudition::nonAutomatableParamValueChanged (int, const juce::var& newValue)
{
    value.exchange ((int) newValue);
}
