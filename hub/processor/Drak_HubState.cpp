#include "Drak_HubState.h"

#include "Drak_ParamsManager.h"

#include <cmath>
#include <limits>

const juce::Identifier Drak_HubState::instanceIdProperty ("SHM_INSTANCE_ID");
const juce::Identifier Drak_HubState::instanceLabelProperty ("THIS_INSTANCE_LABEL");
const juce::Identifier Drak_HubState::instanceColourProperty ("THIS_INSTANCE_COLOUR");
const juce::Identifier Drak_HubState::snapshotType ("SNAPSHOT");
const juce::Identifier Drak_HubState::snapshotNumberProperty ("SNAP_NO");
const juce::Identifier Drak_HubState::paramType ("PARAM");
const juce::Identifier Drak_HubState::settingsType ("SETTINGS");
const juce::Identifier Drak_HubState::savedParamType ("NA_PARAM");
const juce::Identifier Drak_HubState::nameProperty ("NAME");
const juce::Identifier Drak_HubState::paramIdProperty ("PARAM_ID");
const juce::Identifier Drak_HubState::valueProperty ("VALUE");

namespace
{
// The markers of JUCE's var stream format.
enum VarMarker : juce::uint8
{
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
    StreamChecker (const juce::uint8* bytes, size_t size) : data (bytes), end (size) {}

    /** One tree that ends exactly at the last byte. */
    bool wholeStream() { return tree (0) && pos == end; }

private:
    bool tree (int depth)
    {
        if (depth > Drak_HubState::maxNestingDepth || ++numTrees > Drak_HubState::maxTrees)
            return false;

        if (! nonEmptyString())
            return false;

        int numProperties = 0;
        if (! count (numProperties, Drak_HubState::maxPropertiesPerTree, 3))
            return false;

        for (int i = 0; i < numProperties; ++i)
            if (! nonEmptyString() || ! value (end, depth + 1))
                return false;

        int numChildren = 0;
        if (! count (numChildren, Drak_HubState::maxChildrenPerTree, 4))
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
        return compressedInt (result) && result >= 0 && result <= limit
               && (size_t) result <= remaining() / minBytesEach;
    }

    bool compressedInt (int& result)
    {
        if (pos >= end)
            return false;

        const auto sizeByte = data[pos++];
        const auto numBytes = (size_t) (sizeByte & 0x7f);

        if (numBytes > 4 || numBytes > remaining())
            return false;

        juce::uint32 magnitude = 0;
        for (size_t i = 0; i < numBytes; ++i)
            magnitude |= (juce::uint32) data[pos + i] << (8 * i);
        pos += numBytes;

        if (magnitude > (juce::uint32) std::numeric_limits<int>::max())
            return false;

        result = (sizeByte & 0x80) != 0 ? -(int) magnitude : (int) magnitude;
        return true;
    }

    bool nonEmptyString()
    {
        const auto start = pos;
        while (pos < end && data[pos] != 0)
            ++pos;

        if (pos >= end || pos == start)
            return false;

        const auto length = pos - start;
        ++pos;
        return length <= (size_t) Drak_HubState::maxTextBytes
               && juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data + start),
                                                         (int) length);
    }

    /** One var whose bytes lie before limit. */
    bool value (size_t limit, int depth)
    {
        if (depth > Drak_HubState::maxNestingDepth)
            return false;

        const auto savedEnd = end;
        end = limit;
        const auto ok = valueWithinEnd (depth);
        end = savedEnd;
        return ok;
    }

    bool valueWithinEnd (int depth)
    {
        int numBytes = 0;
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
                if (payload == 0 || payload - 1 > (size_t) Drak_HubState::maxTextBytes
                    || data[valueEnd - 1] != 0)
                    return false;

                const auto* text = reinterpret_cast<const char*> (data + pos);
                if (! juce::CharPointer_UTF8::isValidString (text, (int) payload - 1))
                    return false;

                return skipTo (valueEnd);
            }
            case markerBinary:
                return payload <= (size_t) Drak_HubState::maxBinaryBytes && skipTo (valueEnd);
            case markerArray:
            {
                const auto savedEnd = end;
                end = valueEnd;

                int numElements = 0;
                auto ok = count (numElements, Drak_HubState::maxArrayElements, 1);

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

    const juce::uint8* data = nullptr;
    size_t end = 0;
    size_t pos = 0;
    int numTrees = 0;
};

} // namespace

