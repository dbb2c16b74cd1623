/*
 * Converts a DragDropEntry_Meter to and from the 12-byte binary var that a drag carries. fromVar
 * checks the size and the magic before it reads any field.
 */
#include "DragDropEntry_Meter.h"

namespace
{
void putLittleEndian (juce::uint8* bytes, juce::uint32 value, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        bytes[i] = (juce::uint8) (value >> (8 * i));
}
} // namespace

juce::var DragDropEntry_Meter::toVar() const
{
    // The block is zero-filled, so the two padding bytes stay zero.
    juce::MemoryBlock block (sizeInBytes, true);
    auto* bytes = static_cast<juce::uint8*> (block.getData());

    putLittleEndian (bytes, magic, 4);
    putLittleEndian (bytes + 4, (juce::uint32) screenType, 4);
    // Only the low two bytes are written; for example, 0x0103 is stored as 03 01.
    putLittleEndian (bytes + 8, meterTypes, 2);

    return block;
}

std::optional<DragDropEntry_Meter> DragDropEntry_Meter::fromVar (const juce::var& description)
{
    const auto* block = description.getBinaryData();

    // A var that holds no binary data gives null here, so a description of any other kind is
    // rejected.
    if (block == nullptr || block->getSize() != sizeInBytes)
        return std::nullopt;

    const auto* bytes = static_cast<const juce::uint8*> (block->getData());

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return std::nullopt;

    DragDropEntry_Meter entry;
    entry.screenType = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    entry.meterTypes = juce::ByteOrder::littleEndianShort (bytes + 8);
    return entry;
}
