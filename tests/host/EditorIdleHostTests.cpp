// What validators do to a plug-in whose editor is open: the host's GUI thread keeps idling the
// editor while a thread of the host's own saves the state, sets the parameters and restores the
// state. A VST2 host makes both under the one lock that guards every call into the plug-in, and
// with an editor open a VST2 plug-in's messages run only inside the host's idle call: a host call
// that waited for the plug-in's message thread would wait for ever. Every case must end within
// seconds, in every format.

#include "HostedPlugins.h"
#include "QvMessagePump.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
using namespace qvtest;

constexpr int rounds = 40;
constexpr juce::uint32 deadlineMs = 30000;

/** The calls a host's own thread makes, each under the host's dispatch lock. */
struct HostThreadCalls
{
    std::function<juce::MemoryBlock()> save;
    std::function<void (const juce::MemoryBlock&)> load;
    std::function<void (float)> setParameter; // empty for a plug-in without host parameters
};

/** Runs the host thread's rounds while this thread, the host's GUI thread, keeps calling idle, both
    under the dispatch lock when there is one. A round that does not end in time leaves a thread
    inside the plug-in that cannot be joined: the process ends with a failure. */
void runWhileIdling (std::mutex* dispatchLock,
                     const HostThreadCalls& calls,
                     const std::function<void()>& idle)
{
    const auto underLock = [dispatchLock] (const std::function<void()>& call)
    {
        if (dispatchLock == nullptr)
            return call();

        const std::lock_guard<std::mutex> hold (*dispatchLock);
        call();
    };

    std::atomic<int> roundsDone { 0 };

    std::thread hostThread (
        [&]
        {
            juce::Random random (49);

            for (int round = 0; round < rounds; ++round)
            {
                juce::MemoryBlock saved;
                underLock ([&] { saved = calls.save(); });

                if (calls.setParameter)
                {
                    const auto value = random.nextFloat();
                    underLock ([&] { calls.setParameter (value); });
                }

                underLock ([&] { calls.load (saved); });

                ++roundsDone;
            }
        });

    // A watchdog of its own: a GUI thread caught in a wait never comes back to look at the clock.
    std::mutex watchLock;
    std::condition_variable finished;
    std::thread watchdog (
        [&]
        {
            std::unique_lock<std::mutex> lock (watchLock);
            if (finished.wait_for (lock,
                                   std::chrono::milliseconds (deadlineMs),
                                   [&] { return roundsDone == rounds; }))
                return;

            std::fprintf (stderr,
                          "Failure: the host thread's calls did not end within %u ms (%d of %d rounds): a "
                          "host call waits for the plug-in's message thread\n",
                          (unsigned) deadlineMs,
                          roundsDone.load(),
                          rounds);
            std::fflush (stderr);
            std::_Exit (1);
        });

    while (roundsDone < rounds)
    {
        if (dispatchLock == nullptr)
        {
            idle();
        }
        else if (dispatchLock->try_lock())
        {
            idle();
            dispatchLock->unlock();
        }
        else
        {
            std::this_thread::yield();
        }
    }

    {
        const std::lock_guard<std::mutex> lock (watchLock);
        finished.notify_all();
    }
    watchdog.join();
    hostThread.join();
}

//==============================================================================
class EditorIdleVst2 : public testing::TestWithParam<const PluginUnderTest*>
{
};

TEST_P (EditorIdleVst2, StateCallsFromAHostThreadEndWhileTheEditorIsIdled)
{
    const auto& underTest = *GetParam();
    auto plugin = loadVst2 (underTest);
    ASSERT_NE (plugin, nullptr);
    plugin->setSpeakerArrangement (2, 2);
    plugin->prepare (48000.0, 256);

    juce::Component hostWindow;
    hostWindow.setSize (1300, 900);
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return hostWindow.isShowing(); }));

    const auto [width, height] = plugin->openEditor (hostWindow.getWindowHandle());
    ASSERT_GT (width, 0);
    ASSERT_GT (height, 0);

    HostThreadCalls calls;
    auto* vst2 = plugin.get();
    calls.save = [vst2]
    {
        const auto chunk = vst2->getChunk (false);
        return juce::MemoryBlock (chunk.data(), chunk.size());
    };
    calls.load = [vst2] (const juce::MemoryBlock& state)
    {
        const auto* bytes = static_cast<const char*> (state.getData());
        vst2->setChunk (std::vector<char> (bytes, bytes + state.getSize()), false);
    };
    if (underTest.hasEngage)
        calls.setParameter = [vst2] (float v) { vst2->setParameter (0, v); };

    std::mutex dispatchLock;
    runWhileIdling (&dispatchLock,
                    calls,
                    [&]
                    {
                        vst2->idleEditor();
                        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
                    });

    plugin->closeEditor();
    pumpPending();
}

INSTANTIATE_TEST_SUITE_P (Artefacts,
                          EditorIdleVst2,
                          testing::Values (&hubPlugin, &nodePlugin),
                          [] (const testing::TestParamInfo<const PluginUnderTest*>& test)
                          { return std::string (test.param->label); });

//==============================================================================
class EditorIdleJuceHosted : public testing::TestWithParam<HostedCase>
{
};

// VST3 and LV2 hosts make their own state calls under no lock of the plug-in's: the GUI thread goes
// on with its messages (a VST3 plug-in's, with its editor open, among them).
TEST_P (EditorIdleJuceHosted, StateCallsFromAHostThreadEndWhileTheEditorIsShown)
{
    auto hosted = loadJuceHosted (*GetParam().plugin, GetParam().format);
    auto* instance = hosted.instance.get();
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 256);

    auto editor = openHostedEditor (*instance);
    ASSERT_TRUE (editor != nullptr && editor->isShowing());

    HostThreadCalls calls;
    calls.save = [instance]
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        return state;
    };
    calls.load = [instance] (const juce::MemoryBlock& state)
    { instance->setStateInformation (state.getData(), (int) state.getSize()); };

    for (auto* parameter : instance->getParameters())
        if (parameter != instance->getBypassParameter())
            calls.setParameter = [parameter] (float v) { parameter->setValue (v); };

    runWhileIdling (nullptr, calls, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (1); });

    closeHostedEditor (*instance, editor);
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Artefacts, EditorIdleJuceHosted, everyHostedCase(), hostedCaseName);
} // namespace
