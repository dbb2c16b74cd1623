/*
 * Provides the operations both sides perform on the mapped segment: setting up and checking the
 * header, finding and clearing node slots, generating node ids, reading and writing labels, and
 * moving request data and results under a per-entry sequence counter. Writers make the counter
 * odd, store the bytes and make it even again. Readers keep a copy only when the counter was even
 * and unchanged across it, retrying a bounded number of times.
 */
#include "ShmSlotOps.h"

#include "Utf8Prefix.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

namespace ShmSlotOps
{
namespace
{
    // The release fence orders the odd counter before the data stores that follow, so a reader
    // that sees new data also sees the odd value on its recheck.
    void beginWrite (uint32_t& sequence) noexcept
    {
        __atomic_fetch_add (&sequence, 1u, __ATOMIC_RELAXED);
        __atomic_thread_fence (__ATOMIC_RELEASE);
    }

    // Release ordering makes every data store visible before the counter turns even again.
    void endWrite (uint32_t& sequence) noexcept { __atomic_fetch_add (&sequence, 1u, __ATOMIC_RELEASE); }
} // namespace

void zeroRequestEntry (Shm_RequestEntry& entry) noexcept
{
    // A requester of 0 marks the entry free; the sequence restarts at an even 0.
    shmStore (entry.requester, 0u);
    shmStore (entry.stamp, 0u);
    shmStore (entry.sequence, 0u);
    shmZero (&entry.data, sizeof (entry.data));
}

void zeroResultBlock (Shm_ResultBlock& block) noexcept
{
    shmStore (block.sequence, 0u);
    shmStore (block.tag, 0u);
    shmZero (block.payload, sizeof (block.payload));
    shmZero (&block.extraBand, sizeof (block.extraBand));
}

bool isValidLayout (const Shm_Header& header) noexcept
{
    char magic[4];
    shmCopyIn (magic, header.magic, sizeof (magic));

    // initialiseLayout never stores initState, so this keeps failing until a caller stores
    // initStateReady itself.
    return shmLoad (header.initState) == ShmFormat::initStateReady
           && std::memcmp (magic, ShmFormat::magic, sizeof (magic)) == 0
           && shmLoad (header.version) == ShmFormat::layoutVersion
           && shmLoad (header.totalSize) == (uint32_t) ShmFormat::totalSize;
}

void initialiseLayout (Shm_Segment& segment, uint32_t nowSeconds) noexcept
{
    auto& header = segment.header;
    shmCopyOut (header.magic, ShmFormat::magic, sizeof (header.magic));
    shmStore (header.version, ShmFormat::layoutVersion);
    shmStore (header.totalSize, (uint32_t) ShmFormat::totalSize);
    shmStore (header.closed, 0u);

    for (auto& slot : segment.slots)
    {
        shmStore (slot.inUse, (uint8_t) 0);
        shmStore (slot.nodeId, 0u);
        shmStore (slot.alternateId, 0u);
        // Every slot's heartbeat starts at the initialisation second rather than 0.
        shmStore (slot.heartbeat, nowSeconds);
        shmStore (slot.colour, ShmFormat::defaultColour);
        shmStore (slot.stereo, (uint8_t) 0);
        shmZero (slot.label, sizeof (slot.label));

        for (auto& entry : slot.requests)
            zeroRequestEntry (entry);

        for (auto& block : slot.results)
            zeroResultBlock (block);
    }
}

// Only bit 0 of the byte counts; other bits are ignored.
bool isInUse (const Shm_NodeSlot& slot) noexcept { return (shmLoad (slot.inUse) & 1u) != 0; }

// Searches nodeId matches first and alternateId matches second; on an alternate match nodeId is
// rewritten to that slot's primary id. A 0 id never matches.
int findNodeSlot (const Shm_Segment& segment, uint32_t& nodeId) noexcept
{
    if (nodeId == 0)
        return -1;

    for (int i = 0; i < ShmFormat::slotCount; ++i)
        if (isInUse (segment.slots[i]) && shmLoad (segment.slots[i].nodeId) == nodeId)
            return i;

    for (int i = 0; i < ShmFormat::slotCount; ++i)
    {
        const auto& slot = segment.slots[i];
        if (isInUse (slot) && shmLoad (slot.alternateId) == nodeId)
        {
            nodeId = shmLoad (slot.nodeId);
            return i;
        }
    }

    return -1;
}

bool isNodeIdTaken (const Shm_Segment& segment, uint32_t nodeId) noexcept
{
    for (const auto& slot : segment.slots)
        if (isInUse (slot) && shmLoad (slot.nodeId) == nodeId)
            return true;

    return false;
}

uint32_t generateNodeId (const Shm_Segment* segment, uint32_t excludedId)
{
    const auto t1 = (uint64_t) std::chrono::steady_clock::now().time_since_epoch().count();
    const auto t2 = (uint64_t) std::chrono::steady_clock::now().time_since_epoch().count();
    const auto threadHash = (uint64_t) std::hash<std::thread::id>() (std::this_thread::get_id());

    uint64_t r = 0;
    try
    {
        std::random_device device ("/dev/urandom");
        if (device.entropy() > 0)
        {
            const uint64_t a = device();
            const uint64_t b = device();
            r = ((a << 32) | (b & 0xffffffffu)) * 0xbf58476d1ce4e5b9ull;
        }
    }
    catch (...)
    {
        // no random device: the clocks and the thread still differ between instances
    }

    const auto seed64 = r ^ (t2 * 0x9e3779b97f4a7c15ull) ^ t1 ^ (threadHash * 0x47cbe25ce75c1e12ull);
    std::mt19937 generator ((uint32_t) ((seed64 >> 32) ^ seed64));

    // Candidates are x + 1 with x never 0xffffffff, so no candidate is 0; up to 256 are tried
    // against the exclusion and the in-use ids.
    for (int candidates = 0; candidates < 256; ++candidates)
    {
        uint32_t x = 0;
        do
            x = (uint32_t) generator();
        while (x == 0xffffffffu);

        const auto candidate = x + 1;
        if (candidate == excludedId)
            continue;

        if (segment == nullptr || ! isNodeIdTaken (*segment, candidate))
            return candidate;
    }

    // Reached only when every candidate was excluded or taken; the bits of excludedId are cleared
    // and the result is never 0.
    const auto v = (((uint32_t) t1 ^ (uint32_t) t2) | 0x80000000u) & ~excludedId;
    return v != 0 ? v : 0xdeadbeefu;
}

void clearStaleSlot (Shm_NodeSlot& slot) noexcept
{
    shmStore (slot.nodeId, 0u);
    shmStore (slot.alternateId, 0u);
    shmZero (slot.label, sizeof (slot.label));
    shmStore (slot.stereo, (uint8_t) 0);
    shmStore (slot.colour, ShmFormat::defaultColour);

    for (auto& entry : slot.requests)
        zeroRequestEntry (entry);

    for (auto& block : slot.results)
        zeroResultBlock (block);

    // inUse is cleared last, so the slot still reads as occupied while its other fields are being
    // reset.
    shmStore (slot.inUse, (uint8_t) 0);
}

void readLabelBytes (const Shm_NodeSlot& slot, char (&out)[ShmFormat::labelSize]) noexcept
{
    char raw[ShmFormat::labelSize];
    shmCopyIn (raw, slot.label, sizeof (raw));

    // Caps the length at 31 bytes, so `out` always keeps a terminating zero.
    const auto length = readableUtf8Length (raw, ShmFormat::maxLabelBytes);

    std::memset (out, 0, sizeof (out));
    std::memcpy (out, raw, (size_t) length);
}

int readableUtf8Length (const char* field, int maxBytes) noexcept
{
    int length = 0;
    while (length < maxBytes && field[length] != 0)
        ++length;

    // Shortens from the end until the bytes form valid UTF-8; for example, 31 bytes ending in the
    // lead byte of a 2-byte character drop to 30. Empty input gives 0.
    while (length > 0 && ! juce::CharPointer_UTF8::isValidString (field, length))
        --length;

    return length;
}

juce::String readLabel (const Shm_NodeSlot& slot)
{
    char bytes[ShmFormat::labelSize];
    readLabelBytes (slot, bytes);
    return juce::String::fromUTF8 (bytes);
}

void writeLabel (Shm_NodeSlot& slot, const juce::String& label) noexcept
{
    // The buffer starts zeroed, so all bytes past the copied prefix go out as zeros and the stored
    // label is terminated.
    char bytes[ShmFormat::labelSize] = {};
    const auto utf8 = label.toRawUTF8();
    std::memcpy (bytes, utf8, utf8PrefixLength (utf8, (size_t) ShmFormat::maxLabelBytes));
    shmCopyOut (slot.label, bytes, sizeof (bytes));
}

void writeRequestData (Shm_RequestEntry& entry, const Shm_RequestData& data) noexcept
{
    beginWrite (entry.sequence);
    shmCopyOut (&entry.data, &data, sizeof (data));
    endWrite (entry.sequence);
}

bool readRequestData (const Shm_RequestEntry& entry, Shm_RequestData& out) noexcept
{
    for (int attempt = 0; attempt < ShmFormat::maxReadAttempts; ++attempt)
    {
        const auto before = shmLoad (entry.sequence);
        // An odd counter means a write is in progress; this counts as one of the eight attempts
        // with no wait.
        if ((before & 1u) != 0)
            continue;

        Shm_RequestData copy;
        shmCopyIn (&copy, &entry.data, sizeof (copy));
        __atomic_thread_fence (__ATOMIC_ACQUIRE);

        // An unchanged even counter means no write overlapped the copy; otherwise the copy is
        // dropped and the loop retries.
        if (shmLoadRelaxed (entry.sequence) == before)
        {
            out = copy;
            return true;
        }
    }

    // False after eight attempts leaves `out` untouched.
    return false;
}

void writeResult (Shm_ResultBlock& block, uint32_t tag, const Shm_ResultData& data) noexcept
{
    beginWrite (block.sequence);
    shmStoreRelaxed (block.tag, tag);
    shmCopyOut (block.payload, data.payload, sizeof (data.payload));
    shmCopyOut (&block.extraBand, &data.extraBand, sizeof (float));
    endWrite (block.sequence);
}

ReadOutcome readResult (const Shm_ResultBlock& block, uint16_t meterTypeBit, Shm_ResultData& out) noexcept
{
    for (int attempt = 0; attempt < ShmFormat::maxReadAttempts; ++attempt)
    {
        const auto before = shmLoad (block.sequence);
        if ((before & 1u) != 0)
            continue;

        // A tag mismatch returns at once without retrying, since another meter type owns the
        // block.
        if ((shmLoadRelaxed (block.tag) & 0xffffu) != meterTypeBit)
            return ReadOutcome::wrongTag;

        Shm_ResultData copy;
        shmCopyIn (copy.payload, block.payload, sizeof (copy.payload));
        shmCopyIn (&copy.extraBand, &block.extraBand, sizeof (float));
        __atomic_thread_fence (__ATOMIC_ACQUIRE);

        if (shmLoadRelaxed (block.sequence) == before)
        {
            out = copy;
            return ReadOutcome::accepted;
        }
    }

    // After eight failed attempts `out` is left unchanged.
    return ReadOutcome::torn;
}
} // namespace ShmSlotOps
