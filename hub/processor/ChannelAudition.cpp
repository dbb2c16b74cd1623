#include "ChannelAudition.h"

#include "Drak_ParamsManager.h"

ChannelAudition::ChannelAudition (Drak_ParamsManager& paramsManager) : params (&paramsManager)
{
    if (hasParameter())
        params->addNonAutomatableParamListener (this, auditionIdParameter, true);
}

ChannelAudition::~ChannelAudition()
{
    if (hasParameter())
        params->removeNonAutomatableParamListener (this, auditionIdParameter);
}

void ChannelAudition::nonAutomatableParamValueChanged (int, const juce::var& newValue)
{
    value.exchange ((int) newValue);
}

bool ChannelAudition::hasParameter() const noexcept
{
    return auditionIdParameter < params->getNumNonAutomatableParameters();
}
