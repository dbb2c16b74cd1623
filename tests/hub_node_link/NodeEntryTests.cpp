/*
 * Checks the 48-byte binary value form of NodeEntry and the meter-slot table. Raw entries are
 * built byte by byte, low byte first, so decoding is tested against the layout itself rather than
 * against toVar. fromVar falls back to the default entry for any value of the wrong type or size,
 * with a slot outside -1..63, or with an unterminated label. The table tests check that slot
 * parameter ids run densely from 405, that meters sharing a screen area share their follower
 * parameters, that the follower lists match the table, and how masks and drop acceptance depend on
 * the parameter id.
 */
#include "hub/node_link/MeterTypeMasks.h"
#include "hub/node_link/NodeEntry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using juce::NodeEntry;
namespace nl = juce::qv::node_link;

namespace
{
// A zero-filled block of the given size, used for values of the wrong length.
juce::var blockOfSize (size_t size) { return juce::var (juce::MemoryBlock (size, true)); }

/** A 48-byte value with the given fields, built byte by byte as the persisted layout says. */
juce::var rawEntry (juce::int32 slot, juce::int32 nodeId, const char* label, size_t labelLength)
{
    // Layout: slot at 0, node id at 4, colour at 8, stereo at 12, then a 32-byte label from 16 to
    // 48; zero fill terminates any label shorter than 32 bytes.
    juce::MemoryBlock block (48, true);
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    // Writes the low byte first, so 0x01020304 at offset 4 becomes bytes 4, 3, 2, 1.
    auto put = [bytes] (int offset, juce::uint32 v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = (juce::uint8) (v >> (8 * i));
    };
    put (0, (juce::uint32) slot);
    put (4, (juce::uint32) nodeId);
    put (8, 0xff112233u);
    // Every raw entry gets colour 0xff112233 and stereo 1, so decoded fields can be told apart
    // from the defaults.
    put (12, 1);
    std::memcpy (bytes + 16, label, labelLength);
    return juce::var (std::move (block));
}

// The default entry: slot -1, node 0, colour 0xff98cfc9, not stereo, label all zeros.
void expectDefault (const NodeEntry& e)
{
    EXPECT_EQ (e.slotIndex, -1);
    EXPECT_EQ (e.nodeId, 0);
    EXPECT_EQ (e.colour, 0xff98cfc9u);
    EXPECT_EQ (e.isStereo, 0);
    for (auto c : e.label)
        EXPECT_EQ (c, 0);
}
} // namespace

TEST (NodeEntry, ValuesThatAreNotAnEntryReadAsTheDefault)
{
    // 32 letters and no zero fill the whole label field, leaving it without a terminator.
    const char unterminated[32] = { 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K',
                                    'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V',
                                    'W', 'X', 'Y', 'Z', 'a', 'b', 'c', 'd', 'e', 'f' };

    // Sizes 47 and 49 sit on either side of 48; slots 64, 70 and -2 lie just outside -1..63.
    const std::pair<const char*, juce::var> cases[] = {
        { "void", juce::var() },
        { "int", juce::var (7) },
        { "text", juce::var ("node") },
        { "47 bytes", blockOfSize (47) },
        { "49 bytes", blockOfSize (49) },
        { "slot 70", rawEntry (70, 5, "x", 1) },
        { "slot 64", rawEntry (64, 5, "x", 1) },
        { "slot -2", rawEntry (-2, 5, "x", 1) },
        { "label without terminator", rawEntry (3, 5, unterminated, 32) },
    };

    for (const auto& [name, value] : cases)
    {
        SCOPED_TRACE (name);
        expectDefault (NodeEntry::fromVar (value));
    }
}

TEST (NodeEntry, EntriesInsideTheSegmentReadAsTheyAre)
{
    // -1 and 63 are the ends of the accepted slot range.
    for (auto slot : { -1, 0, 63 })
    {
        // This negative value is written as uint32 and compared as int32, showing that the id is
        // kept bit for bit.
        const auto e = NodeEntry::fromVar (rawEntry (slot, -559038737, "Kick In", 7));
        EXPECT_EQ (e.slotIndex, slot);
        EXPECT_EQ (e.nodeId, -559038737); // the unsigned identifier, bit for bit
        EXPECT_EQ (e.colour, 0xff112233u);
        EXPECT_EQ (e.isStereo, 1);
        EXPECT_EQ (e.getLabel(), "Kick In");
    }

    // an entry that names no node is still an entry
    EXPECT_EQ (NodeEntry::fromVar (rawEntry (12, 0, "", 0)).slotIndex, 12);
}

