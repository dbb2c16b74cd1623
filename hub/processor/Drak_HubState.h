#pragma once

#include "framework/core/QvStateStream.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <optional>

class Drak_ParamsManager;

/** The hub's saved state: one ValueTree in JUCE's binary stream format, stored by hosts with
    their projects and, byte for byte, in preset files.

    Layout: root "QV_DIALRACK_1_0_0_BUILD" with "SHM_INSTANCE_ID", "THIS_INSTANCE_LABEL" and
    "THIS_INSTANCE_COLOUR"; 32 "SNAPSHOT" children ("SNAP_NO", one "PARAM" child with "NAME",
    "PARAM_ID" and "VALUE"); one "SETTINGS" child holding an "NA_PARAM" ("NAME", "PARAM_ID",
    "VALUE") per saved parameter in increasing id order.

    Everything read here comes from outside (hosts, files): the stream is checked for structure and
    size before JUCE parses it, and each value is checked against its parameter's kind.

    Thread contract: every function is stateless and may run on any thread; createTree reads the
    manager's values as plain copies.
*/
struct Drak_HubState
{
    static constexpr const char* rootType = "QV_DIALRACK_1_0_0_BUILD";

    // The limits a state is checked against are juce::QvStateStream's; a preset file larger
    // than a state may be is refused unread.
    static constexpr size_t maxStateBytes = juce::QvStateStream::maxStateBytes;

    static const juce::Identifier instanceIdProperty;
    static const juce::Identifier instanceLabelProperty;
    static const juce::Identifier instanceColourProperty;
    static const juce::Identifier snapshotType;
    static const juce::Identifier snapshotNumberProperty;
    static const juce::Identifier paramType;
    static const juce::Identifier settingsType;
    static const juce::Identifier savedParamType;
    static const juce::Identifier nameProperty;
    static const juce::Identifier paramIdProperty;
    static const juce::Identifier valueProperty;

    /** The hub's identity on the shared-memory segment as it is saved. */
    struct Identity
    {
        juce::int32 instanceId = 0;
        juce::String label;
        juce::int32 colour = 0;
    };

    /** The whole state of the manager under the given identity. */
    static juce::ValueTree createTree (const Drak_ParamsManager& manager, const Identity& identity);

    /** The tree's binary stream. */
    static juce::MemoryBlock toBinary (const juce::ValueTree& tree);

    /** True when the bytes are exactly one complete, well-formed tree stream within
        juce::QvStateStream's limits: to its last byte, with known value markers only. A damaged
        state (truncated, counts changed, bytes added, two states back to back) is thereby refused
        whole instead of being applied in part. */
    static bool isWellFormedStream (const void* data, size_t sizeInBytes);

    /** The tree the bytes hold, or an invalid tree for null, oversized or malformed data. */
    static juce::ValueTree readTree (const void* data, size_t sizeInBytes);

    //==============================================================================
    /** A finite number as a 32-bit integer (64-bit values wrap, as ids and colours are stored
        unsigned); nothing for text, binaries, arrays and non-finite or far out-of-range doubles. */
    static std::optional<juce::int32> toInt32 (const juce::var& value);

    /** The parameter id an entry carries in "PARAM_ID": an integer of the table whose key equals
        the entry's "NAME". Anything else (no id, an id of another kind, a name that disagrees) is
        -1: several keys are shared by two ids, so an id is never guessed from the name. */
    static int savedIdOf (const juce::ValueTree& entry);
};
