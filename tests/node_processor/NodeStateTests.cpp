// The node's parameter table and host state: defaults, what a save holds, what a load does with
// each kind of entry, and states that must change nothing.

#include "NodeTestSupport.h"
#include "StateMutations.h"
#include "framework/core/QvStateStream.h"

using namespace nodetest;
using ParamsManager = DrakNodeParamsManager;

// Each row is checked four ways: the key at its index, the index found from its key, the table's
// static default, and the value a freshly built node holds, so a fresh node starts with exactly
// the table's defaults.
TEST (NodeParameters, TableOfDefaults)
{
    DrakNodePluginInstance node;
    auto& params = node.getNodeParams();
    // This is an ASSERT rather than an EXPECT because the loops below walk indices 0 to 64 and
    // depend on there being exactly 65 entries.
    ASSERT_EQ (params.getNumNonAutomatableParameters(), 65);
    EXPECT_EQ (params.getNumAutomatableParameters(), 0);

    struct Row
    {
        int index;
        const char* key;
        juce::var value;
    };
    // The rows sample the table across its whole range and mix bools, doubles, ints and strings;
    // sameVar makes the type count too, so 44100.0 stored as an int would fail.
    const Row rows[] = {
        { 0, "IS MOUSE OVER EDITOR", false },
        { 1, "EDITOR SIZE", 1.0 },
        { 2, "AUDIO PROCESSOR SAMPLE RATE", 44100.0 },
        { 11, "LUFS MESSAGE A", "00:00:00:0" },
        { 12, "LUFS MESSAGE B", "READY" },
        { 13, "LUFS NUMBERS COLOR", 0xFFFFFF },
        { 18, "LUFS SHOW RELATIVE VALUES [LU]", true },
        { 28, "CORR RGB", 0x3D5A6C },
        { 30, "CORR PHASE", 0.5 },
        { 33, "VU CFG NAME", "UNLINKED" },
        { 40, "LUFS TARGET", -23.0 },
        { 46, "WINDOW K-METER PEAK HOLD TIME", 0 },
        { 48, "WINDOW METER WIDGET MODE", 2 },
        { 49, "WINDOW METER WIDGET RMS IN", -100.0 },
        { 55, "DNODE INSTANCE LABEL", "---" },
        { 56, "DNODE INSTANCE COLOUR", (int) ShmFormat::defaultColour },
        { 57, "MEASURE TYPE FLAGS", 0 },
        { 58, "NODE LABELLL", "" },
        { 63, "RESET LEVEL", false },
        { 64, "IS DRAK NODE PREPARED TO PLAY", -1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.key);
        EXPECT_EQ (ParamsManager::getKey (row.index), row.key);
        EXPECT_EQ (ParamsManager::findIndexOfKey (row.key), row.index);
        EXPECT_TRUE (sameVar (ParamsManager::getDefaultValue (row.index), row.value));
        EXPECT_TRUE (sameVar (params.getNonAutomatableValue (row.index), row.value));
    }

    // The RTA scale default is the one binary entry: nine signed bytes stepping down by 12, from 0
    // to -96.
    const auto scale = ParamsManager::getDefaultValue (DrakNodeParamId::rtaScale);
    ASSERT_TRUE (scale.isBinaryData());
    const juce::int8 steps[] = { 0, -12, -24, -36, -48, -60, -72, -84, -96 };
    EXPECT_EQ (*scale.getBinaryData(), juce::MemoryBlock (steps, sizeof (steps)));

    // An index outside 0..64 gives an int -1 rather than failing, both just below the range and
    // just above it.
    for (const int outside : { -1, 65, 1000 })
        EXPECT_TRUE (sameVar (ParamsManager::getDefaultValue (outside), -1)) << outside;

    // every key is distinct and found again
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ (ParamsManager::findIndexOfKey (ParamsManager::getKey (i)), i) << i;
    // Lookup is case-sensitive: the lowercase spelling of key 58 is not found.
    EXPECT_EQ (ParamsManager::findIndexOfKey ("node labelll"), -1);
}

