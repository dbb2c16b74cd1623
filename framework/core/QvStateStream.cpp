/*
 * Checks a serialized ValueTree before JUCE parses it, then reads, writes and converts values.
 * StreamChecker walks the tree grammar recursively with one cursor, pos, and a movable bound, end.
 * Each tree is a name, a property count, name-and-var properties, a child count, then its
 * children. value and arrays narrow end to a var's declared size and restore it afterwards.
 * readTree calls ValueTree::readFromData only after isWellFormedStream accepts every byte.
 */
#include "QvStateStream.h"

#include <cmath>
#include <limits>

namespace juce
{
namespace
{
    // The markers of JUCE's var stream format.
    enum VarMarker : uint8
    {
        // Each var is a compressed size, then one of these marker bytes, then a payload whose
        // length that size fixes; valueWithinEnd checks the payload length expected for each
        // marker.
        markerInt = 1,
        markerBoolTrue = 2,
        markerBoolFalse = 3,
        markerDouble = 4,
        markerString = 5,
        markerInt64 = 6,
        markerArray = 7,
        markerBinary = 8,
        markerUndefined = 9
    };

    /** Walks the stream grammar that ValueTree::readFromStream and var::readFromStream follow, with
    every count checked against the bytes left and the limits of Drak_HubState, so that JUCE's
    reader never meets a count that would make it allocate or loop far beyond the input, nesting
    deep enough to exhaust the stack, or a state too large to read quickly. */
    class StreamChecker
    {
    public:
        StreamChecker (const uint8* bytes, size_t size) : data (bytes), end (size) {}

        /** One tree that ends exactly at the last byte. */
        bool wholeStream() { return tree (0) && pos == end; }

    private:
        bool tree (int depth)
        {
            // numTrees counts across the whole walk, not per level, so maxTrees bounds the total
            // number of trees in the stream; the root has depth 0.
            if (depth > QvStateStream::maxNestingDepth || ++numTrees > QvStateStream::maxTrees)
                return false;

            if (! nonEmptyString())
                return false;

            int numProperties = 0;
            // Three bytes is the least a property can take: a one-character name, its terminator
            // and a zero size byte for a void value; with 10 bytes left, at most 3 properties
            // pass.
            if (! count (numProperties, QvStateStream::maxPropertiesPerTree, 3))
                return false;

            for (int i = 0; i < numProperties; ++i)
                if (! nonEmptyString() || ! value (end, depth + 1))
                    return false;

            int numChildren = 0;
            // A child tree needs at least four bytes: a one-character name, its terminator and two
            // zero count bytes.
            if (! count (numChildren, QvStateStream::maxChildrenPerTree, 4))
                return false;

            for (int i = 0; i < numChildren; ++i)
                if (! tree (depth + 1))
                    return false;

            return true;
        }

        size_t remaining() const noexcept { return end - pos; }

        /** A count no larger than the limit, nor than the bytes left allow at minBytesEach. */
        bool count (int& result, int limit, size_t minBytesEach)
        {
            // Negative counts fail here, and the byte check stops a short stream from declaring a
            // huge count.
            return compressedInt (result) && result >= 0 && result <= limit
                   && (size_t) result <= remaining() / minBytesEach;
        }

        bool compressedInt (int& result)
        {
            if (pos >= end)
                return false;

            const auto sizeByte = data[pos++];
            // The low seven bits give how many little-endian magnitude bytes follow, and the top
            // bit gives the sign; bytes 0x81 0x05 read as -5.
            const auto numBytes = (size_t) (sizeByte & 0x7f);

            if (numBytes > 4 || numBytes > remaining())
                return false;

            uint32 magnitude = 0;
            for (size_t i = 0; i < numBytes; ++i)
                magnitude |= (uint32) data[pos + i] << (8 * i);
            pos += numBytes;

            // Magnitudes above the int maximum are refused, so the negation below cannot overflow.
            if (magnitude > (uint32) std::numeric_limits<int>::max())
                return false;

            result = (sizeByte & 0x80) != 0 ? -(int) magnitude : (int) magnitude;
            return true;
        }

        bool nonEmptyString()
        {
            const auto start = pos;
            while (pos < end && data[pos] != 0)
                ++pos;

            // A name with no terminator before end, or an empty one, fails; the terminator is
            // consumed but not counted in length.
            if (pos >= end || pos == start)
                return false;

            const auto length = pos - start;
            ++pos;
            return length <= (size_t) QvStateStream::maxTextBytes
                   && CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data + start),
                                                       (int) length);
        }

