/*
 * Converts a NodeEntry to and from its 48-byte little-endian binary var, and keeps its fixed label
 * field readable. fromVar decodes the four integers and the label at fixed offsets. It returns the
 * default entry for a block of the wrong size, a slot outside -1..63, or a label with no NUL.
 * toVar writes the same offsets back, so a valid entry survives toVar followed by fromVar
 * unchanged. setLabel and getLabel keep the text NUL-terminated within the 32 label bytes.
 */
#include "NodeEntry.h"

#include "shm_format/Utf8Prefix.h"

#include <cstring>

namespace juce
{
namespace
{
    // Byte offsets of the persisted record: four 4-byte integers, then the 32-byte label, so 16 +
    // 32 = 48 = sizeInBytes.
    constexpr int slotOffset = 0;
    constexpr int nodeIdOffset = 4;
    constexpr int colourOffset = 8;
    constexpr int stereoOffset = 12;
    constexpr int labelOffset = 16;

    uint32 readLittleEndian (const uint8* bytes, int offset) noexcept
    {
        return ByteOrder::littleEndianInt (bytes + offset);
    }

    // Writes byte by byte, lowest first, so the stored order is little-endian whatever the host's
    // byte order is.
    void writeLittleEndian (uint8* bytes, int offset, uint32 value) noexcept
    {
        bytes[offset] = (uint8) (value & 0xff);
        bytes[offset + 1] = (uint8) ((value >> 8) & 0xff);
        bytes[offset + 2] = (uint8) ((value >> 16) & 0xff);
        bytes[offset + 3] = (uint8) ((value >> 24) & 0xff);
    }

    bool isAcceptableSlot (int32 slot) noexcept
    {
        return slot == -1 || (slot >= 0 && slot < NodeEntry::numSegmentSlots);
    }
} // namespace

NodeEntry NodeEntry::fromVar (const var& value)
{
    const auto* block = value.getBinaryData();

    if (block == nullptr || block->getSize() != (size_t) sizeInBytes)
        return {};

    const auto* bytes = static_cast<const uint8*> (block->getData());
    NodeEntry entry;
    entry.slotIndex = (int32) readLittleEndian (bytes, slotOffset);
    entry.nodeId = (int32) readLittleEndian (bytes, nodeIdOffset);
    entry.colour = readLittleEndian (bytes, colourOffset);
    entry.isStereo = (int32) readLittleEndian (bytes, stereoOffset);
    std::memcpy (entry.label, bytes + labelOffset, (size_t) labelBytes);

    // Entries come from host state, preset files and other processes: a slot outside the segment
    // would index past it, and a label without terminator would be read past the record.
    if (! isAcceptableSlot (entry.slotIndex) || std::memchr (entry.label, 0, (size_t) labelBytes) == nullptr)
        return {};

    return entry;
}

var NodeEntry::toVar() const
{
    MemoryBlock block ((size_t) sizeInBytes, true);
    auto* bytes = static_cast<uint8*> (block.getData());
    writeLittleEndian (bytes, slotOffset, (uint32) slotIndex);
    writeLittleEndian (bytes, nodeIdOffset, (uint32) nodeId);
    writeLittleEndian (bytes, colourOffset, colour);
    writeLittleEndian (bytes, stereoOffset, (uint32) isStereo);
    std::memcpy (bytes + labelOffset, label, (size_t) labelBytes);
    return var (std::move (block));
}

bool NodeEntry::holdsNode (const var& value) { return value.isBinaryData() && fromVar (value).namesNode(); }

String NodeEntry::getLabel() const
{
    // fromVar only accepts labels that contain a NUL, so the full 32-byte fallback only matters
    // for a label array filled directly.
    const auto* end = static_cast<const char*> (std::memchr (label, 0, (size_t) labelBytes));
    const auto length = end != nullptr ? (int) (end - label) : labelBytes;
    return String::fromUTF8 (label, length);
}

void NodeEntry::setLabel (const String& text)
{
    std::memset (label, 0, (size_t) labelBytes);

    const auto* utf8 = text.toRawUTF8();
    // The limit of labelBytes - 1 = 31 leaves at least the last byte zero from the memset above,
    // so getLabel and fromVar always find a terminator.
    std::memcpy (label, utf8, utf8PrefixLength (utf8, (size_t) labelBytes - 1));
}

bool NodeEntry::operator== (const NodeEntry& other) const noexcept
{
    // All 32 label bytes count, including those after the terminator; setLabel zeroes them, so
    // equal text set through it compares equal.
    return slotIndex == other.slotIndex && nodeId == other.nodeId && colour == other.colour
           && isStereo == other.isStereo && std::memcmp (label, other.label, (size_t) labelBytes) == 0;
}

} // namespace juce
