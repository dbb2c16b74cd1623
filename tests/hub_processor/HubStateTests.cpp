/*
 * Tests how the hub saves and loads its state, one test case per behaviour. Covered are the exact
 * layout of the saved ValueTree, full round trips, rejection of damaged or oversized data, how
 * loaded values are clamped or given defaults, and loads made off the message thread. Support
 * helpers build a changed source hub and serialize it with stateOf. They feed the bytes to a fresh
 * Drak_PluginInstance through load, then block in waitForStateLoad until the manager's deferred
 * delivery has finished. Snapshots, ENGAGE and identity take effect during the load call itself,
 * while other values reach their parameters later on the message thread. That is why most checks
 * wait before reading.
 */
#include "HubStateTestSupport.h"
#include "OffThreadStateLoads.h"
#include "hub/params/Drak_ParamIds.h"

#include <set>
#include <thread>

using namespace qvtest;

namespace
{
// Ids that a load puts back at their default whatever the state holds. The round-trip test sets
// them to non-default values first, so a default afterwards proves the load reset them.
constexpr int restoredAtDefaultIds[] = { 401, 403, 446, 447, 475 };

// Linear scan of the five ids above; any other id gives false.
bool restoresAtDefault (int id)
{
    for (auto restored : restoredAtDefaultIds)
        if (restored == id)
            return true;
    return false;
}

// One call of the restoreSavedNodeIdConnection hook, with the entry copied so it can be compared
// after the load has finished.
struct RecordedBinding
{
    int paramId;
    juce::NodeEntry entry;
};
} // namespace

//==============================================================================
TEST (HubState, TreeLayoutIsExact)
{
    // ChangedHub's hub carries non-default identity, snapshots and settings, so every field
    // checked below differs from a fresh hub.
    ChangedHub source;
    const auto bytes = stateOf (source.hub);

    // Reads the saved bytes back as a tree, so the test checks the stream itself and not the hub's
    // in-memory copy.
    const auto tree = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (tree.isValid());

    // the block holds exactly the stream
    EXPECT_EQ (Drak_HubState::toBinary (tree), bytes);

    // Properties are checked by index as well as by name, so their order in the stream is part of
    // the layout being pinned.
    EXPECT_EQ (tree.getType().toString(), "QV_DIALRACK_1_0_0_BUILD");
    ASSERT_EQ (tree.getNumProperties(), 3);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "SHM_INSTANCE_ID");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "THIS_INSTANCE_LABEL");
    EXPECT_EQ (tree.getPropertyName (2).toString(), "THIS_INSTANCE_COLOUR");
    EXPECT_TRUE (tree["SHM_INSTANCE_ID"].isInt());
    // The constant does not fit in an int, so both sides are cast to int and the stored value is
    // compared with its wrapped signed form.
    EXPECT_EQ ((int) tree["SHM_INSTANCE_ID"], (int) 0x8badf00d);
    EXPECT_TRUE (tree["THIS_INSTANCE_LABEL"].isString());
    EXPECT_EQ (tree["THIS_INSTANCE_LABEL"].toString(), "Mix Bus");
    EXPECT_TRUE (tree["THIS_INSTANCE_COLOUR"].isInt());
    // The colour is stored as a signed int; casting through int back to uint32 recovers the full
    // ARGB value including the top byte.
    EXPECT_EQ ((juce::uint32) (int) tree["THIS_INSTANCE_COLOUR"], 0xff123456u);

    // 32 SNAPSHOT children come first, followed by exactly one SETTINGS child at index 32.
    ASSERT_EQ (tree.getNumChildren(), 33);

    // Each snapshot holds a single PARAM for ENGAGE with id 0 and a double value.
    for (int n = 0; n < 32; ++n)
    {
        const auto snapshot = tree.getChild (n);
        SCOPED_TRACE (n);
        EXPECT_EQ (snapshot.getType().toString(), "SNAPSHOT");
        ASSERT_EQ (snapshot.getNumProperties(), 1);
        EXPECT_EQ (snapshot.getPropertyName (0).toString(), "SNAP_NO");
        EXPECT_TRUE (snapshot["SNAP_NO"].isInt());
        EXPECT_EQ ((int) snapshot["SNAP_NO"], n);

        ASSERT_EQ (snapshot.getNumChildren(), 1);
        const auto param = snapshot.getChild (0);
        EXPECT_EQ (param.getType().toString(), "PARAM");
        ASSERT_EQ (param.getNumProperties(), 3);
        EXPECT_EQ (param.getPropertyName (0).toString(), "NAME");
        EXPECT_EQ (param.getPropertyName (1).toString(), "PARAM_ID");
        EXPECT_EQ (param.getPropertyName (2).toString(), "VALUE");
        EXPECT_EQ (param["NAME"].toString(), "ENGAGE");
        EXPECT_TRUE (param["PARAM_ID"].isInt());
        EXPECT_EQ ((int) param["PARAM_ID"], 0);
        EXPECT_TRUE (param["VALUE"].isDouble());
        // ChangedHub leaves snapshots whose number is a multiple of 3 at 0.0 and the rest at 1.0.
        // For example, n = 0, 3 and 6 expect 0.0, while n = 1 and 2 expect 1.0.
        EXPECT_EQ ((double) param["VALUE"], n % 3 == 0 ? 0.0 : 1.0);
        EXPECT_EQ (param.getNumChildren(), 0);
    }

    const auto settings = tree.getChild (32);
    EXPECT_EQ (settings.getType().toString(), "SETTINGS");
    EXPECT_EQ (settings.getNumProperties(), 0);

    // Builds the saved ids in ascending order over 0 to 512. The settings children must match this
    // list one for one, in the same order.
    std::vector<int> expectedIds;
    for (int id = 0; id <= 512; ++id)
        if (Drak_ParamsManager::isSavedInState (id))
            expectedIds.push_back (id);

    ASSERT_EQ ((size_t) settings.getNumChildren(), expectedIds.size());

    auto& params = source.hub.getDrakParamsManager();
    for (size_t i = 0; i < expectedIds.size(); ++i)
    {
        const auto entry = settings.getChild ((int) i);
        const auto id = expectedIds[i];
        SCOPED_TRACE (id);
        EXPECT_EQ (entry.getType().toString(), "NA_PARAM");
        ASSERT_EQ (entry.getNumProperties(), 3);
        EXPECT_EQ (entry.getPropertyName (0).toString(), "NAME");
        EXPECT_EQ (entry.getPropertyName (1).toString(), "PARAM_ID");
        EXPECT_EQ (entry.getPropertyName (2).toString(), "VALUE");
        EXPECT_EQ (entry["NAME"].toString(), Drak_ParamsManager::getKey (id));
        EXPECT_TRUE (entry["PARAM_ID"].isInt());
        EXPECT_EQ ((int) entry["PARAM_ID"], id);
        // sameVar compares the stored var with the manager's current value, including its kind.
        EXPECT_TRUE (sameVar (entry["VALUE"], params.getNonAutomatableValue (id)));
    }
}