TEST (NodeState, AFreshNodeSavesItsIdentityAnd52Settings)
{
    DrakNodePluginInstance node;
    const auto state = stateOf (node);
    const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());

    ASSERT_TRUE (tree.hasType (ParamsManager::stateType));
    // The root holds exactly three identity properties in this order; a node that has loaded
    // nothing saves id 0, an empty label and the default colour.
    ASSERT_EQ (tree.getNumProperties(), 3);
    EXPECT_EQ (tree.getPropertyName (0), ParamsManager::nodeIdProperty);
    EXPECT_EQ (tree.getPropertyName (1), ParamsManager::nodeLabelProperty);
    EXPECT_EQ (tree.getPropertyName (2), ParamsManager::nodeColourProperty);
    EXPECT_TRUE (sameVar (tree[ParamsManager::nodeIdProperty], 0));
    EXPECT_TRUE (sameVar (tree[ParamsManager::nodeLabelProperty], ""));
    EXPECT_TRUE (sameVar (tree[ParamsManager::nodeColourProperty], (int) ShmFormat::defaultColour));

    ASSERT_EQ (tree.getNumChildren(), 1);
    const auto settings = tree.getChild (0);
    ASSERT_TRUE (settings.hasType (ParamsManager::settingsType));
    // Only 52 of the 65 parameters are written; the loop below checks which ones.
    ASSERT_EQ (settings.getNumChildren(), 52);

    std::vector<int> saved;
    for (const auto& entry : settings)
    {
        EXPECT_TRUE (entry.hasType (ParamsManager::savedParamType));
        // Each entry carries both its index and its key, and the key must match the index; a fresh
        // node's value must equal the static default.
        const int index = entry[ParamsManager::paramIdProperty];
        EXPECT_EQ (entry[ParamsManager::nameProperty].toString(), ParamsManager::getKey (index));
        EXPECT_TRUE (sameVar (entry[ParamsManager::valueProperty], ParamsManager::getDefaultValue (index)));
        saved.push_back (index);
    }

    // The saved set is 1–10, 13–22, 25–29, 31–36 and 38–58, which is 10+10+5+6+21 = 52 entries in
    // ascending order; 0, 11, 12, 23, 24, 30, 37 and 59–64 are left out.
    std::vector<int> expected;
    for (int i = 0; i < 65; ++i)
        if ((i >= 1 && i <= 10) || (i >= 13 && i <= 22) || (i >= 25 && i <= 29) || (i >= 31 && i <= 36)
            || (i >= 38 && i <= 58))
            expected.push_back (i);
    EXPECT_EQ (saved, expected);
}

TEST (NodeState, SavedSettingsAndIdentityComeBackThroughThePluginInterface)
{
    DrakNodePluginInstance source;
    const juce::int8 scale[] = { 0, -6, -12, -18, -24, -30, -36, -42, -48 };
    // Every entry changed here is one that a save holds. The set spans double, int, bool, binary
    // (22), string and the meter flags (57), so each kind must survive a save and a load.
    const std::pair<int, juce::var> changes[] = {
        { 1, 1.5 },
        { 3, 2 },
        { 4, false },
        { 13, 0x123456 },
        { 22, juce::var (scale, sizeof (scale)) },
        { 33, "LINKED" },
        { 36, 2 },
        { 38, true },
        { 40, -16.0 },
        { 44, 2 },
        { 47, false },
        { 52, 7 },
        { 57, flagsFor (0x12) },
        { 58, "mine" },
    };
    for (const auto& [index, value] : changes)
        set (source, index, value);
    // The colour is set on the shared-memory writer and not through a parameter; it comes back
    // through the colour property of the root.
    source.getShmWriter().setColour (0xFF102030);

    const auto state = stateOf (source);

    DrakNodePluginInstance target;
    load (target, state);

    for (const auto& [index, value] : changes)
        EXPECT_TRUE (sameVar (valueOf (target, index), value)) << index;
    EXPECT_EQ (target.getShmWriter().getColour(), 0xFF102030u);
    // The id that is saved is the source's current node id, and the target takes it as its
    // persistent id.
    EXPECT_EQ (target.getShmWriter().getPersistentNodeId(), source.getShmWriter().getCurrentNodeId());
    // A loaded target must save the same bytes again, so nothing is lost or added in a round trip.
    EXPECT_EQ (stateOf (target), state);
}

