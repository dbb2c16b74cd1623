#pragma once

#include <cstdint>
#include <cstring>

/** Writers of frame bytes, shared by every block. All are real-time safe; they never read
    outside the bytes they are given.
*/
namespace HidFrameBytes
{
/** The low 16 bits of the value, least significant byte first. */
inline void putLe16 (uint8_t* field, int value) noexcept
{
    field[0] = (uint8_t) value;
    field[1] = (uint8_t) ((unsigned) value >> 8);
}

/** Bits 0-7, 8-15 and 16-23 of 0xAARRGGBB, in that order (blue, green, red); alpha is not sent. */
inline void putColour (uint8_t* field, int argb) noexcept
{
    field[0] = (uint8_t) argb;
    field[1] = (uint8_t) ((unsigned) argb >> 8);
    field[2] = (uint8_t) ((unsigned) argb >> 16);
}

/** Replaces numBits bits from firstBit on, in a little-endian word of any length, with the low
    bits of value; every other bit keeps its state. */
inline void putBits (uint8_t* word, int firstBit, int numBits, uint64_t value) noexcept
{
    for (int i = 0; i < numBits; ++i)
    {
        const int bit = firstBit + i;
        const auto mask = (uint8_t) (1u << (bit % 8));
        auto& byte = word[bit / 8];
        byte = ((value >> i) & 1u) != 0 ? (uint8_t) (byte | mask) : (uint8_t) (byte & ~mask);
    }
}

/** A text field of fieldSize bytes: cleared, then the text up to its first NUL and at most
    fieldSize - 1 bytes; the last byte is always NUL. */
inline void putText (uint8_t* field, int fieldSize, const char* text) noexcept
{
    std::memset (field, 0, (size_t) fieldSize);
    for (int i = 0; i < fieldSize - 1 && text[i] != 0; ++i)
        field[i] = (uint8_t) text[i];
}
} // namespace HidFrameBytes