//==============================================================================
juce::ValueTree Drak_HubState::createTree (const Drak_ParamsManager& manager, const Identity& identity)
{
    juce::ValueTree root (rootType);
    root.setProperty (instanceIdProperty, (int) identity.instanceId, nullptr);
    root.setProperty (instanceLabelProperty, identity.label, nullptr);
    root.setProperty (instanceColourProperty, (int) identity.colour, nullptr);

    for (int n = 0; n < Drak_ParamsManager::numSnapshots; ++n)
    {
        juce::ValueTree param (paramType);
        param.setProperty (nameProperty, "ENGAGE", nullptr);
        param.setProperty (paramIdProperty, 0, nullptr);
        param.setProperty (valueProperty, (double) manager.getSnapshotValueForSaving (n), nullptr);

        juce::ValueTree snapshot (snapshotType);
        snapshot.setProperty (snapshotNumberProperty, n, nullptr);
        snapshot.appendChild (param, nullptr);
        root.appendChild (snapshot, nullptr);
    }

    juce::ValueTree settings (settingsType);

    for (int id = 0; id < Drak_ParamsManager::numParameters; ++id)
    {
        if (! Drak_ParamsManager::isSavedInState (id))
            continue;

        juce::ValueTree entry (savedParamType);
        entry.setProperty (nameProperty, Drak_ParamsManager::getKey (id), nullptr);
        entry.setProperty (paramIdProperty, id, nullptr);
        entry.setProperty (valueProperty, manager.getValueForSaving (id), nullptr);
        settings.appendChild (entry, nullptr);
    }

    root.appendChild (settings, nullptr);
    return root;
}

juce::MemoryBlock Drak_HubState::toBinary (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream stream (block, false);
        tree.writeToStream (stream);
    }
    return block;
}

bool Drak_HubState::isWellFormedStream (const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes == 0 || sizeInBytes > maxStateBytes)
        return false;

    StreamChecker checker (static_cast<const juce::uint8*> (data), sizeInBytes);
    return checker.wholeStream();
}

juce::ValueTree Drak_HubState::readTree (const void* data, size_t sizeInBytes)
{
    if (! isWellFormedStream (data, sizeInBytes))
        return {};

    return juce::ValueTree::readFromData (data, sizeInBytes);
}

//==============================================================================
std::optional<juce::int32> Drak_HubState::toInt32 (const juce::var& value)
{
    if (value.isInt() || value.isBool())
        return (juce::int32) (int) value;

    if (value.isInt64())
        return (juce::int32) (juce::uint32) (juce::uint64) (juce::int64) value;

    if (value.isDouble())
    {
        const auto d = (double) value;
        if (! std::isfinite (d) || d < (double) std::numeric_limits<juce::int32>::min()
            || d > (double) std::numeric_limits<juce::uint32>::max())
            return std::nullopt;

        return (juce::int32) (juce::uint32) (juce::int64) d;
    }

    return std::nullopt;
}

int Drak_HubState::savedIdOf (const juce::ValueTree& entry)
{
    const auto& id = entry[paramIdProperty];
    const auto& name = entry[nameProperty];

    if (! (id.isInt() || id.isInt64()) || ! name.isString())
        return -1;

    const auto number = (juce::int64) id;
    if (number < 0 || number >= Drak_ParamsManager::numParameters)
        return -1;

    return Drak_ParamsManager::getKey ((int) number) == name.toString() ? (int) number : -1;
}
