#pragma once

#include <cstdint>

/** Stores the low 9 bits of `value` into field 0..3 of a 5-byte packed correlation record: a
    40-bit little-endian value with fields at bits 0, 10, 20 and 30. An index other than 1, 2 or 3
    writes field 0. Every other bit is kept, and only the bytes that hold the field are rewritten
    (bytes 0-3 for fields 0-2, bytes 0-4 for field 3), so a caller may share the fifth byte. */
void packCorrBandValue (uint8_t* record, int index, int value) noexcept;
