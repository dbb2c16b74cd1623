/*
 * Cuts a text's UTF-8 bytes to a byte limit without splitting a character, treating a negative
 * limit as zero.
 */
#include "DrakNodeLabelText.h"

#include "shm_format/Utf8Prefix.h"

namespace DrakNodeLabelText
{
juce::String cutToBytes (const juce::String& text, int maxBytes)
{
    const auto* utf8 = text.toRawUTF8();
    const auto length = utf8PrefixLength (utf8, static_cast<std::size_t> (juce::jmax (0, maxBytes)));
    return juce::String::fromUTF8 (utf8, static_cast<int> (length));
}
} // namespace DrakNodeLabelText
