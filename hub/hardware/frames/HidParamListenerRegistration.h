#pragma once

#include "framework/QvParamsManager.h"

/** Keeps a listener on one parameter's list for as long as it lives: the only place where the
    frames register with the parameter manager and leave it. An index outside the table
    registers nothing. Message thread, while no other thread sets that parameter.
*/
class HidParamListenerRegistration
{
public:
    /** With callNow the listener is called at once with the current value. */
    HidParamListenerRegistration (juce::QvParamsManager& manager,
                                  juce::QvParamsManager::NonAutomatableParamListener& listener,
                                  int index,
                                  bool callNow);
    ~HidParamListenerRegistration();

private:
    juce::QvParamsManager& params;
    juce::QvParamsManager::NonAutomatableParamListener& listener;
    const int index;

    JUCE_DECLARE_NON_COPYABLE (HidParamListenerRegistration)
};