        /** One var whose bytes lie before limit. */
        bool value (size_t limit, int depth)
        {
            if (depth > QvStateStream::maxNestingDepth)
                return false;

            // The var may not read past limit; end is restored afterwards so the caller's bound
            // still holds.
            const auto savedEnd = end;
            end = limit;
            const auto ok = valueWithinEnd (depth);
            end = savedEnd;
            return ok;
        }

        bool valueWithinEnd (int depth)
        {
            int numBytes = 0;
            // The size counts the marker byte plus the payload.
            if (! compressedInt (numBytes) || numBytes < 0 || (size_t) numBytes > remaining())
                return false;

            if (numBytes == 0)
                return true; // void

            const auto valueEnd = pos + (size_t) numBytes;
            const auto marker = data[pos++];
            const auto payload = (size_t) numBytes - 1;

            switch (marker)
            {
                case markerInt:
                    return payload == 4 && skipTo (valueEnd);
                case markerInt64:
                case markerDouble:
                    return payload == 8 && skipTo (valueEnd);
                case markerBoolTrue:
                case markerBoolFalse:
                case markerUndefined:
                    return payload == 0;
                case markerString:
                {
                    // written with its terminator; the text before it must be UTF-8
                    if (payload == 0 || payload - 1 > (size_t) QvStateStream::maxTextBytes
                        || data[valueEnd - 1] != 0)
                        return false;

                    const auto* text = reinterpret_cast<const char*> (data + pos);
                    if (! CharPointer_UTF8::isValidString (text, (int) payload - 1))
                        return false;

                    return skipTo (valueEnd);
                }
                case markerBinary:
                    return payload <= (size_t) QvStateStream::maxBinaryBytes && skipTo (valueEnd);
                case markerArray:
                {
                    const auto savedEnd = end;
                    // Elements are bounded by the array's own size, and after them pos must land
                    // exactly on valueEnd, so stray bytes inside the array fail.
                    end = valueEnd;

                    int numElements = 0;
                    auto ok = count (numElements, QvStateStream::maxArrayElements, 1);

                    for (int i = 0; ok && i < numElements; ++i)
                        ok = value (valueEnd, depth + 1);

                    ok = ok && pos == valueEnd;
                    end = savedEnd;
                    return ok;
                }
                default:
                    // JUCE's reader would read an unknown marker as void, silently clearing the value
                    return false;
            }
        }

        bool skipTo (size_t newPos)
        {
            if (newPos > end)
                return false;

            pos = newPos;
            return true;
        }

        const uint8* data = nullptr;
        size_t end = 0;
        size_t pos = 0;
        int numTrees = 0;
    };

} // namespace

//==============================================================================
bool QvStateStream::isWellFormedStream (const void* data, size_t sizeInBytes)
{
    // Oversized input is refused before any walking, which bounds the work by maxStateBytes.
    if (data == nullptr || sizeInBytes == 0 || sizeInBytes > maxStateBytes)
        return false;

    StreamChecker checker (static_cast<const uint8*> (data), sizeInBytes);
    return checker.wholeStream();
}

ValueTree QvStateStream::readTree (const void* data, size_t sizeInBytes)
{
    if (! isWellFormedStream (data, sizeInBytes))
        return {};

    return ValueTree::readFromData (data, sizeInBytes);
}

MemoryBlock QvStateStream::toBinary (const ValueTree& tree)
{
    MemoryBlock block;
    {
        // The inner scope ends the stream before the block is returned; its destructor sets the
        // block's size to the bytes written.
        MemoryOutputStream stream (block, false);
        tree.writeToStream (stream);
    }
    return block;
}

std::optional<int32> QvStateStream::toInt32 (const var& value)
{
    if (value.isInt() || value.isBool())
        return (int32) (int) value;

    // Keeps the low 32 bits, so 4294967295 becomes -1.
    if (value.isInt64())
        return (int32) (uint32) (uint64) (int64) value;

    if (value.isDouble())
    {
        const auto d = (double) value;
        // Doubles from the int32 minimum up to the uint32 maximum pass; casting through int64 and
        // uint32 truncates fractions and wraps the upper half, so 4294967295.0 also becomes -1.
        if (! std::isfinite (d) || d < (double) std::numeric_limits<int32>::min()
            || d > (double) std::numeric_limits<uint32>::max())
            return std::nullopt;

        return (int32) (uint32) (int64) d;
    }

    return std::nullopt;
}
} // namespace juce