TEST (NodeEntry, ValueFormIsLittleEndianAndRoundTrips)
{
    NodeEntry e;
    e.slotIndex = 5;
    e.nodeId = 0x01020304;
    e.colour = 0xaabbccdd;
    // isStereo 3 is stored unchanged; byte 12 of the expected head is 3.
    e.isStereo = 3;
    e.setLabel ("Bass DI");

    const auto value = e.toVar();
    ASSERT_TRUE (value.isBinaryData());
    ASSERT_EQ (value.getBinaryData()->getSize(), 48u);

    const auto* bytes = static_cast<const juce::uint8*> (value.getBinaryData()->getData());
    // The first 20 bytes: slot 5, the node id reversed, the colour reversed (dd cc bb aa), stereo
    // 3, then "Bass".
    const juce::uint8 head[] = { 5,    0,    0, 0, 4, 3, 2,   1,   0xdd, 0xcc,
                                 0xbb, 0xaa, 3, 0, 0, 0, 'B', 'a', 's',  's' };
    EXPECT_EQ (std::memcmp (bytes, head, sizeof (head)), 0);

    EXPECT_TRUE (NodeEntry::fromVar (value) == e);
    // Re-encoding the decoded entry must give identical bytes, not merely an equal entry.
    EXPECT_TRUE (*NodeEntry::fromVar (value).toVar().getBinaryData() == *value.getBinaryData());

    const auto defaults = NodeEntry::defaultVar();
    expectDefault (NodeEntry::fromVar (defaults));
    // -1 in two's complement has 0xff as its low byte.
    EXPECT_EQ (static_cast<const juce::uint8*> (defaults.getBinaryData()->getData())[0], 0xff); // slot -1
}

TEST (NodeEntry, LabelsAreCutOnACharacterBoundary)
{
    const juce::String eAcute = juce::String::charToString ((juce::juce_wchar) 0xe9); // 2 bytes in UTF-8
    const juce::String euro = juce::String::charToString ((juce::juce_wchar) 0x20ac); // 3 bytes

    // The label keeps at most 31 bytes and drops a character whole if it would cross that limit.
    // For example, 30 'a' plus é needs 32 bytes, so é goes; 29 plus é fits in 31; 28 plus € fits
    // in 31, and the 'b' after it would be byte 32.
    const struct
    {
        juce::String text;
        juce::String stored;
    } cases[] = {
        { "Short", "Short" },
        { juce::String::repeatedString ("a", 31), juce::String::repeatedString ("a", 31) },
        { juce::String::repeatedString ("a", 40), juce::String::repeatedString ("a", 31) },
        { juce::String::repeatedString ("a", 30) + eAcute, juce::String::repeatedString ("a", 30) },
        { juce::String::repeatedString ("a", 29) + eAcute, juce::String::repeatedString ("a", 29) + eAcute },
        { juce::String::repeatedString ("a", 29) + euro, juce::String::repeatedString ("a", 29) },
        { juce::String::repeatedString ("a", 28) + euro + "b",
          juce::String::repeatedString ("a", 28) + euro },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        NodeEntry e;
        e.setLabel (c.text);
        EXPECT_EQ (e.getLabel(), c.stored);
        // Checking all 32 bytes confirms that no partial UTF-8 sequence is left.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (e.label, 32));
        EXPECT_EQ (e.label[31], 0);

        // the cut label survives the value form
        EXPECT_EQ (NodeEntry::fromVar (e.toVar()).getLabel(), c.stored);
    }
}

