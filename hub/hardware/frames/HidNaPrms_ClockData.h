#pragma once

#include "HidConfig.h"
#include "HidNaPrm.h"

/** The clock record of one screen: time of day (hour byte first), session counter as hours,
    minutes and seconds, clock and alarm colours, and the alarm byte (1 while the alarm is due,
    that is while the alarm parameter is false). The record starts as 17 3B 00 00 00 FF FF FF FF
    FF FF 00 until the first pass writes it.
*/
class HidClockData : public HidFieldBlock
{
public:
    /** indexes: time of day, counter, clock colour, alarm colour, alarm. */
    HidClockData (juce::QvParamsManager& manager,
                  HidConfig::CLOCK_DATA_gpt& record,
                  const std::array<int, 5>& indexes);
};

/** Report 193: the clock records of both screens (parameters 19-23 left, 24-28 right). */
class HidNaPrms_ClockData : public HidFrameGroup<HidConfig::CLOCK_FRAME>
{
public:
    explicit HidNaPrms_ClockData (juce::QvParamsManager& manager);
};