//==============================================================================
TEST (HubState, RoundTripRestoresEverySavedValueSnapshotsAndIdentity)
{
    ChangedHub source;
    const auto bytes = stateOf (source.hub);
    // Captures the source's values and snapshots before anything is loaded, as the reference for
    // every check below.
    const auto expected = HubSnapshot::of (source.hub);

    Drak_PluginInstance restored;
    auto& params = restored.getDrakParamsManager();

    std::vector<RecordedBinding> bindings;
    // Records every binding the load requests, so the node-entry parameters can be checked by
    // their bindings rather than by their values.
    params.registryHooks.restoreSavedNodeIdConnection = [&bindings] (int id, const juce::NodeEntry& entry) {
        bindings.push_back ({ id, entry });
    };

    // transient controls must come back at their defaults even when they were set before
    for (auto id : restoredAtDefaultIds)
        params.setNonAutomatableValue (nullptr, id, nonDefaultValue (id));

    // Makes the label come from the host. The load must replace it with the saved label and clear
    // this flag, as checked further down.
    restored.updateTrackProperties ({ juce::String ("Track name"), {} });
    ASSERT_TRUE (restored.isLabelFromHost());

    load (restored, bytes);
    ASSERT_TRUE (waitForStateLoad (params));

    std::set<int> boundIds;
    for (const auto& binding : bindings)
    {
        SCOPED_TRACE (binding.paramId);
        // Each binding must carry the entry decoded from the value the source saved for the same
        // id.
        EXPECT_TRUE (binding.entry == juce::NodeEntry::fromVar (expected.values[(size_t) binding.paramId]));
        boundIds.insert (binding.paramId);
    }

    // Settings-file parameters and parameters not saved in state are skipped. Every other id falls
    // into exactly one of the branches below.
    for (int id = 0; id < Drak_ParamsManager::numParameters; ++id)
    {
        if (! Drak_ParamsManager::isSavedInState (id) || Drak_ParamsManager::isSettingsFileParameter (id))
            continue;

        SCOPED_TRACE (id);
        const auto actual = params.getNonAutomatableValue (id);

        // Four outcomes are checked: transient ids are back at default, ids 405 to 444 must have
        // been bound exactly once, id 503 reads a fixed array, and everything else equals the
        // source.
        if (restoresAtDefault (id))
            EXPECT_TRUE (sameVar (actual, Drak_ParamsManager::getDefaultValue (id)));
        else if (id >= 405 && id <= 444)
            EXPECT_EQ (boundIds.count (id), 1u); // the recall binds these once the node is found
        else if (id == 503)
            EXPECT_TRUE (sameVar (actual, juce::Array<juce::var> { 0, 14 }));
        else
            EXPECT_TRUE (sameVar (actual, expected.values[(size_t) id]))
                << actual.toString() << " vs " << expected.values[(size_t) id].toString();
    }

    // 24 distinct ids were bound, a subset of the 405 to 444 range skipped above.
    EXPECT_EQ (boundIds.size(), 24u); // 407-422 and 435-442
    EXPECT_EQ (params.getSnapshots().getAll(), expected.snapshots);
    EXPECT_EQ (params.getValue (0), expected.snapshots[0]); // "ENGAGE" follows snapshot 0

    EXPECT_EQ (restored.getInstanceLabel(), "Mix Bus");
    // The expression evaluates to 0xff123456, the saved colour with its top byte at 0xff.
    EXPECT_EQ (restored.getInstanceColour(), 0x80123456u | 0xff000000u);
    EXPECT_FALSE (restored.isLabelFromHost());

    // without a registry the restored id is what the next save writes
    EXPECT_EQ (params.getInstanceId(), (juce::int32) 0x8badf00d);
    // Saving the restored hub again must write the same instance id it loaded.
    const auto again =
        juce::ValueTree::readFromData (stateOf (restored).getData(), stateOf (restored).getSize());
    EXPECT_EQ ((int) again["SHM_INSTANCE_ID"], (int) 0x8badf00d);
}