TEST (NodeState, EachKindOfEntryLoadsAsItsRuleSays)
{
    struct Case
    {
        const char* key;
        // before is set on a fresh node, saved is the entry's VALUE, and after is what the
        // parameter must hold once the load has run.
        juce::var before, saved, after;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { "LUFS TARGET", -23.0, -18.0, -18.0 }, // value
        { "LUFS TARGET", -18.0, nan, -23.0 }, // not a finite number: the default
        { "LUFS TARGET", -18.0, std::numeric_limits<double>::infinity(), -23.0 },
        { "LUFS TARGET", -18.0, juce::var(), -18.0 }, // no VALUE: no change
        { "WINDOW METER WIDGET RMS IN", -20.0, -50.0, -100.0 }, // saved, loads its default
        { "CORR PHASE", 0.9, 0.2, 0.5 }, // never saved, loads its default
        { "LUFS PLAY", 2, 2, 0 }, // a state from elsewhere cannot start the transport
        { "IS MOUSE OVER EDITOR", true, true, false },
        { "DNODE INSTANCE LABEL", "---", "Other", "---" }, // the identity properties decide
        { "DNODE INSTANCE COLOUR", (int) ShmFormat::defaultColour, 0x112233, (int) ShmFormat::defaultColour },
        { "LUFS MESSAGE A", "00:00:00:0", "12:00:00:0", "00:00:00:0" }, // skipped
        { "RESET LUFS", false, true, false }, // above 58: ignored
        { "IS DRAK NODE PREPARED TO PLAY", -1, 1, -1 },
        { "MEASURE TYPE FLAGS", 0, flagsFor (0x400), flagsFor (0x400) },
        { "NODE LABELLL", "", "any text", "any text" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.key << " = " << c.saved.toString());
        DrakNodePluginInstance node;
        // The lookup must succeed, because set and valueOf below use the index directly.
        const int index = ParamsManager::findIndexOfKey (c.key);
        ASSERT_GE (index, 0);
        set (node, index, c.before);

        // stateWithEntries gives every entry the index 0. So a saved LUFS TARGET that ends up at
        // index 40 shows that the load matches entries by name, not by their stored index.
        load (node, stateWithEntries ({ { c.key, c.saved } }));
        EXPECT_TRUE (sameVar (valueOf (node, index), c.after)) << valueOf (node, index).toString();
    }

    // keys are matched exactly; unknown ones are ignored
    DrakNodePluginInstance node;
    const auto before = stateOf (node);
    // A lowercase known key, an unknown key and an empty key all leave the state byte for byte as
    // it was.
    load (node, stateWithEntries ({ { "lufs target", -1.0 }, { "NO SUCH KEY", 3 }, { "", 1 } }));
    EXPECT_EQ (stateOf (node), before);
}

TEST (NodeState, TheIdentityIsStoredAtOnceAndALongLabelIsCutOnACharacter)
{
    DrakNodePluginInstance node;

    // 30 ASCII bytes and a two-byte character: 32 bytes, of which the character cannot stay
    const auto label = juce::String (std::string (30, 'a')) + juce::String::fromUTF8 ("\xc3\xa9");
    // The label passes as the root's label property. The 32-byte label ends up stored as 30 bytes,
    // because the stored limit is 31 bytes (see below) and a cut at 31 would split the two-byte
    // character.
    auto state = stateWithEntries ({}, label);
    {
        // The tree is read back and its id and colour are replaced, so the stored identity differs
        // from every default.
        auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());
        tree.setProperty (ParamsManager::nodeIdProperty, 0x1234, nullptr);
        tree.setProperty (ParamsManager::nodeColourProperty, (int) 0xFF445566, nullptr);
        state.reset();
        juce::MemoryOutputStream stream (state, false);
        // The stream writes into the emptied block, so state now holds only the rewritten tree.
        tree.writeToStream (stream);
    }

    // This calls setStateInformation directly without pumping messages, so the checks below show
    // the identity is stored during the call itself.
    node.setStateInformation (state.getData(), (int) state.getSize());
    auto& link = node.getShmWriter();
    EXPECT_EQ (link.getPersistentNodeId(), 0x1234u);
    EXPECT_EQ (link.getColour(), 0xFF445566u);
    EXPECT_EQ (link.getStoredLabel(), juce::String (std::string (30, 'a')));

    link.setStoredLabel (juce::String (std::string (40, 'b')));
    // A 40-byte ASCII label is cut to 31 bytes; with no multi-byte character there, nothing forces
    // a shorter cut.
    EXPECT_EQ (link.getStoredLabel().getNumBytesAsUTF8(), 31u);
}

