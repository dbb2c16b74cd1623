#include "Drak_HubState.h"

#include "Drak_ParamsManager.h"
#include "hub/node_link/NodeEntry.h"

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
    every count checked against the bytes left, so that JUCE's reader never meets a count that
    would make it allocate or loop far beyond the input, nor nesting deep enough to exhaust the
    stack. */
class StreamChecker
{
public:
    StreamChecker (const juce::uint8* bytes, size_t size) : data (bytes), end (size) {}

    bool tree (int depth)
    {
        if (depth > Drak_HubState::maxNestingDepth)
            return false;

        if (! nonEmptyString())
            return false;

        int numProperties = 0;
        if (! compressedInt (numProperties) || numProperties < 0 || (size_t) numProperties > remaining() / 3)
            return false;

        for (int i = 0; i < numProperties; ++i)
            if (! nonEmptyString() || ! value (end, depth + 1))
                return false;

        int numChildren = 0;
        if (! compressedInt (numChildren) || numChildren < 0 || (size_t) numChildren > remaining() / 4)
            return false;

        for (int i = 0; i < numChildren; ++i)
            if (! tree (depth + 1))
                return false;

        return true;
    }

private:
    size_t remaining() const noexcept { return end - pos; }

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
        return juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data + start),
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
                if (payload == 0 || data[valueEnd - 1] != 0)
                    return false;

                const auto* text = reinterpret_cast<const char*> (data + pos);
                if (! juce::CharPointer_UTF8::isValidString (text, (int) payload - 1))
                    return false;

                return skipTo (valueEnd);
            }
            case markerBinary:
                return skipTo (valueEnd);
            case markerArray:
            {
                const auto savedEnd = end;
                end = valueEnd;

                int numElements = 0;
                auto ok =
                    compressedInt (numElements) && numElements >= 0 && (size_t) numElements <= remaining();

                for (int i = 0; ok && i < numElements; ++i)
                    ok = value (valueEnd, depth + 1);

                ok = ok && pos == valueEnd;
                end = savedEnd;
                return ok;
            }
            default:
                // JUCE's reader skips a marker it does not know and reads it as void
                return skipTo (valueEnd);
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
};

bool isNumber (const juce::var& value) noexcept
{
    return value.isInt() || value.isInt64() || value.isBool() || value.isDouble();
}
} // namespace

//==============================================================================
juce::ValueTree Drak_HubState::createTree (const Drak_ParamsManager& manager, const Identity& identity)
{
    juce::ValueTree root (rootType);
    root.setProperty (instanceIdProperty, (int) identity.instanceId, nullptr);
    root.setProperty (instanceLabelProperty, identity.label, nullptr);
    root.setProperty (instanceColourProperty, (int) identity.colour, nullptr);

    const auto& snapshots = manager.getSnapshots();

    for (int n = 0; n < Drak_ParamsManager::numSnapshots; ++n)
    {
        juce::ValueTree param (paramType);
        param.setProperty (nameProperty, "ENGAGE", nullptr);
        param.setProperty (paramIdProperty, 0, nullptr);
        param.setProperty (valueProperty, (double) snapshots.snapshotValues[(size_t) n], nullptr);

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
        entry.setProperty (valueProperty, manager.getNonAutomatableValue (id), nullptr);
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
    return checker.tree (0);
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

std::optional<juce::var> Drak_HubState::acceptSavedValue (int id, const juce::var& value)
{
    const auto defaultValue = Drak_ParamsManager::getDefaultValue (id);

    if (isNumber (defaultValue))
    {
        if (! isNumber (value))
            return std::nullopt;

        if (value.isDouble())
        {
            const auto d = (double) value;
            if (! std::isfinite (d))
                return std::nullopt;

            // readers convert to int; a double beyond the int range would not convert
            if (! defaultValue.isDouble()
                && (d <= (double) std::numeric_limits<int>::min() - 1.0
                    || d >= (double) std::numeric_limits<int>::max() + 1.0))
                return std::nullopt;
        }

        return value;
    }

    if (defaultValue.isString())
        return value.isString() ? std::optional<juce::var> (value) : std::nullopt;

    if (const auto* defaultBlock = defaultValue.getBinaryData())
    {
        const auto* block = value.getBinaryData();
        if (block == nullptr || block->getSize() != defaultBlock->getSize())
            return std::nullopt;

        if (defaultBlock->getSize() == (size_t) juce::NodeEntry::sizeInBytes)
            return juce::NodeEntry::fromVar (value).toVar();

        return value;
    }

    if (defaultValue.isArray())
        return value.isArray() ? std::optional<juce::var> (value) : std::nullopt;

    return std::nullopt;
}
