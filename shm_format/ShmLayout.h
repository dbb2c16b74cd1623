#pragma once

#include <cstddef>
#include <cstdint>

#include "shared_names/MeterTypeBits.h"

/*  Byte layout of the segment that the hub creates and its nodes attach to. Both deliverables
    compile this header; every offset below is part of the format and checked at compile time.

    The structs are mapped straight onto the shared pages. Fields that more than one process
    writes, or that a process reads while another writes them, are only touched through the
    shm* atomic helpers at the end of this file. Nothing in the segment is trusted: whoever reads
    an index, a count, a label or a float from it checks it before use.
*/

static_assert (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the segment format is little-endian");

namespace ShmFormat
{
constexpr const char* segmentName = "/com.quorvane.dialrack.hub";
constexpr const char* requiredNamePrefix = "/com.quorvane.";

constexpr uint32_t layoutVersion = 8;
constexpr int headerSize = 64;
constexpr int slotCount = 64;
constexpr int slotSize = 5184;
constexpr int totalSize = headerSize + slotCount * slotSize; // 331840
constexpr int requestEntryCount = 16;
constexpr int resultBlockCount = 16;
constexpr int payloadSize = 128;
constexpr int labelSize = 32;
constexpr int maxLabelBytes = labelSize - 1;
constexpr int requestDataSize = 60; // entry bytes 64..123, written under the entry's counter

constexpr uint32_t initStateNew = 0;
constexpr uint32_t initStateInitialising = 1;
constexpr uint32_t initStateReady = 2;

constexpr uint32_t defaultColour = 0xff98cfc9;

// Liveness rules, in whole seconds.
constexpr uint32_t hubHeartbeatDeadSeconds = 3; // header heartbeat this old: the hub side is gone
constexpr uint32_t nodeHeartbeatDeadSeconds = 10; // slot heartbeat this far behind: the node is gone
constexpr uint32_t requestLiveSeconds = 300; // an entry lives this long past its stamp

constexpr int maxReadAttempts = 8;

constexpr char magic[4] = { 'D', 'K', 'R', 'X' };

/** The result block index of a meter-type bit is the bit's number; -1 for anything that is not
    exactly one bit of the low 16. */
constexpr int blockIndexForBit (uint32_t meterTypeBit) noexcept
{
    return juce::qv::MeterType::bitNumber (meterTypeBit);
}
} // namespace ShmFormat

struct Shm_Header
{
    uint32_t initState;
    char magic[4];
    uint32_t version;
    uint32_t totalSize;
    uint32_t closed;
    uint32_t attachCount;
    uint32_t hubHeartbeat;
    uint8_t reserved[36];
};

/** What a hub asks of a node: request-entry bytes 64..123, written as one block under the
    entry's sequence counter. The hub's request records hold the same 60 bytes. */
struct Shm_RequestData
{
    uint32_t requesterId;
    uint32_t requestWord; // low 16 bits: meter-type bit of the slot; high 16: every type wanted
    uint8_t config[48];
    uint32_t reservedWord;
};

struct Shm_RequestEntry
{
    uint32_t requester; // owner hub's instance id, 0 = free; changed by compare-and-swap
    uint32_t stamp;
    uint32_t sequence;
    uint8_t reserved[52];
    Shm_RequestData data;
    uint8_t reserved2[4];
};

/** One result as the hub keeps it: the 128 payload bytes and the band-30 word that follows them
    in the block. */
struct Shm_ResultData
{
    alignas (8) uint8_t payload[128];
    float extraBand;
};

struct Shm_ResultBlock
{
    uint32_t sequence;
    uint32_t tag;
    uint8_t payload[ShmFormat::payloadSize];
    // The first float of the reserved area carries the 30th band of a 30-band correlation; it is
    // written together with the payload, under the same counter. Older writers leave it zero.
    float extraBand;
    uint8_t reserved[52];
};

struct Shm_NodeSlot
{
    uint32_t nodeId;
    uint32_t alternateId;
    char label[ShmFormat::labelSize];
    uint32_t heartbeat;
    uint32_t colour;
    uint8_t inUse;
    uint8_t stereo;
    uint8_t reserved[14];
    Shm_RequestEntry requests[ShmFormat::requestEntryCount];
    Shm_ResultBlock results[ShmFormat::resultBlockCount];
};

struct Shm_Segment
{
    Shm_Header header;
    Shm_NodeSlot slots[ShmFormat::slotCount];
};

//==============================================================================
static_assert (sizeof (Shm_Header) == 64);
static_assert (offsetof (Shm_Header, initState) == 0);
static_assert (offsetof (Shm_Header, magic) == 4);
static_assert (offsetof (Shm_Header, version) == 8);
static_assert (offsetof (Shm_Header, totalSize) == 12);
static_assert (offsetof (Shm_Header, closed) == 16);
static_assert (offsetof (Shm_Header, attachCount) == 20);
static_assert (offsetof (Shm_Header, hubHeartbeat) == 24);
static_assert (offsetof (Shm_Header, reserved) == 28);

static_assert (sizeof (Shm_RequestEntry) == 128);
static_assert (offsetof (Shm_RequestEntry, requester) == 0);
static_assert (offsetof (Shm_RequestEntry, stamp) == 4);
static_assert (offsetof (Shm_RequestEntry, sequence) == 8);
static_assert (offsetof (Shm_RequestEntry, reserved) == 12);
static_assert (offsetof (Shm_RequestEntry, data) == 64);
static_assert (offsetof (Shm_RequestEntry, data) + offsetof (Shm_RequestData, requestWord) == 68);
static_assert (offsetof (Shm_RequestEntry, data) + offsetof (Shm_RequestData, config) == 72);
static_assert (offsetof (Shm_RequestEntry, data) + offsetof (Shm_RequestData, reservedWord) == 120);
static_assert (offsetof (Shm_RequestEntry, reserved2) == 124);
static_assert (sizeof (Shm_RequestData) == ShmFormat::requestDataSize);
static_assert (offsetof (Shm_RequestData, requesterId) == 0);

static_assert (offsetof (Shm_ResultData, extraBand) == ShmFormat::payloadSize);
static_assert (offsetof (Shm_ResultBlock, extraBand) - offsetof (Shm_ResultBlock, payload)
               == offsetof (Shm_ResultData, extraBand));

static_assert (sizeof (Shm_ResultBlock) == 192);
static_assert (offsetof (Shm_ResultBlock, sequence) == 0);
static_assert (offsetof (Shm_ResultBlock, tag) == 4);
static_assert (offsetof (Shm_ResultBlock, payload) == 8);
static_assert (offsetof (Shm_ResultBlock, extraBand) == 136);
static_assert (offsetof (Shm_ResultBlock, reserved) == 140);

static_assert (sizeof (Shm_NodeSlot) == ShmFormat::slotSize);
static_assert (offsetof (Shm_NodeSlot, nodeId) == 0);
static_assert (offsetof (Shm_NodeSlot, alternateId) == 4);
static_assert (offsetof (Shm_NodeSlot, label) == 8);
static_assert (offsetof (Shm_NodeSlot, heartbeat) == 40);
static_assert (offsetof (Shm_NodeSlot, colour) == 44);
static_assert (offsetof (Shm_NodeSlot, inUse) == 48);
static_assert (offsetof (Shm_NodeSlot, stereo) == 49);
static_assert (offsetof (Shm_NodeSlot, reserved) == 50);
static_assert (offsetof (Shm_NodeSlot, requests) == 64);
static_assert (offsetof (Shm_NodeSlot, results) == 2112);
static_assert (offsetof (Shm_NodeSlot, results) + ShmFormat::resultBlockCount * sizeof (Shm_ResultBlock)
               == ShmFormat::slotSize);

static_assert (sizeof (Shm_Segment) == ShmFormat::totalSize);
static_assert (ShmFormat::totalSize == 331840);
static_assert (offsetof (Shm_Segment, slots) == ShmFormat::headerSize);
static_assert (alignof (Shm_Segment) == 4);

static_assert (ShmFormat::blockIndexForBit (1) == 0);
static_assert (ShmFormat::blockIndexForBit (2) == 1);
static_assert (ShmFormat::blockIndexForBit (1024) == 10);
static_assert (ShmFormat::blockIndexForBit (0x8000) == 15);
static_assert (ShmFormat::blockIndexForBit (0) == -1);
static_assert (ShmFormat::blockIndexForBit (6) == -1);
static_assert (ShmFormat::blockIndexForBit (0x10000) == -1);

//==============================================================================
/*  Access to shared fields. The GCC builtins work on the plain struct fields, are lock-free for
    these widths and are what the other process uses too.
*/
template <typename T>
inline T shmLoad (const T& field) noexcept
{
    return __atomic_load_n (&field, __ATOMIC_ACQUIRE);
}

template <typename T>
inline T shmLoadRelaxed (const T& field) noexcept
{
    return __atomic_load_n (&field, __ATOMIC_RELAXED);
}

template <typename T>
inline void shmStore (T& field, T value) noexcept
{
    __atomic_store_n (&field, value, __ATOMIC_RELEASE);
}

template <typename T>
inline void shmStoreRelaxed (T& field, T value) noexcept
{
    __atomic_store_n (&field, value, __ATOMIC_RELAXED);
}

/** Compare-and-swap; on failure `expected` receives the value found. */
template <typename T>
inline bool shmCompareExchange (T& field, T& expected, T desired) noexcept
{
    return __atomic_compare_exchange_n (&field,
                                        &expected,
                                        desired,
                                        false,
                                        __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE);
}

template <typename T>
inline T shmFetchAdd (T& field, T amount) noexcept
{
    return __atomic_fetch_add (&field, amount, __ATOMIC_ACQ_REL);
}

/** Subtracts one, never going below zero; returns the value it found (1: this was the last). */
inline uint32_t shmDecrementToZero (uint32_t& field) noexcept
{
    auto value = shmLoad (field);
    while (value != 0 && ! shmCompareExchange (field, value, value - 1))
    {
    }
    return value;
}

/** Word-wise copies for bytes that another process may be writing at the same time; the
    sequence counter decides afterwards whether the copy is kept. Sizes are multiples of 4 and
    both sides are 4-byte aligned. */
using ShmWord = uint32_t __attribute__ ((may_alias));

inline void shmCopyIn (void* dest, const void* sharedSource, size_t bytes) noexcept
{
    auto* d = static_cast<ShmWord*> (dest);
    auto* s = static_cast<const ShmWord*> (sharedSource);
    for (size_t i = 0; i < bytes / 4; ++i)
        d[i] = __atomic_load_n (s + i, __ATOMIC_RELAXED);
}

inline void shmCopyOut (void* sharedDest, const void* source, size_t bytes) noexcept
{
    auto* d = static_cast<ShmWord*> (sharedDest);
    auto* s = static_cast<const ShmWord*> (source);
    for (size_t i = 0; i < bytes / 4; ++i)
        __atomic_store_n (d + i, s[i], __ATOMIC_RELAXED);
}

inline void shmZero (void* sharedDest, size_t bytes) noexcept
{
    auto* d = static_cast<ShmWord*> (sharedDest);
    for (size_t i = 0; i < bytes / 4; ++i)
        __atomic_store_n (d + i, 0u, __ATOMIC_RELAXED);
}
