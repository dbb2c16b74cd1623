#include "hub/node_link/NodeEntry.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::var ints (std::initializer_list<int> values)
{
    juce::Array<juce::var> a;
    for (auto v : values)
        a.add (v);
    return a;
}

std::vector<int> asInts (const juce::var& value)
{
    std::vector<int> out;
    if (const auto* a = value.getArray())
        for (const auto& v : *a)
            out.push_back ((int) v);
    return out;
}

juce::var nodeEntry (int slot, int nodeId)
{
    juce::NodeEntry e;
    e.slotIndex = slot;
    e.nodeId = nodeId;
    return e.toVar();
}

int nodeIdOf (const juce::var& value) { return juce::NodeEntry::fromVar (value).nodeId; }

struct Recorder : juce::QvParamsManager::NonAutomatableParamListener
{
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override
    {
        calls.push_back ({ index, value });
    }

    std::vector<std::pair<int, juce::var>> calls;
};

class HubParamsRules : public ::testing::Test
{
protected:
    Drak_ParamsManager manager;

    int get (int id) { return (int) manager.getNonAutomatableValue (id); }
    void set (int id, const juce::var& v) { manager.setNonAutomatableValue (nullptr, id, v); }
};
} // namespace

TEST_F (HubParamsRules, PushScreenMeterTypeKeepsOneOfEachFamilyMostRecentLast)
{
    const struct
    {
        std::initializer_list<int> before;
        int pushed;
        std::vector<int> after;
    } cases[] = {
        { { 0, 5, 9 }, 6, { 0, 9, 6 } }, { { 0, 9, 13 }, 9, { 0, 9 } },    { { 0, 14 }, 13, { 0, 14, 13 } },
        { { 4, 3 }, 4, { 3, 4 } },       { { 0, 10, 12 }, 11, { 0, 11 } }, { { 0 }, 15, { 0, 15 } },
        { { 3, 7, 8, 5 }, 8, { 3, 8 } }, { { 13, 3 }, 13, { 3, 13 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.after));
        set (Drak_ParamId::screenMeterTypes.left, ints (c.before));
        manager.pushScreenMeterType (502, c.pushed);
        EXPECT_EQ (asInts (manager.getNonAutomatableValue (Drak_ParamId::screenMeterTypes.left)), c.after);
        EXPECT_EQ (get (Drak_ParamId::screenMeterType.left),
                   c.after.back()); // the screen type follows the last element
    }

    // the right screen has its own list and type
    manager.pushScreenMeterType (503, 9);
    EXPECT_EQ (asInts (manager.getNonAutomatableValue (Drak_ParamId::screenMeterTypes.right)),
               (std::vector<int> { 0, 9 }));
    EXPECT_EQ (get (Drak_ParamId::screenMeterType.right), 9);
}

TEST_F (HubParamsRules, ScreenTypesThatAreNoListBecomeTheDefaultList)
{
    // not an array, an empty array, or an array holding no screen type at all
    const std::pair<const char*, juce::var> cases[] = {
        { "int", juce::var (7) },
        { "text", juce::var ("3") },
        { "empty", juce::var (juce::Array<juce::var>()) },
        { "no screen types", ints ({ 18, -1 }) },
    };

    for (const auto& [name, value] : cases)
    {
        SCOPED_TRACE (name);
        set (Drak_ParamId::screenMeterType.left, 9);

        Recorder caller, other;
        const auto callerRegistration =
            manager.addNonAutomatableParamListener (&caller, Drak_ParamId::screenMeterTypes.left, true);
        const auto otherRegistration =
            manager.addNonAutomatableParamListener (&other, Drak_ParamId::screenMeterTypes.left, true);

        manager.setNonAutomatableValue (&caller, Drak_ParamId::screenMeterTypes.left, value);

        EXPECT_EQ (asInts (manager.getNonAutomatableValue (Drak_ParamId::screenMeterTypes.left)),
                   (std::vector<int> { 0 }));
        EXPECT_TRUE (
            manager.getNonAutomatableValue (Drak_ParamId::screenMeterType.left).equalsWithSameType (0));

        // nobody hears the unusable value; the caller hears the replacement like everybody else
        ASSERT_EQ (other.calls.size(), 1u);
        ASSERT_EQ (caller.calls.size(), 1u);
        EXPECT_EQ (asInts (caller.calls[0].second), (std::vector<int> { 0 }));
    }
}

TEST_F (HubParamsRules, ScreenTypesOutsideTheScreenRangeAreDropped)
{
    juce::Array<juce::var> mixed { 3, 40, juce::var ("x"), 9, -2 };
    set (Drak_ParamId::screenMeterTypes.left, mixed);
    EXPECT_EQ (asInts (manager.getNonAutomatableValue (Drak_ParamId::screenMeterTypes.left)),
               (std::vector<int> { 3, 9 }));
    EXPECT_EQ (get (Drak_ParamId::screenMeterType.left), 9);

    // a valid list from the caller is stored as it is, and the caller stays excluded
    Recorder caller;
    const auto registration =
        manager.addNonAutomatableParamListener (&caller, Drak_ParamId::screenMeterTypes.left, true);
    manager.setNonAutomatableValue (&caller, Drak_ParamId::screenMeterTypes.left, ints ({ 4, 17 }));
    EXPECT_TRUE (caller.calls.empty());
    EXPECT_EQ (get (Drak_ParamId::screenMeterType.left), 17);
}