// Slot i has parameter id 405 + i, with no gaps.
TEST (MeterTypeMasks, SlotTableIsDenseAndSharesFollowersWhereMetersShareAScreenArea)
{
    for (int i = 0; i < nl::numMeterSlots; ++i)
        EXPECT_EQ (nl::meterSlots[(size_t) i].paramId, 405 + i);

    // Dereferenced without a check; every id used below is inside the table.
    auto slot = [] (int id) { return *nl::findMeterSlot (id); };

    // LUFS A/B and the three correlation resolutions of one screen show their node in one place
    for (auto [a, b] :
         { std::pair { 423, 424 }, { 425, 426 }, { 429, 431 }, { 429, 433 }, { 430, 432 }, { 430, 434 } })
    {
        // Both members of each pair must share name, colour and screen.
        EXPECT_EQ (slot (a).nameParamId, slot (b).nameParamId);
        EXPECT_EQ (slot (a).colourParamId, slot (b).colourParamId);
        EXPECT_EQ (slot (a).screen, slot (b).screen);
    }

    // every follower parameter of the table is in its list, and every list entry is used
    std::set<int> names, colours, stereos;
    for (const auto& s : nl::meterSlots)
    {
        names.insert (s.nameParamId);
        colours.insert (s.colourParamId);
        // -1 marks a slot without a stereo follower and is left out of the set.
        if (s.stereoParamId != -1)
            stereos.insert (s.stereoParamId);
    }

    EXPECT_EQ (names, std::set<int> (nl::nodeNameFollowers.begin(), nl::nodeNameFollowers.end()));
    EXPECT_EQ (colours, std::set<int> (nl::nodeColourFollowers.begin(), nl::nodeColourFollowers.end()));
    EXPECT_EQ (stereos, std::set<int> (nl::stereoFollowers.begin(), nl::stereoFollowers.end()));

    // name and colour of one follower position belong to the same slot
    for (const auto& s : nl::meterSlots)
        EXPECT_EQ (nl::followerPosition (nl::nodeNameFollowers, s.nameParamId),
                   nl::followerPosition (nl::nodeColourFollowers, s.colourParamId));
}

// Ids in the table give their masks; 404, 445 and -1 lie outside it and give 1.
TEST (MeterTypeMasks, MasksAndDropAcceptance)
{
    const std::pair<int, juce::uint16> masks[] = {
        { 405, 2 },   { 406, 2 },   { 407, 4 },    { 422, 4 },    { 423, 16 },  { 426, 16 },  { 427, 32 },
        { 428, 32 },  { 429, 64 },  { 430, 64 },   { 431, 128 },  { 432, 128 }, { 433, 256 }, { 434, 256 },
        { 435, 512 }, { 442, 512 }, { 443, 1024 }, { 444, 1024 }, { 404, 1 },   { 445, 1 },   { -1, 1 },
    };

    for (auto [id, mask] : masks)
        EXPECT_EQ (nl::meterTypeMaskOf (id), mask) << id;

    // Bit 10 matches the mask 1024 given for ids 443 and 444.
    EXPECT_EQ (juce::qv::MeterType::bitNumber (juce::qv::MeterType::ledBar), 10);
    // Neither 1, the fallback mask, nor 8 counts as a meter kind.
    EXPECT_FALSE (juce::qv::MeterType::isMeterKind (1));
    EXPECT_FALSE (juce::qv::MeterType::isMeterKind (8));

    // Slot 2 and node 77 make a valid entry to drop.
    NodeEntry node;
    node.slotIndex = 2;
    node.nodeId = 77;
    const auto nodeValue = node.toVar();

    const struct
    {
        int paramId;
        juce::var value;
        bool accepted;
    } drops[] = {
        { 405, nodeValue, true },
        { 444, nodeValue, true },
        { -1, nodeValue, false }, // unbound target
        { 300, nodeValue, false }, // mask 1
        { 405, NodeEntry::defaultVar(), false }, // no node
        { 405, rawEntry (70, 77, "x", 1), false }, // outside the segment
        { 405, juce::var (77), false },
        { 405, blockOfSize (47), false },
    };

    // A drop is accepted only when the id is in the table and the value is a 48-byte entry with a
    // node and an in-range slot.
    for (const auto& d : drops)
        EXPECT_EQ (nl::acceptsDroppedNode (d.paramId, d.value), d.accepted) << d.paramId;
}