TEST (HubState, SharedKeysGoBackToTheirOwnIds)
{
    Drak_PluginInstance source;
    auto& sourceParams = source.getDrakParamsManager();
    // Ids 360 to 365 include ids that share a saved NAME, as in the case that uses one key for
    // both 360 and 361. The load must therefore place each value by its PARAM_ID.
    for (int id = 360; id <= 365; ++id)
        sourceParams.setNonAutomatableValue (nullptr, id, nonDefaultValue (id));

    Drak_PluginInstance restored;
    load (restored, stateOf (source));
    ASSERT_TRUE (waitForStateLoad (restored.getDrakParamsManager()));

    for (int id = 360; id <= 365; ++id)
        EXPECT_TRUE (
            sameVar (restored.getDrakParamsManager().getNonAutomatableValue (id), nonDefaultValue (id)))
            << id;
}

//==============================================================================
TEST (HubState, LoadFlagsTheLoadUntilEveryBarrierDelivered)
{
    Drak_PluginInstance hub;
    auto& params = hub.getDrakParamsManager();

    // Right after the call, the manager reports a load in progress, and the barrier for brightness
    // (id 18) still has the value waiting.
    load (hub, stateTree ({ savedEntry ("SCREEN BRIGHTNESS", 18, 77) }));
    EXPECT_TRUE (params.isStateLoading());
    EXPECT_TRUE (params.getBarrier (Drak_ParamId::screenBrightness)->isUpdatePending());

    ASSERT_TRUE (waitForStateLoad (params));
    EXPECT_EQ ((int) params.getNonAutomatableValue (Drak_ParamId::screenBrightness), 77);

    // A root of another type is rejected, and no new load is flagged.
    juce::ValueTree other ("QV_KESTREL2_0_9_0_BUILD");
    load (hub, other);
    EXPECT_FALSE (params.isStateLoading());
}

TEST (HubState, EngageFollowsSnapshotZeroWhateverWasCurrent)
{
    Drak_PluginInstance hub;
    auto& params = hub.getDrakParamsManager();
    // Makes snapshot 4 current with ENGAGE at 1. pumpPending lets the selection's queued work run
    // before ENGAGE is read.
    params.getSnapshots().set (4, 1.0f);
    params.selectSnapshot (4);
    pumpPending();
    ASSERT_EQ (params.getValue (0), 1.0f);

    // A state whose only snapshot is number 0, with ENGAGE at 0.0, inserted ahead of the tree's
    // other children.
    auto tree = stateTree();
    juce::ValueTree snapshot (Drak_HubState::snapshotType);
    snapshot.setProperty (Drak_HubState::snapshotNumberProperty, 0, nullptr);
    juce::ValueTree param (Drak_HubState::paramType);
    param.setProperty (Drak_HubState::nameProperty, "ENGAGE", nullptr);
    param.setProperty (Drak_HubState::paramIdProperty, 0, nullptr);
    param.setProperty (Drak_HubState::valueProperty, 0.0, nullptr);
    snapshot.appendChild (param, nullptr);
    tree.addChild (snapshot, 0, nullptr);

    // No wait here: the snapshot and ENGAGE are applied during the load call, and snapshot 0
    // becomes current whatever was current before.
    load (hub, tree);
    EXPECT_EQ (params.getSnapshots().get (0), 0.0f);
    EXPECT_EQ (params.getValue (0), 0.0f);
    EXPECT_EQ (params.getSnapshots().getCurrent(), 0); // later changes are kept in snapshot 0
    EXPECT_FALSE (params.isApplyingSnapshotZero());
}

TEST (HubState, SegmentIsReopenedOnlyForAnotherInstanceId)
{
    Drak_PluginInstance hub;
    auto& params = hub.getDrakParamsManager();

    juce::int32 savedId = 42;
    std::vector<std::tuple<juce::int32, juce::String, juce::uint32>> reopened;
    // The two hooks stand in for the shared registry. getSavedInstanceId reports the current id,
    // and restoreSavedInstance records each reopen and adopts the new id.
    params.registryHooks.getSavedInstanceId = [&savedId] { return savedId; };
    params.registryHooks.restoreSavedInstance =
        [&] (juce::int32 id, const juce::String& label, juce::uint32 argb)
    {
        savedId = id;
        reopened.emplace_back (id, label, argb);
    };

    auto tree = stateTree();
    // Same id as the registry already holds, so nothing is reopened.
    tree.setProperty (Drak_HubState::instanceIdProperty, 42, nullptr);
    load (hub, tree);
    EXPECT_TRUE (reopened.empty());

    // A different id reopens the segment once, passing the label and colour that stateTree writes.
    // The hub's colour then takes that value too.
    tree.setProperty (Drak_HubState::instanceIdProperty, 43, nullptr);
    load (hub, tree);
    ASSERT_EQ (reopened.size(), 1u);
    EXPECT_EQ (reopened[0], std::make_tuple ((juce::int32) 43, juce::String ("Loaded"), 0xff112233u));
    EXPECT_EQ (hub.getInstanceColour(), 0xff112233u);
}

TEST (HubState, StateLoadsAreBracketedForTheHardwareLink)
{
    Drak_PluginInstance hub;
    auto& params = hub.getDrakParamsManager();
    juce::StringArray calls;
    // The hooks log each opening and closing of a batch in the order they happen.
    params.onHardwareBatchBegin = [&calls] { calls.add ("begin"); };
    params.onHardwareBatchEnd = [&calls] { calls.add ("end"); };

    // A load's values reach their parameters later, on the message thread: its own batch stays
    // open inside the host call's bracket until they are all delivered.
    load (hub, stateTree());
    const char garbage[] = "not a tree";
    // Unreadable bytes still get the host call's bracket, but never open a load batch.
    hub.setCurrentProgramStateInformation (garbage, (int) sizeof (garbage));
    // Expected sequence: the host call opens, the load opens its own batch, and the host call
    // closes. The garbage call then opens and closes at once, because it delivers nothing.
    EXPECT_EQ (calls, juce::StringArray ({ "begin", "begin", "end", "begin", "end" }));

    ASSERT_TRUE (waitForStateLoad (params));
    // The load's own batch closes only once all its values have been delivered.
    EXPECT_EQ (calls, juce::StringArray ({ "begin", "begin", "end", "begin", "end", "end" }));
}