TEST_F (HubParamsRules, LeavingTheSingleVuResetsTheVariantsFirst)
{
    // both variants already quad: the screen type follows the list
    set (Drak_ParamId::screenMeterType.left, 13);
    set (Drak_ParamId::screenMeterTypes.left, ints ({ 0, 3 }));
    EXPECT_EQ (get (Drak_ParamId::screenMeterType.left), 3);

    // left variant on a single VU: it goes back to quad and the type is left to the views
    set (Drak_ParamId::screenMeterType.left, 13);
    set (Drak_ParamId::vuVariant.left, 2);
    set (Drak_ParamId::screenMeterTypes.left, ints ({ 0, 3 }));
    EXPECT_EQ (get (Drak_ParamId::vuVariant.left), 4);
    EXPECT_EQ (get (Drak_ParamId::screenMeterType.left), 13);

    // right variant on a single VU: the same
    set (Drak_ParamId::screenMeterType.left, 13);
    set (Drak_ParamId::vuVariant.right, 1);
    set (Drak_ParamId::screenMeterTypes.left, ints ({ 0, 9 }));
    EXPECT_EQ (get (Drak_ParamId::vuVariant.right), 4);
    EXPECT_EQ (get (Drak_ParamId::screenMeterType.left), 13);

    // staying on the single VU changes no variant
    set (Drak_ParamId::screenMeterType.left, 13);
    set (Drak_ParamId::vuVariant.left, 0);
    set (Drak_ParamId::screenMeterTypes.left, ints ({ 3, 13 }));
    EXPECT_EQ (get (Drak_ParamId::vuVariant.left), 0);
    EXPECT_EQ (get (Drak_ParamId::screenMeterType.left), 13);
}

TEST_F (HubParamsRules, VuVariantsKeepOneSingleVuAndItsEntry)
{
    set (Drak_ParamId::quadVuSlots.left.at (1), nodeEntry (4, 1234));
    set (Drak_ParamId::quadVuSlots.right.at (2), nodeEntry (9, 5678));
    set (Drak_ParamId::vuVariant.right,
         2); // right screen on a single VU, showing quad slot 3 of the right (441)
    EXPECT_EQ (nodeIdOf (manager.getNonAutomatableValue (Drak_ParamId::singleVuNodeEntry)), 5678);

    // back to quad clears the single-VU entry
    set (Drak_ParamId::vuVariant.right, 4);
    EXPECT_EQ (nodeIdOf (manager.getNonAutomatableValue (Drak_ParamId::singleVuNodeEntry)), 0);
    EXPECT_TRUE (manager.getNonAutomatableValue (Drak_ParamId::singleVuNodeEntry).isBinaryData());

    // left single VU on slot 2 copies 436; the right goes (stays) quad
    set (Drak_ParamId::vuVariant.left, 1);
    EXPECT_EQ (nodeIdOf (manager.getNonAutomatableValue (Drak_ParamId::singleVuNodeEntry)), 1234);
    EXPECT_EQ (get (Drak_ParamId::vuVariant.right), 4);
    EXPECT_EQ (get (Drak_ParamId::vuVariant.left), 1);

    // an entry already there is kept when the cell changes
    set (Drak_ParamId::vuVariant.left, 3);
    EXPECT_EQ (nodeIdOf (manager.getNonAutomatableValue (Drak_ParamId::singleVuNodeEntry)), 1234);

    // a variant outside 0..4 takes no slot: 501 reads as empty
    set (Drak_ParamId::vuVariant.left, 4);
    set (Drak_ParamId::vuVariant.left, 9);
    EXPECT_EQ (nodeIdOf (manager.getNonAutomatableValue (Drak_ParamId::singleVuNodeEntry)), 0);
}

TEST_F (HubParamsRules, OtherParametersStoreAndNotifyEveryTime)
{
    Recorder listener, excluded;
    const auto listenerRegistration =
        manager.addNonAutomatableParamListener (&listener, Drak_ParamId::screenBrightness, true);
    const auto excludedRegistration =
        manager.addNonAutomatableParamListener (&excluded, Drak_ParamId::screenBrightness, true);

    manager.setNonAutomatableValue (&excluded, Drak_ParamId::screenBrightness, 50);
    manager.setNonAutomatableValue (&excluded, Drak_ParamId::screenBrightness, 50);

    EXPECT_EQ (listener.calls.size(), 2u);
    EXPECT_TRUE (excluded.calls.empty());
}
