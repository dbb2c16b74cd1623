// processBlock must not allocate once prepared: the test binary counts what the calling thread
// allocates while counting is switched on.

#include "HubProcessorTestAccess.h"
#include "ProcessorShellChecks.h"
#include "QvMessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "AllocationCounter.h"

namespace
{
using Hub = Drak_PluginInstance;
using Access = Drak_PluginInstanceTestAccess;

/** A transport the test starts and stops between blocks. */
class SwitchableHost : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing.load());
        return info;
    }

    std::atomic<bool> playing { false };
};

struct PlayStateRecorder : juce::QvParamsManager::NonAutomatableParamListener
{
    void nonAutomatableParamValueChanged (int, const juce::var& value) override
    {
        states.push_back ((int) value);
    }
    std::vector<int> states;
};

// Counted from the very first block, with the transport started and stopped inside the counted
// blocks: each change reaches parameter 374 through the real-time hand-over, in order.
TEST (HubAudioPathAllocation, ProcessBlockWithEveryOwnTypeShownAndTheTransportChangingDoesNotAllocate)
{
    struct Case
    {
        int in, out;
    };

    for (const auto& c : { Case { 2, 2 }, Case { 1, 2 }, Case { 1, 1 } })
    {
        SCOPED_TRACE (testing::Message() << c.in << " in, " << c.out << " out");
        Hub hub;
        ASSERT_TRUE (hub.setBusesLayout (qvtest::withMainChannels (hub, c.in, c.out)));

        SwitchableHost host;
        hub.setPlayHead (&host);
        auto& params = hub.getDrakParamsManager();
        params.setNonAutomatableValue (nullptr, ParamId::lufsAutoPlay.left, true);
        params.setNonAutomatableValue (nullptr, ParamId::lufsAutoPlay.right, true);

        PlayStateRecorder recorder;
        auto recording = params.addNonAutomatableParamListener (&recorder, ParamId::lufsPlay.left, true);

        hub.prepareToPlay (48000.0, 64);
        Access::setMask (hub, 0, Access::allOwnTypes);
        Access::setMask (hub, 1, Access::allOwnTypes);
        Access::runAllPipelines (hub); // the worker drains every capture meanwhile

        const int numChannels = juce::jmax (hub.getTotalNumInputChannels(), hub.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (numChannels, 64);
        juce::MidiBuffer midi;
        long allocations = 0;
        constexpr int numChanges = 6;

        for (int change = 0; change < numChanges; ++change)
        {
            host.playing = change % 2 == 0;

            for (int block = 0; block < 3000; ++block)
            {
                for (int ch = 0; ch < numChannels; ++ch)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (ch),
                                                       0.25f * (float) (block % 3),
                                                       64);
                allocations += qvtest::allocationsDuring ([&] { hub.processBlock (buffer, midi); });
            }

            // nothing was posted from the audio thread (posting locks the message queue and writes
            // to a socket); this thread is also the message thread and takes the hand-over now
            EXPECT_FALSE (Access::lufsPlayBarrier (hub, 0).isUpdatePending());
            ASSERT_TRUE (qvtest::pumpUntil ([&] { return (int) recorder.states.size() == change + 1; }));
        }

        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (recorder.states, (std::vector<int> { 2, 3, 2, 3, 2, 3 }));

        recording.reset();
        hub.setPlayHead (nullptr);
        hub.releaseResources();
    }
}
} // namespace
