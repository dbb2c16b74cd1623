#include "QVTL_ClockProcessor.h"

#include "Drak_PluginInstance.h"

QVTL_ClockProcessor::QVTL_ClockProcessor (Drak_PluginInstance& processor, int screenIndex)
    : params (processor.getParamsManager()), screen (screenIndex != 0 ? 1 : 0)
{
    startTimer (timerIntervalMs);

    for (int i = 0; i < numClockParameters; ++i)
        params.addNonAutomatableParamListener (this, firstParameter() + i);
}

QVTL_ClockProcessor::~QVTL_ClockProcessor()
{
    stopTimer();

    for (int i = 0; i < numClockParameters; ++i)
        params.removeNonAutomatableParamListener (this, firstParameter() + i);
}
