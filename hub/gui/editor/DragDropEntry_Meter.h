#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** What a meter-type tile carries in a drag: 12 bytes, little-endian: the magic "!RTM"
    (0x4d545221) at 0, the screen type (int32) at 4, the meter-type bits (uint16) at 8, two bytes
    of padding (zero). Pure; any thread. */
struct DragDropEntry_Meter
{
    static constexpr juce::uint32 magic = 0x4d545221;
    static constexpr size_t sizeInBytes = 12;

    juce::int32 screenType = 0;
    juce::uint16 meterTypes = 0;

    /** The drag description: a binary var of the 12 bytes. */
    juce::var toVar() const;

    /** The entry of a description that is exactly 12 bytes beginning with the magic; nothing for
        anything else. */
    static std::optional<DragDropEntry_Meter> fromVar (const juce::var& description);
};
