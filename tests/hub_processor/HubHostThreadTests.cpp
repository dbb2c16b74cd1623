// Hosts on Linux build, process, save, load and destroy hub instances on threads of their own
// while the plug-in's message thread delivers timers and hand-overs (LV2 hosts do all of it). Run
// under the thread sanitizer, these rounds find any place where the two meet unguarded; in every
// build they check that what a host sets reads back after a save and a load.

#include "HubStateTestSupport.h"
#include "PluginMessageThread.h"
#include "framework/plugin/QvHostCallLock.h"

#include <memory>

using namespace qvtest;

namespace
{
std::unique_ptr<Drak_PluginInstance> buildOnHostThread()
{
    // as the plug-in's entry point does for every format
    const juce::QvHostCallLock lock;
    return std::make_unique<Drak_PluginInstance>();
}

/** The saved state without the meter-slot bindings, which a load hands to the recall and which
    follow the nodes found rather than the state. */
juce::ValueTree withoutBindings (const juce::MemoryBlock& state)
{
    auto tree = Drak_HubState::readTree (state.getData(), state.getSize()).createCopy();
    auto settings = tree.getChildWithName (Drak_HubState::settingsType);

    for (int i = settings.getNumChildren(); --i >= 0;)
        if (Drak_ParamId::isMeterSlot (Drak_HubState::savedIdOf (settings.getChild (i))))
            settings.removeChild (i, nullptr);

    return tree;
}
} // namespace

TEST (HubHostThreads, BuildProcessSaveLoadAndDestroyWhileTheMessageThreadDelivers)
{
    const auto changedState = []
    {
        ChangedHub changed;
        return stateOf (changed.hub);
    }();
    const auto freshState = []
    {
        Drak_PluginInstance fresh;
        return stateOf (fresh);
    }();

    PluginMessageThread messageThread;
    juce::Random random (35);

    for (int round = 0; round < 4; ++round)
    {
        auto hub = buildOnHostThread();
        hub->prepareToPlay (48000.0, 256);
        auto* engage = hub->getParameters()[0];

        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            RepeatingThread audio (
                [&]
                {
                    buffer.clear();
                    hub->processBlock (buffer, midi);
                });

            for (int step = 0; step < 8; ++step)
            {
                // any value a host may send is what it reads back
                const auto sent = random.nextFloat();
                engage->setValue (sent);
                const auto held = engage->getValue();
                EXPECT_EQ (held, sent);

                const auto saved = stateOf (*hub);
                load (*hub, step % 2 == 0 ? changedState : freshState);
                load (*hub, saved);

                EXPECT_EQ (engage->getValue(), held) << "round " << round << ", step " << step;
                EXPECT_TRUE (withoutBindings (stateOf (*hub)).isEquivalentTo (withoutBindings (saved)))
                    << "round " << round << ", step " << step;
            }
        }

        hub->releaseResources();
        hub.reset(); // deliveries of the last loads may still be queued
    }
}