//==============================================================================
namespace
{
// Appends the first byte in memory of each int, which is its low byte on little-endian platforms,
// so each value must lie in 0 to 255.
juce::MemoryBlock bytesOf (std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;
    for (auto b : bytes)
        block.append (&b, 1);
    return block;
}

/** The root type, then the given raw bytes. */
juce::MemoryBlock afterRootType (std::initializer_list<int> rest)
{
    // The root type and its terminating zero, in the same form writeString puts in the stream.
    juce::MemoryBlock block (Drak_HubState::rootType, strlen (Drak_HubState::rootType) + 1);
    block.append (bytesOf (rest).getData(), rest.size());
    return block;
}

// Every level writes a type, zero properties and one child, and the innermost tree has no
// children. Depth 100000 therefore gives 100001 nested trees.
juce::MemoryBlock deeplyNested (int depth)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < depth; ++i)
    {
        out.writeString (i == 0 ? Drak_HubState::rootType : "X");
        out.writeCompressedInt (0);
        out.writeCompressedInt (1);
    }
    out.writeString ("X");
    out.writeCompressedInt (0);
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

/** The tree's stream with the root's child count replaced, its children written as they are. */
juce::MemoryBlock withRootChildCount (const juce::ValueTree& tree, int count)
{
    juce::MemoryOutputStream out;
    out.writeString (tree.getType().toString());
    out.writeCompressedInt (tree.getNumProperties());
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        out.writeString (tree.getPropertyName (i).toString());
        tree[tree.getPropertyName (i)].writeToStream (out);
    }
    // The count written here need not match the number of children written after it.
    out.writeCompressedInt (count);
    for (const auto& child : tree)
        child.writeToStream (out);
    return out.getMemoryBlock();
}

/** A root with one label property written with the given value bytes. */
juce::MemoryBlock withRawLabelValue (std::initializer_list<int> valueBytes)
{
    juce::MemoryOutputStream out;
    out.writeString (Drak_HubState::rootType);
    out.writeCompressedInt (1);
    out.writeString ("THIS_INSTANCE_LABEL");
    // The given bytes stand in place of the property's whole value encoding, followed by a zero
    // child count.
    for (auto b : valueBytes)
        out.writeByte ((char) b);
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

// A copy of the block with one byte inserted at the given offset, shifting everything after it.
juce::MemoryBlock withInserted (const juce::MemoryBlock& block, size_t at, juce::uint8 byte)
{
    juce::MemoryBlock result (block);
    result.insert (&byte, 1, at);
    return result;
}

juce::MemoryBlock concatenated (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    juce::MemoryBlock result (a);
    result.append (b.getData(), b.getSize());
    return result;
}

/** A well-formed tree that holds more of something than any state of ours. */
juce::MemoryBlock bloated (const std::function<void (juce::ValueTree&)>& fill)
{
    auto tree = stateTree();
    fill (tree);
    return Drak_HubState::toBinary (tree);
}

// A fixed seed makes the garbage the same on every run.
juce::MemoryBlock seededGarbage (int size, juce::int64 seed)
{
    juce::Random random (seed);
    juce::MemoryBlock block ((size_t) size);
    random.fillBitsRandomly (block.getData(), block.getSize());
    return block;
}
} // namespace

