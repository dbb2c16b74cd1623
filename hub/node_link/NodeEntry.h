#pragma once

#include "shm_format/ShmLayout.h"

#include <juce_core/juce_core.h>

namespace juce
{
/** One measuring source (a node on another track, or the hub itself) as the parameter bus and the
    node list carry it: a plain 48-byte record, copied by value.

    Its value form, a 48-byte binary var with every integer little-endian in the field order below,
    is stored in host state and preset files, so the layout is a persisted format and must not
    change.

    Any thread may use it; it owns nothing.
*/
struct NodeEntry
{
    static constexpr int sizeInBytes = 48;
    static constexpr int labelBytes = 32;
    static constexpr int numSegmentSlots = 64;
    static constexpr uint32 defaultColour = ShmFormat::defaultColour;

    int32 slotIndex = -1; // slot in the shared-memory segment, -1 for none (the hub itself, or no node)
    int32 nodeId = 0; // 0 names no node
    uint32 colour = defaultColour;
    int32 isStereo = 0; // in drags and bindings this carries the channel role (0..3)
    char label[labelBytes] = {}; // UTF-8, NUL-terminated, at most 31 bytes of text

    /** A 48-byte binary value whose slot is -1 or inside the segment and whose label ends within its
        32 bytes reads as it is; anything else (void, numbers, text, other sizes, bad slots,
        unterminated labels) reads as the default entry. Never fails. */
    static NodeEntry fromVar (const var& value);

    /** The 48-byte binary value of this entry. */
    var toVar() const;

    /** The default entry's value: what every node-entry parameter starts with. */
    static var defaultVar() { return NodeEntry().toVar(); }

    /** True when the value is a 48-byte binary value that reads as an entry naming a node. */
    static bool holdsNode (const var& value);

    String getLabel() const;

    /** Stores at most 31 bytes of the text's UTF-8 form, cut before a character that would not fit
        whole, and zeroes the rest of the field. */
    void setLabel (const String& text);

    bool namesNode() const noexcept { return nodeId != 0; }

    /** Byte-for-byte comparison, as entries are compared everywhere they are held. */
    bool operator== (const NodeEntry& other) const noexcept;
    bool operator!= (const NodeEntry& other) const noexcept { return ! operator== (other); }
};

static_assert (sizeof (NodeEntry) == NodeEntry::sizeInBytes, "NodeEntry is a persisted 48-byte layout");

} // namespace juce
