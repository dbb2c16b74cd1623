#pragma once

#include <cstddef>
#include <cstring>

/** The byte length of the longest prefix of a NUL-terminated UTF-8 text that has at most
    `maxBytes` bytes and does not end inside a character. Fixed-size text fields (labels, loudness
    messages) are cut here, so a reader never receives half a character. Any thread; no
    allocation. */
inline std::size_t utf8PrefixLength (const char* text, std::size_t maxBytes) noexcept
{
    const auto length = std::strlen (text);
    if (length <= maxBytes)
        return length;

    // a continuation byte right after the cut means the last character would be split
    auto cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char> (text[cut]) & 0xc0) == 0x80)
        --cut;

    return cut;
}
