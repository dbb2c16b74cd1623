// Hosts on Linux build, process, save, load and destroy node instances on threads of their own
// while the plug-in's message thread delivers timers and hand-overs (LV2 hosts do all of it). Run
// under the thread sanitizer, these rounds find any place where the two meet unguarded; in every
// build they check that a save right after a load holds what was loaded.

#include "NodeTestSupport.h"
#include "PluginMessageThread.h"
#include "framework/plugin/QvHostCallLock.h"

#include <memory>

using namespace nodetest;

TEST (NodeHostThreads, BuildProcessSaveLoadAndDestroyWhileTheMessageThreadDelivers)
{
    const auto changedState =
        stateWithEntries ({ { "LUFS TARGET", -16.0 }, { "VU CFG STYLE", 2 }, { "VU CFG NAME", "LINKED" } },
                          "Changed");

    qvtest::PluginMessageThread messageThread;

    for (int round = 0; round < 4; ++round)
    {
        std::unique_ptr<DrakNodePluginInstance> node;
        {
            // as the plug-in's entry point does for every format
            const juce::QvHostCallLock lock;
            node = std::make_unique<DrakNodePluginInstance>();
        }

        node->prepareToPlay (48000.0, 256);
        const auto ownState = stateOf (*node);

        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            qvtest::RepeatingThread audio (
                [&]
                {
                    buffer.clear();
                    node->processBlock (buffer, midi);
                });

            for (int step = 0; step < 8; ++step)
            {
                const auto& state = step % 2 == 0 ? changedState : ownState;
                node->setStateInformation (state.getData(), (int) state.getSize());
                const auto saved = stateOf (*node);

                node->setStateInformation (saved.getData(), (int) saved.getSize());
                EXPECT_EQ (stateOf (*node), saved) << "round " << round << ", step " << step;
            }
        }

        node->releaseResources();
        node.reset(); // deliveries of the last loads may still be queued
    }
}
