/*
 * Rewrites one 9-bit field of a packed correlation record and keeps every other bit.
 */
#include "ShmCorrBandPacking.h"

void packCorrBandValue (uint8_t* record, int index, int value) noexcept
{
    const int field = (index >= 1 && index <= 3) ? index : 0;
    const int bytes = field == 3 ? 5 : 4;
    // Field 3 covers bits 30 to 38, which reach into byte 4, so only that field needs five bytes.
    const int shift = field * 10;

    uint64_t packed = 0;
    for (int i = 0; i < bytes; ++i)
        packed |= (uint64_t) record[i] << (8 * i);

    packed &= ~((uint64_t) 0x1ff << shift);
    packed |= (uint64_t) ((uint32_t) value & 0x1ffu) << shift;

    for (int i = 0; i < bytes; ++i)
        record[i] = (uint8_t) (packed >> (8 * i));
}
