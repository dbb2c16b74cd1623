/*
 * Builds the clock report from one clock record per screen, adding the left screen's block before
 * the right's. Each block first copies fixed start bytes over its whole record and then binds five
 * parameters: time of day, counter, clock colour, alarm colour and alarm. Every writer captures
 * that record directly, so two blocks never touch each other's bytes.
 */
#include "HidNaPrms_ClockData.h"
#include "HidReportIds.h"

#include "hub/params/Drak_ParamIds.h"

#include <cmath>
#include <cstring>

namespace
{
void putCounter (HidConfig::CLOCK_DATA_gpt& record, int seconds) noexcept
{
    // Quotients in double, rounded down, then reduced with the truncating remainder: a negative
    // counter shows as it always has, and 100 hours or more wrap the hours byte.
    const auto hours = (int) std::floor (seconds / 3600.0);
    // Both quotients count from the same total. For 3725 s the hours are 1 and the minutes 62, and
    // the bytes below become 01 02 05. For 360000 s the hours byte is 0, and -1 s gives FF FF FF.
    const auto minutes = (int) std::floor (seconds / 60.0);
    record.counter[0] = (uint8_t) (hours % 100);
    record.counter[1] = (uint8_t) (minutes % 60);
    record.counter[2] = (uint8_t) (seconds % 60);
}
} // namespace

HidClockData::HidClockData (juce::QvParamsManager& manager,
                            HidConfig::CLOCK_DATA_gpt& record,
                            const std::array<int, 5>& indexes)
    : HidFieldBlock (manager)
{
    static constexpr uint8_t startBytes[] = { 0x17, 0x3B, 0x00, 0x00, 0x00, 0xFF,
                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 };
    // Tying the table's length to the record's size means the memcpy fills the whole record and no
    // more.
    static_assert (sizeof (startBytes) == sizeof (HidConfig::CLOCK_DATA_gpt));
    std::memcpy (&record, startBytes, sizeof (startBytes));

    bindInt (indexes[0],
             [&record] (char*, int time)
             {
                 // Only the low 16 bits are sent, high byte first, so 0x0A1E becomes 0A 1E.
                 record.timeOfDay[0] = (uint8_t) (time >> 8);
                 record.timeOfDay[1] = (uint8_t) time;
             });
    bindInt (indexes[1], [&record] (char*, int seconds) { putCounter (record, seconds); });
    bindColour (indexes[2], record.clockColour);
    bindColour (indexes[3], record.alarmColour);
    // The conversion inverts the parameter: true gives 0 and writes alarm 0, while false gives 1
    // and writes alarm 1.
    bind<IntKind> (
        indexes[4],
        [] (int& out, const juce::var& value) { out = (bool) value ? 0 : 1; },
        [&record] (char*, int due) { record.alarm = due != 0 ? 1 : 0; });
}

HidNaPrms_ClockData::HidNaPrms_ClockData (juce::QvParamsManager& manager)
    : HidFrameGroup (HidReportId::clockData)
{
    namespace ParamId = Drak_ParamId;

    for (int screen = 0; screen < 2; ++screen)
    {
        addBlock<HidClockData> (manager,
                                frame.screens[screen],
                                std::array<int, 5> { ParamId::clockData.of (screen),
                                                     ParamId::clockCounter.of (screen),
                                                     ParamId::clockColour.of (screen),
                                                     ParamId::clockAlarmColour.of (screen),
                                                     ParamId::clockAlarm.of (screen) });
    }
}