TEST (HubState, UnusableDataChangesNothing)
{
    ChangedHub source;
    const auto valid = stateOf (source.hub);

    // A prefix of the valid state with the given length.
    auto truncated = [&valid] (size_t size) { return juce::MemoryBlock (valid.getData(), size); };

    auto oversized = valid;
    // Pads the valid state with zero bytes to one byte past the limit, so only its size makes it
    // unusable.
    oversized.setSize (Drak_HubState::maxStateBytes + 1, true);

    const auto validTree = juce::ValueTree::readFromData (valid.getData(), valid.getSize());
    // Builds a bloated tree by calling add once for each index from 0 to count - 1.
    const auto many = [] (int count, const std::function<void (juce::ValueTree&, int)>& add)
    {
        return bloated (
            [&] (juce::ValueTree& tree)
            {
                for (int i = 0; i < count; ++i)
                    add (tree, i);
            });
    };

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "one byte", bytesOf ({ 0x51 }) },
        { "empty type", bytesOf ({ 0, 0, 0 }) },
        { "garbage", seededGarbage (4096, 7) },
        { "truncated in the type", truncated (10) },
        { "truncated in the snapshots", truncated (valid.getSize() / 3) },
        { "truncated by one byte", truncated (valid.getSize() - 1) },
        { "another product's tree", Drak_HubState::toBinary (juce::ValueTree ("QV_KESTREL2_0_9_0_BUILD")) },
        { "property count beyond the data", afterRootType ({ 0x04, 0xff, 0xff, 0xff, 0x7f }) },
        { "negative property count", afterRootType ({ 0x81, 0x01 }) },
        { "child count beyond the data", afterRootType ({ 0x00, 0x04, 0xff, 0xff, 0xff, 0x7f }) },
        { "compressed int of five bytes", afterRootType ({ 0x05, 1, 2, 3, 4, 5 }) },
        { "binary of two gigabytes",
          afterRootType ({ 0x01, 0x01, 'V', 0, 0x04, 0xff, 0xff, 0xff, 0x7f, 0x08 }) },
        { "array of two billion elements",
          afterRootType ({ 0x01, 0x01, 'V', 0, 0x01, 0x06, 0x07, 0x04, 0xff, 0xff, 0xff, 0x7f, 0x00 }) },
        { "string without terminator",
          afterRootType ({ 0x01, 0x01, 'V', 0, 0x01, 0x03, 0x05, 'a', 'b', 0x00 }) },
        { "int of the wrong width", afterRootType ({ 0x01, 0x01, 'V', 0, 0x01, 0x03, 0x01, 1, 2, 0x00 }) },
        { "invalid UTF-8 in a name", afterRootType ({ 0x01, 0xc3, 0x28, 0, 0x00, 0x00 }) },
        { "nesting a hundred thousand deep", deeplyNested (100000) },
        { "oversized", oversized },
        // damage that leaves a shorter tree readable, which would mix old and new settings
        { "a trailing byte", concatenated (valid, bytesOf ({ 0 })) },
        { "two states back to back", concatenated (valid, valid) },
        { "a lowered child count", withRootChildCount (validTree, validTree.getNumChildren() - 1) },
        { "a stray zero byte in the settings", withInserted (valid, valid.getSize() / 2, 0) },
        { "an unknown value marker", withRawLabelValue ({ 0x01, 0x0a }) },
        // well-formed, but far beyond what a state of ours holds
        { "forty root properties",
          many (40, [] (juce::ValueTree& t, int i) { t.setProperty ("P" + juce::String (i), i, nullptr); }) },
        { "a label of 8 kilobytes",
          bloated (
              [] (juce::ValueTree& t)
              {
                  t.setProperty (Drak_HubState::instanceLabelProperty,
                                 juce::String::repeatedString ("x", 8192),
                                 nullptr);
              }) },
        { "a property name of 8 kilobytes",
          bloated ([] (juce::ValueTree& t)
                   { t.setProperty (juce::String::repeatedString ("N", 8192), 1, nullptr); }) },
        { "a binary of 8 kilobytes",
          bloated ([] (juce::ValueTree& t)
                   { t.setProperty ("B", juce::MemoryBlock (8192, true), nullptr); }) },
        { "an array of 300 elements",
          bloated (
              [] (juce::ValueTree& t)
              {
                  juce::Array<juce::var> elements;
                  elements.resize (300);
                  t.setProperty ("A", elements, nullptr);
              }) },
        { "two thousand settings",
          bloated (
              [] (juce::ValueTree& t)
              {
                  auto settings = t.getChildWithName (Drak_HubState::settingsType);
                  for (int i = 0; i < 2000; ++i)
                      settings.appendChild (savedEntry ("SCREEN BRIGHTNESS", 18, i % 100), nullptr);
              }) },
        { "three thousand trees",
          many (3,
                [] (juce::ValueTree& t, int)
                {
                    juce::ValueTree group ("G");
                    for (int i = 0; i < 1000; ++i)
                        group.appendChild (juce::ValueTree ("X"), nullptr);
                    t.appendChild (group, nullptr);
                }) },
    };

    // Every case starts from a fresh hub with brightness set to 33, so any partial application of
    // a case would show up as a changed snapshot.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Drak_PluginInstance hub;
        auto& params = hub.getDrakParamsManager();
        params.setNonAutomatableValue (nullptr, Drak_ParamId::screenBrightness, 33);
        const auto before = HubSnapshot::of (hub);

        // Both the manager's direct entry point and the host path must refuse the data. Pumping
        // afterwards proves that nothing was queued for later delivery either.
        EXPECT_FALSE (params.loadStateFromData (c.bytes.getData(), c.bytes.getSize()));
        load (hub, c.bytes);
        pumpPending();

        EXPECT_FALSE (params.isStateLoading());
        EXPECT_TRUE (HubSnapshot::of (hub).sameAs (before));
    }

    Drak_PluginInstance hub;
    // A null pointer with a non-zero size, and a negative size, must be refused without touching
    // memory.
    EXPECT_FALSE (hub.getDrakParamsManager().loadStateFromData (nullptr, 100));
    hub.setStateInformation (nullptr, 100);
    hub.setStateInformation (valid.getData(), -5);
}

