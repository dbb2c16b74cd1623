/*
 * Checks the bytes of a HidNaPrms_ClockData frame after parameter writes: each case writes one or
 * two parameter ids in order, then expectFieldChange compares the hex at the given offset.
 */
#include "FieldChangeRunner.h"

namespace
{
using namespace framestest;

TEST (ClockFrame, FieldsAfterParameterChanges)
{
    // 3725 s is 1 h 2 min 5 s, hence 01 02 05; 359999 gives 99, 59 and 59, written 63 3B 3B.
    const FieldChange changes[] = {
        { "time of day travels hour first", { { 19, 0x0C1E } }, 0, "0C 1E" },
        { "right screen time of day", { { 24, 0x0001 } }, 12, "00 01" },
        { "counter 3725 s", { { 20, 3725 } }, 2, "01 02 05" },
        { "counter 359999 s", { { 20, 359999 } }, 2, "63 3B 3B" },
        { "counter of 100 hours wraps", { { 25, 360000 } }, 14, "00 00 00" },
        { "counter 100 h 1 min 1 s", { { 25, 360061 } }, 14, "00 01 01" },
        { "colour drops alpha", { { 21, (int) 0xFF112233 } }, 5, "33 22 11" },
        { "right alarm colour alone", { { 27, (int) 0xFF6FEA1F } }, 20, "1F EA 6F" },
        { "alarm true: not due", { { 23, true } }, 11, "00" },
        { "alarm back to false: due", { { 28, true }, { 28, false } }, 23, "01" },
    };

    for (const auto& change : changes)
        expectFieldChange<HidNaPrms_ClockData> (change);
}
} // namespace
