#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace juce
{
/** Reading a saved state (a ValueTree in JUCE's binary stream format) that comes from outside:
    hosts, project files, presets. The stream is walked and checked for structure and size before
    JUCE parses it, so a damaged state (truncated, counts changed, bytes added, two states back to
    back) is refused whole instead of being applied in part, and a bloated one cannot stall the
    host.

    Thread contract: stateless; any thread.
*/
struct QvStateStream
{
    // Limits of what a state may hold, each far above what the suite's states hold (the hub's
    // is about 22 KB, three levels deep, with at most three properties per tree). JUCE's reader
    // inserts properties linearly and is slow on long texts, so anything beyond is refused first.
    static constexpr size_t maxStateBytes = 1024 * 1024;
    static constexpr int maxNestingDepth = 8;
    static constexpr int maxPropertiesPerTree = 32;
    static constexpr int maxChildrenPerTree = 1024;
    static constexpr int maxTrees = 2048;
    static constexpr int maxTextBytes = 4096; // names, keys and text values
    static constexpr int maxBinaryBytes = 4096;
    static constexpr int maxArrayElements = 256;

    /** True when the bytes are exactly one complete, well-formed tree stream within the limits
        above: to its last byte, with known value markers only. */
    static bool isWellFormedStream (const void* data, size_t sizeInBytes);

    /** The tree the bytes hold, or an invalid tree for null, oversized or malformed data. */
    static ValueTree readTree (const void* data, size_t sizeInBytes);

    /** The tree's binary stream. */
    static MemoryBlock toBinary (const ValueTree& tree);

    /** A finite number as a 32-bit integer (64-bit values wrap, as ids and colours are stored
        unsigned); nothing for text, binaries, arrays and non-finite or far out-of-range doubles. */
    static std::optional<int32> toInt32 (const var& value);
};
} // namespace juce
