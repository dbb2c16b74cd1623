/*
 * Adds the listener to one parameter's list when constructed and removes it when destroyed, so the
 * registration lasts exactly as long as this object.
 */
#include "HidParamListenerRegistration.h"

HidParamListenerRegistration::HidParamListenerRegistration (
    juce::QvParamsManager& manager,
    juce::QvParamsManager::NonAutomatableParamListener& listenerToAdd,
    int parameterIndex,
    bool callNow)
    : params (manager), listener (listenerToAdd), index (parameterIndex)
{
    params.addNonAutomatableParamListener (&listener, index, ! callNow);
}

HidParamListenerRegistration::~HidParamListenerRegistration()
{
    params.removeNonAutomatableParamListener (&listener, index);
}
