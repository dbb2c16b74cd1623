#include "QVTL_ClockProcessor.h"

#include "Drak_ParamIds.h"
#include "Drak_PluginInstance.h"

QVTL_ClockProcessor::QVTL_ClockProcessor (Drak_PluginInstance& processor, int screenIndex)
    : screen (screenIndex != 0 ? 1 : 0)
{
    startTimer (timerIntervalMs);

    const Drak_ParamId::Pair clockParameters[numClockParameters] { Drak_ParamId::clockData,
                                                                   Drak_ParamId::clockCounter,
                                                                   Drak_ParamId::clockColour,
                                                                   Drak_ParamId::clockAlarmColour,
                                                                   Drak_ParamId::clockAlarm };

    auto& params = processor.getParamsManager();
    for (size_t i = 0; i < registrations.size(); ++i)
        registrations[i] = params.addNonAutomatableParamListener (this, clockParameters[i].of (screen));
}

QVTL_ClockProcessor::~QVTL_ClockProcessor() { stopTimer(); }