TEST (NodeState, StatesThatAreNotOneWholeNodeStateChangeNothing)
{
    DrakNodePluginInstance node;
    set (node, DrakNodeParamId::lufsTarget, -14.0);
    node.getShmWriter().setColour (0xFF010203);
    const auto valid = stateOf (node);
    const auto before = valid;

    // This root is of another type, so it is refused even though it is a well-formed tree.
    juce::ValueTree foreignTree ("QV_DIALRACK_1_0_0_BUILD");
    foreignTree.setProperty ("SHM_NODE_INSTANCE_ID", 99, nullptr);
    juce::MemoryBlock foreign;
    {
        juce::MemoryOutputStream stream (foreign, false);
        foreignTree.writeToStream (stream);
    }

    // Each input is something other than exactly one whole node-state tree. Two valid states back
    // to back fail as well, so trailing bytes after a valid tree also cause the whole load to be
    // refused.
    std::vector<std::pair<std::string, juce::MemoryBlock>> bad {
        { "empty", {} },
        { "foreign root", foreign },
        { "text", juce::MemoryBlock ("not a state", 11) },
        { "two states back to back",
          [&]
          {
              auto b = valid;
              b.append (valid.getData(), valid.getSize());
              return b;
          }() },
    };
    // The state is cut to 1 byte, 7 bytes, half its size and one byte short of whole.
    for (size_t n : { (size_t) 1, (size_t) 7, valid.getSize() / 2, valid.getSize() - 1 })
        bad.push_back ({ "truncated to " + std::to_string (n), juce::MemoryBlock (valid.getData(), n) });

    for (const auto& [what, bytes] : bad)
    {
        SCOPED_TRACE (what);
        node.setStateInformation (bytes.getData(), (int) bytes.getSize());
        // Messages are pumped so that any hand-over queued by a refused load would show up in the
        // checks.
        qvtest::pumpPending();
        EXPECT_EQ (stateOf (node), before);
        // A refused load never sets a persistent id, so it stays 0 after every bad input.
        EXPECT_EQ (node.getShmWriter().getPersistentNodeId(), 0u);
    }
    // A null pointer with size 0 is refused like the rest.
    node.setStateInformation (nullptr, 0);
    EXPECT_EQ (stateOf (node), before);
}

TEST (NodeState, MutatedStatesAreRefusedWholeOrLoadAndSaveAgain)
{
    DrakNodePluginInstance source;
    set (source, DrakNodeParamId::lufsTarget, -14.0);
    set (source, DrakNodeParamId::nodeLabel, "fuzz");
    const auto valid = stateOf (source);

    DrakNodePluginInstance node;
    // The fixed seed makes the 300 mutations the same on every run, so a failing case number can
    // be reproduced.
    juce::Random random (0x0de5);

    for (int i = 0; i < 300; ++i)
    {
        const auto mutation = qvtest::mutateState (valid, random);
        SCOPED_TRACE (testing::Message() << "case " << i << ": " << mutation.what);

        const auto before = stateOf (node);
        load (node, mutation.bytes);

        // Whether a mutation should be accepted is decided independently: QvStateStream must read
        // it as a tree of the node's state type.
        const auto accepted =
            juce::QvStateStream::readTree (mutation.bytes.getData(), mutation.bytes.getSize())
                .hasType (ParamsManager::stateType);
        if (! accepted)
        {
            // A refused mutation must leave the saved state byte-identical; ASSERT stops the loop
            // at the first case that breaks this.
            ASSERT_EQ (stateOf (node), before);
            continue;
        }

        // whatever was accepted saves a state that loads back to itself
        const auto after = stateOf (node);
        // Loading a state the node itself saved must reproduce it exactly, so mutations cannot
        // leave values that a save and load would change.
        load (node, after);
        ASSERT_EQ (stateOf (node), after);
    }
}

TEST (NodeCommands, NoCommandDoesAnything)
{
    DrakNodePluginInstance node;
    const auto before = stateOf (node);

    // The ids include an empty one; each is queued as its own command.
    for (const auto* id :
         { "showDeviceSelector", "Save hidden preset", "Load hidden preset", "Set version to initial", "" })
        node.postCommand (std::make_unique<juce::QvCommand> (id));

    // pumpUntil must report that the queue has drained, which shows every command was taken and
    // handled without changing any saved state.
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return node.getNumQueuedCommands() == 0; }));
    EXPECT_EQ (stateOf (node), before);
}
