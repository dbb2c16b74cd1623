#pragma once

#include <juce_core/juce_core.h>

/** The node's labels are fixed 32-byte fields: at most 31 bytes of UTF-8 and a NUL. */
namespace DrakNodeLabelText
{
constexpr int maxLabelBytes = 31;

/** The text's UTF-8 form cut to at most maxBytes bytes, never inside a character. */
juce::String cutToBytes (const juce::String& text, int maxBytes = maxLabelBytes);
} // namespace DrakNodeLabelText
