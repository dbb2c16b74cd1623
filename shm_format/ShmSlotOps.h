#pragma once

#include "ShmLayout.h"

#include <juce_core/juce_core.h>

/** Operations on the mapped segment that both sides follow: the layout handshake, slot lookup
    and clearing, labels, and the sequence-counter writes and reads of request entries and result
    blocks.

    Every function works on a mapping the caller keeps alive for the call; none allocates except
    readLabel (the returned String), none blocks, and each may run on any thread. Values read from
    the segment are checked here: labels are cut to their first NUL within 31 bytes and to valid
    UTF-8, lookups scan only the 64 slots, reads retry at most eight times.
*/
namespace ShmSlotOps
{
bool isValidLayout (const Shm_Header& header) noexcept;

/** Empty entry and block, the extra band included. */
void zeroRequestEntry (Shm_RequestEntry& entry) noexcept;
void zeroResultBlock (Shm_ResultBlock& block) noexcept;

/** Everything the initialising hub writes, except the final store of the ready state. */
void initialiseLayout (Shm_Segment& segment, uint32_t nowSeconds) noexcept;

bool isInUse (const Shm_NodeSlot& slot) noexcept;

/** The lowest in-use slot whose node id is `nodeId`, else the lowest whose alternate id is; in
    the second case `nodeId` becomes that slot's node id. -1 when none (or for id 0). */
int findNodeSlot (const Shm_Segment& segment, uint32_t& nodeId) noexcept;

/** True when an in-use slot holds `nodeId` as its node id (alternate ids do not count). */
bool isNodeIdTaken (const Shm_Segment& segment, uint32_t nodeId) noexcept;

/** A fresh identifier, as hub and node both make theirs: never 0, never `excludedId` while fewer
    than 256 draws were rejected and, with a segment, not the node id of an in-use slot. Seeded from
    the steady clock, the calling thread and the system's random device; it opens that device, so
    it is not for the audio thread. */
uint32_t generateNodeId (const Shm_Segment* segment, uint32_t excludedId);

/** The hub's clearing of a slot whose node stopped beating. The heartbeat and reserved bytes stay;
    the in-use byte is the last store. */
void clearStaleSlot (Shm_NodeSlot& slot) noexcept;

/** The label's bytes up to its first NUL (at most 31), cut back to valid UTF-8, NUL-padded. */
void readLabelBytes (const Shm_NodeSlot& slot, char (&out)[ShmFormat::labelSize]) noexcept;

/** The byte length of the text in a fixed field another process wrote: up to its first zero byte,
    at most `maxBytes`, shortened until it is valid UTF-8 (a writer may have cut a character in half,
    or written anything at all). */
int readableUtf8Length (const char* field, int maxBytes) noexcept;
juce::String readLabel (const Shm_NodeSlot& slot);

/** Stores at most 31 bytes of the label's UTF-8 text, cut before a character that would not fit
    whole, zero-padded; byte 32 is always 0. */
void writeLabel (Shm_NodeSlot& slot, const juce::String& label) noexcept;

/** Bytes 64..123 of an entry, written between the two increments of its counter. */
void writeRequestData (Shm_RequestEntry& entry, const Shm_RequestData& data) noexcept;
bool readRequestData (const Shm_RequestEntry& entry, Shm_RequestData& out) noexcept;

/** The node's write of one result: tag, payload and band-30 word under the block's counter. */
void writeResult (Shm_ResultBlock& block, uint32_t tag, const Shm_ResultData& data) noexcept;

enum class ReadOutcome
{
    accepted,
    wrongTag, // the block holds another meter type (or nothing yet): not read at all
    torn // eight attempts found the counter odd or moving
};

/** Reads a result block for `meterTypeBit`; `out` changes only when the result is accepted. */
ReadOutcome readResult (const Shm_ResultBlock& block, uint16_t meterTypeBit, Shm_ResultData& out) noexcept;
} // namespace ShmSlotOps
