/*
 * Subscribes to the audition id parameter at construction and mirrors each new value, converted to
 * int, into an atomic.
 */
#include "ChannelAudition.h"

#include "Drak_ParamsManager.h"
#include "hub/params/Drak_ParamIds.h"

ChannelAudition::ChannelAudition (Drak_ParamsManager& params)
    : registration (params.addNonAutomatableParamListener (this, Drak_ParamId::auditionId, true))
{
}

void ChannelAudition::nonAutomatableParamValueChanged (int, const juce::var& newValue)
{
    value.exchange ((int) newValue);
}