TEST (HubState, ValuesAreClampedToTheirParameterOrTakeItsDefault)
{
    const juce::var nan (std::numeric_limits<double>::quiet_NaN());
    // A node-entry value of 48 zero bytes except two, placing it in slot 99.
    const auto badSlotEntry = [&]
    {
        juce::MemoryBlock block (48, true);
        block[0] = 99; // slot 99 lies outside the segment
        block[4] = 5;
        return juce::var (block);
    }();
    const auto defaultOf = [] (int id) { return Drak_ParamsManager::getDefaultValue (id); };

    const struct
    {
        const char* name;
        juce::ValueTree entry;
        int id;
        // When expected is void, the test compares against the value read before the load.
        juce::var expected; // void: unchanged
    } cases[] = {
        // a number out of its range is clamped into it
        { "brightness below 0", savedEntry ("SCREEN BRIGHTNESS", 18, -5), 18, 0 },
        { "huge double for an int", savedEntry ("SCREEN BRIGHTNESS", 18, 1.0e300), 18, 100 },
        { "loudness target of 1e300", savedEntry ("LUFS TARGET SCREEN-L", 377, 1.0e300), 377, -9.0 },
        { "99 for an on/off choice", savedEntry ("KMRT CFG ITUR SCR-L", 34, 99), 34, 1 },
        { "99 for a bool", savedEntry ("CLOCK ALARM SCR-L", 23, 99), 23, true },
        { "int where a double belongs", savedEntry ("LUFS TARGET SCREEN-L", 377, -18), 377, -18.0 },
        { "double where an int belongs", savedEntry ("SCREEN BRIGHTNESS", 18, 40.4), 18, 40 },
        { "64-bit colour",
          savedEntry ("LEVEL CFG 1 RGB 0", 77, (juce::int64) 0xff00ff00),
          77,
          (int) 0xff00ff00 },
        // anything of another kind, or not finite, takes the default
        { "bool in a colour", savedEntry ("LEVEL CFG 1 RGB 0", 77, true), 77, defaultOf (77) },
        { "text for a number", savedEntry ("SCREEN BRIGHTNESS", 18, "bright"), 18, defaultOf (18) },
        { "NaN for a double", savedEntry ("LUFS TARGET SCREEN-L", 377, nan), 377, defaultOf (377) },
        { "infinity for a double",
          savedEntry ("LUFS TARGET SCREEN-L", 377, std::numeric_limits<double>::infinity()),
          377,
          defaultOf (377) },
        { "number for a text", savedEntry ("LEVEL CFG 1 NAME 0", 73, 12), 73, defaultOf (73) },
        { "binary of the wrong size",
          savedEntry ("RTA CFG SCALE SCR-L", 293, juce::MemoryBlock (3, true)),
          293,
          defaultOf (293) },
        { "text for the types array",
          savedEntry ("SCREEN METER TYPES ARRAY - SCR L", 502, "[0, 3]"),
          502,
          defaultOf (502) },
        { "array for a bool", savedEntry ("CLOCK ALARM SCR-L", 23, juce::Array<juce::var> { 1 }), 23, false },
        { "unreadable node entry",
          savedEntry ("NODE ENTRY OF SINGLE VU", 501, badSlotEntry),
          501,
          juce::NodeEntry::defaultVar() },
        // entries that cannot be placed change nothing
        { "missing value", savedEntry ("SCREEN BRIGHTNESS", 18, {}), 18, {} },
        { "name that is no key", savedEntry ("SCREEN BRIGHTNES", 18, 70), 18, {} },
        { "name that is not text", savedEntry (18, 18, 70), 18, {} },
        { "id that does not match the name", savedEntry ("SCREEN BRIGHTNESS", 9, 71), 18, {} },
        { "id out of range", savedEntry ("SCREEN BRIGHTNESS", 100000, 72), 18, {} },
        { "id of the wrong type", savedEntry ("SCREEN BRIGHTNESS", "eighteen", 73), 18, {} },
        { "no id", savedEntry ("SCREEN BRIGHTNESS", {}, 74), 18, {} },
        { "shared name without its id, first", savedEntry ("DORROUGH CFG NAME 0 RIGHT", {}, "L?"), 360, {} },
        { "shared name without its id, second", savedEntry ("DORROUGH CFG NAME 0 RIGHT", {}, "R?"), 361, {} },
        { "unsaved parameter", savedEntry ("SCREEN METER TYPE LEFT", 16, 9), 16, {} },
        // the load's own rules
        { "transient control", savedEntry ("IS METER CHOOSER PANEL OPENED", 475, false), 475, true },
        { "single VU in the types",
          savedEntry ("SCREEN METER TYPES ARRAY - SCR L", 502, juce::Array<juce::var> { 3, 13 }),
          502,
          juce::Array<juce::var> { 3, 14 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Drak_PluginInstance hub;
        auto& params = hub.getDrakParamsManager();
        // These presets make the outcomes distinguishable. A bool entry that changes nothing keeps
        // true, while an id that falls back to its default would change.
        params.setNonAutomatableValue (nullptr, Drak_ParamId::screenBrightness, 33);
        params.setNonAutomatableValue (nullptr, Drak_ParamId::clockAlarm.left, true);
        params.setNonAutomatableValue (nullptr, Drak_ParamId::meterChooserPanelOpened, false);
        // Read before the load, because the void cases must match it exactly afterwards.
        const auto before = params.getNonAutomatableValue (c.id);

        // Each case loads a state holding only its own entry, so no other setting can affect the
        // result.
        load (hub, stateTree ({ c.entry }));
        ASSERT_TRUE (waitForStateLoad (params));

        const auto after = params.getNonAutomatableValue (c.id);
        if (c.expected.isVoid())
            EXPECT_TRUE (sameVar (after, before)) << after.toString();
        else
            EXPECT_TRUE (sameVar (after, c.expected)) << after.toString();
    }
}

TEST (HubState, DuplicateEntriesAndHostileSnapshots)
{
    Drak_PluginInstance hub;
    auto& params = hub.getDrakParamsManager();
    // Every snapshot starts at 0.5, so any snapshot the load ignores still reads 0.5 afterwards.
    params.getSnapshots().fill (0.5f);
    const auto idBefore = params.getInstanceId();
    ASSERT_NE (idBefore, 0);

    // Two entries for the same id: the later one, 61, must be the one that remains.
    auto tree =
        stateTree ({ savedEntry ("SCREEN BRIGHTNESS", 18, 60), savedEntry ("SCREEN BRIGHTNESS", 18, 61) });
    // Identity properties of the wrong kinds: text for the id, a number for the label, and NaN for
    // the colour.
    tree.setProperty (Drak_HubState::instanceIdProperty, "not a number", nullptr);
    tree.setProperty (Drak_HubState::instanceLabelProperty, 12345, nullptr);
    tree.setProperty (Drak_HubState::instanceColourProperty,
                      std::numeric_limits<double>::quiet_NaN(),
                      nullptr);

    // Adds an ENGAGE snapshot without a PARAM_ID, and leaves out VALUE when the value is void.
    auto addSnapshot = [&tree] (const juce::var& number, const juce::var& value)
    {
        juce::ValueTree snapshot (Drak_HubState::snapshotType);
        snapshot.setProperty (Drak_HubState::snapshotNumberProperty, number, nullptr);
        juce::ValueTree param (Drak_HubState::paramType);
        param.setProperty (Drak_HubState::nameProperty, "ENGAGE", nullptr);
        if (! value.isVoid())
            param.setProperty (Drak_HubState::valueProperty, value, nullptr);
        snapshot.appendChild (param, nullptr);
        tree.appendChild (snapshot, nullptr);
    };

    addSnapshot (1, std::numeric_limits<double>::quiet_NaN()); // ignored
    addSnapshot (2, 5.0); // made a legal value of "ENGAGE": 1
    addSnapshot (3, "high"); // ignored
    addSnapshot (4, {}); // missing: 1.0 for a first child
    addSnapshot (32, 0.0); // no such snapshot
    addSnapshot (-1, 0.0);
    addSnapshot (5, 0.25);
    addSnapshot (5, 0.75); // the later one wins, as it is

    load (hub, tree);
    ASSERT_TRUE (waitForStateLoad (params));

    // Results per snapshot: 1 and 3 keep 0.5 since their values are refused, 2 gets 5.0 clamped to
    // 1, 4 gets 1.0 for its missing value, and 5 gets the later 0.75. Numbers 32 and -1 touch
    // nothing.
    EXPECT_EQ ((int) params.getNonAutomatableValue (Drak_ParamId::screenBrightness), 61);
    const auto values = params.getSnapshots().getAll();
    EXPECT_EQ (values[0], 0.5f);
    EXPECT_EQ (values[1], 0.5f);
    EXPECT_EQ (values[2], 1.0f);
    EXPECT_EQ (values[3], 0.5f);
    EXPECT_EQ (values[4], 1.0f);
    EXPECT_EQ (values[5], 0.75f);
    EXPECT_EQ (values[31], 0.5f);

    // a state without a readable id leaves the hub the id it has
    EXPECT_EQ (params.getInstanceId(), idBefore);
    // The non-text label becomes empty, and the NaN colour becomes opaque black, 0xff000000.
    EXPECT_EQ (hub.getInstanceLabel(), "");
    EXPECT_EQ (hub.getInstanceColour(), 0xff000000u);
}

//==============================================================================
// As validators do: the host's own thread sets "ENGAGE", saves, changes it, loads the saved state
// and reads at once, while the message thread runs; then it saves again and compares the bytes.
TEST (HubState, ALoadOffTheMessageThreadIsVisibleAtOnce)
{
    Drak_PluginInstance hub;
    auto& params = hub.getDrakParamsManager();
    // Parameter 0 is ENGAGE, the one parameter the host sets directly.
    auto* engage = hub.getParameters()[0];

    // a state with other settings too, all of which must read back at once
    Drak_PluginInstance source;
    source.getDrakParamsManager().setNonAutomatableValue (nullptr, Drak_ParamId::screenBrightness, 77);
    source.getDrakParamsManager().setNonAutomatableValue (nullptr, Drak_ParamId::levelConfigName (0), "Kick");
    const auto sourceState = stateOf (source);

    // Saving right after loading on the host's thread must reproduce the source's bytes exactly,
    // without waiting for the message thread.
    runOnHostThread (
        [&]
        {
            hub.setStateInformation (sourceState.getData(), (int) sourceState.getSize());
            EXPECT_EQ (stateOf (hub), sourceState) << "another hub's state does not read back at once";
        },
        true);

    StateCalls calls;
    calls.setEngage = [engage] (float v) { engage->setValue (v); };
    calls.getEngage = [engage] { return engage->getValue(); };
    calls.save = [&hub] { return stateOf (hub); };
    calls.load = [&hub] (const juce::MemoryBlock& state) { load (hub, state); };

    // The support routine returns a text for each mismatch it finds; each becomes a separate test
    // failure.
    for (const auto& failure : repeatStateLoadsOffTheMessageThread (calls))
        ADD_FAILURE() << failure;

    // the message thread's part follows what the host set last
    ASSERT_TRUE (waitForStateLoad (params));
    // After the wait, the manager's value agrees with the last value the host set, and the other
    // settings read back as saved.
    EXPECT_EQ (params.getValue (0), engage->getValue());
    EXPECT_EQ ((int) params.getNonAutomatableValue (Drak_ParamId::screenBrightness), 77);
    EXPECT_EQ (params.getNonAutomatableValue (Drak_ParamId::levelConfigName (0)).toString(), "Kick");
}

TEST (HubState, ALoadOffTheMessageThreadLeavesListenersAndBindingsToIt)
{
    ChangedHub source;
    const auto bytes = stateOf (source.hub);
    const auto expected = HubSnapshot::of (source.hub);

    Drak_PluginInstance restored;
    auto& params = restored.getDrakParamsManager();

    // Clears the flag once any notification arrives off the message thread; the && keeps it false
    // from then on.
    struct ThreadCheck : juce::QvParamsManager::NonAutomatableParamListener
    {
        void nonAutomatableParamValueChanged (int, const juce::var&) override
        {
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        }
        std::atomic<bool> onMessageThread { true };
    } listener;
    // Reads true as given; the registration lasts as long as the returned handle, which is dropped
    // once the load has finished.
    auto listening = params.addNonAutomatableParamListener (&listener, Drak_ParamId::screenBrightness, true);

    std::atomic<bool> bindingsOnMessageThread { true };
    std::atomic<int> numBindings { 0 };
    params.registryHooks.restoreSavedNodeIdConnection = [&] (int, const juce::NodeEntry&)
    {
        // Same pattern as the listener: one binding made off the message thread clears the flag
        // for good.
        bindingsOnMessageThread = bindingsOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        ++numBindings;
    };

    runOnHostThread (
        [&]
        {
            // During an off-thread load no binding has happened yet, while ENGAGE and the
            // snapshots can already be read.
            load (restored, bytes);
            EXPECT_EQ (numBindings, 0);
            EXPECT_EQ (restored.getParameters()[0]->getValue(), expected.snapshots[0]);
            EXPECT_EQ (params.getSnapshots().getAll(), expected.snapshots);
        },
        true);

    ASSERT_TRUE (waitForStateLoad (params));
    listening.reset();

    EXPECT_TRUE (listener.onMessageThread);
    EXPECT_TRUE (bindingsOnMessageThread);
    // The same 24 bindings as in the round trip, all delivered on the message thread.
    EXPECT_EQ (numBindings, 24);
    EXPECT_EQ (params.getValue (0), expected.snapshots[0]);

    // Checks the same ids as the round trip: everything saved except settings-file, transient,
    // bound and fixed-array ids.
    for (int id = 0; id < Drak_ParamsManager::numParameters; ++id)
        if (Drak_ParamsManager::isSavedInState (id) && ! Drak_ParamsManager::isSettingsFileParameter (id)
            && ! restoresAtDefault (id) && ! (id >= 405 && id <= 444) && id != 503)
        {
            EXPECT_TRUE (sameVar (params.getNonAutomatableValue (id), expected.values[(size_t) id])) << id;
        }

    EXPECT_EQ (restored.getInstanceLabel(), "Mix Bus");
}

// ENGAGE is kept in the current snapshot whoever changes it; a load applies snapshot 0.
TEST (HubState, ASessionSavedWithEngageOffReopensWithItOff)
{
    // ENGAGE is switched off once by the host and once through the manager; both paths must save
    // the same result.
    for (const bool fromHost : { true, false })
    {
        SCOPED_TRACE (fromHost ? "the host switched it off" : "the user switched it off");
        Drak_PluginInstance saved;

        if (fromHost)
            saved.getParameters()[0]->setValue (0.0f); // reaches the manager only later
        else
            saved.getDrakParamsManager().setValue (nullptr, 0, 0.0f);

        const auto session = stateOf (saved);

        Drak_PluginInstance reopened;
        load (reopened, session);
        // Reading at once shows that ENGAGE is applied during the load call, and saving again must
        // give identical bytes.
        EXPECT_EQ (reopened.getParameters()[0]->getValue(), 0.0f);
        EXPECT_EQ (reopened.getDrakParamsManager().getValue (0), 0.0f);
        EXPECT_EQ (stateOf (reopened), session);
    }
}

TEST (HubState, AChangeWhileAnotherSnapshotIsCurrentStaysInThatSnapshot)
{
    Drak_PluginInstance saved;
    auto& params = saved.getDrakParamsManager();
    // Snapshot 3 becomes current before ENGAGE changes, so the change is stored in snapshot 3 and
    // snapshot 0 stays at 1.
    params.selectSnapshot (3);
    pumpPending();
    params.setValue (nullptr, 0, 0.0f);

    Drak_PluginInstance reopened;
    load (reopened, stateOf (saved));
    auto& reopenedParams = reopened.getDrakParamsManager();

    EXPECT_EQ (reopenedParams.getSnapshots().get (3), 0.0f);
    EXPECT_EQ (reopenedParams.getSnapshots().get (0), 1.0f);
    // The load applies snapshot 0; selecting snapshot 3 afterwards brings back its stored 0.
    EXPECT_EQ (reopenedParams.getValue (0), 1.0f); // snapshot 0
    reopenedParams.selectSnapshot (3);
    pumpPending();
    EXPECT_EQ (reopenedParams.getValue (0), 0.0f);
}

TEST (HubState, ALaterLoadOnTheMessageThreadWinsOverAnEarlierOneStillOnItsWay)
{
    // Builds a state with snapshot 0's ENGAGE and one brightness entry, so each load's result can
    // be told apart by both values.
    auto stateWithSnapshotZero = [] (double value, int brightness)
    {
        auto tree = stateTree ({ savedEntry ("SCREEN BRIGHTNESS", 18, brightness) });
        juce::ValueTree snapshot (Drak_HubState::snapshotType);
        snapshot.setProperty (Drak_HubState::snapshotNumberProperty, 0, nullptr);
        juce::ValueTree param (Drak_HubState::paramType);
        param.setProperty (Drak_HubState::nameProperty, "ENGAGE", nullptr);
        param.setProperty (Drak_HubState::valueProperty, value, nullptr);
        snapshot.appendChild (param, nullptr);
        tree.appendChild (snapshot, nullptr);
        return Drak_HubState::toBinary (tree);
    };

    Drak_PluginInstance hub;
    auto& params = hub.getDrakParamsManager();
    const auto older = stateWithSnapshotZero (0.0, 10);
    const auto newer = stateWithSnapshotZero (1.0, 20);

    // The older load starts off the message thread and the newer one runs on it afterwards. Only
    // the newer one's ENGAGE and brightness of 20 may remain.
    runOnHostThread ([&] { load (hub, older); }, true);
    load (hub, newer);
    ASSERT_TRUE (waitForStateLoad (params));

    EXPECT_EQ (params.getSnapshots().get (0), 1.0f);
    EXPECT_EQ (params.getValue (0), 1.0f);
    EXPECT_EQ ((int) params.getNonAutomatableValue (Drak_ParamId::screenBrightness), 20);
}
