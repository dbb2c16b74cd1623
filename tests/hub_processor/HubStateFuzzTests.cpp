// Mutated valid states fed to the processor: nothing may crash or hang (run it under the asan
// preset too), a refused state changes nothing, and an accepted one leaves a state that saves and
// loads back to itself, every value within its parameter.

#include "HubStateTestSupport.h"
#include "StateMutations.h"

using namespace qvtest;

namespace
{
/** A state with every saved value, the snapshots and the identity away from the defaults. */
juce::MemoryBlock richState()
{
    Drak_PluginInstance source;
    auto& params = source.getDrakParamsManager();

    for (int id = 0; id < Drak_ParamsManager::numParameters; ++id)
        if (Drak_ParamsManager::isSavedInState (id) && ! Drak_ParamsManager::isSettingsFileParameter (id))
            params.setNonAutomatableValue (nullptr, id, nonDefaultValue (id));

    for (int n = 0; n < Drak_ParamsManager::numSnapshots; ++n)
        params.getSnapshots().set (n, n % 2 == 0 ? 1.0f : 0.0f);

    source.setInstanceLabel ("Fuzzed");
    return stateOf (source);
}

bool everySavedValueFitsItsParameter (const juce::MemoryBlock& state, std::string& offender)
{
    const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());
    for (const auto& entry : tree.getChildWithName (Drak_HubState::settingsType))
    {
        const auto id = (int) entry[Drak_HubState::paramIdProperty];
        const auto& value = entry[Drak_HubState::valueProperty];

        if (Drak_ParamId::isMeterSlot (id))
            continue; // the registry's to check when it binds

        if (! sameVar (Drak_ParamsManager::conformToParameter (id, value), value))
        {
            offender = std::to_string (id) + " = " + value.toString().toStdString();
            return false;
        }
    }
    return true;
}
} // namespace

TEST (HubStateFuzz, MutatedStatesAreRefusedWholeOrLeaveAConsistentState)
{
    const auto valid = richState();
    Drak_PluginInstance hub;
    load (hub, valid);

    juce::Random random (0x5eed);
    int refused = 0, accepted = 0;

    for (int i = 0; i < 1500; ++i)
    {
        const auto mutation = mutateState (valid, random);
        SCOPED_TRACE (testing::Message() << "case " << i << ": " << mutation.what);

        const auto before = stateOf (hub);
        const auto beforeValues = HubSnapshot::of (hub);
        load (hub, mutation.bytes);

        const auto wellFormed =
            Drak_HubState::isWellFormedStream (mutation.bytes.getData(), mutation.bytes.getSize());
        EXPECT_FALSE (mutation.mustBeRefused && wellFormed);

        if (! wellFormed)
        {
            ++refused;
            ASSERT_EQ (stateOf (hub), before);
            ASSERT_TRUE (HubSnapshot::of (hub).sameAs (beforeValues));
            continue;
        }

        ++accepted;
        const auto after = stateOf (hub);
        std::string offender;
        ASSERT_TRUE (everySavedValueFitsItsParameter (after, offender)) << offender;

        load (hub, after);
        ASSERT_EQ (stateOf (hub), after) << "a loaded state does not save back to itself";

        if (i % 50 == 0)
            pumpPending();
    }

    // both outcomes were exercised
    EXPECT_GT (refused, 100);
    EXPECT_GT (accepted, 100);
}
