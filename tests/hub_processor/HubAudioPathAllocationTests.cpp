// processBlock must not allocate once prepared: the test binary counts what the calling thread
// allocates while counting is switched on.

#include "HubProcessorTestAccess.h"
#include "ProcessorShellChecks.h"

#include <gtest/gtest.h>

#include "AllocationCounter.h"

namespace
{
using Hub = Drak_PluginInstance;
using Access = Drak_PluginInstanceTestAccess;

// A play head that always reports playing, so auto-play sees the transport running on every block.
class PlayingHost : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        return info;
    }
};

TEST (HubAudioPathAllocation, ProcessBlockWithEveryOwnTypeShownOnBothScreensDoesNotAllocate)
{
    struct Case
    {
        int in, out;
    };

    // Stereo, mono-to-stereo and mono layouts each get a fresh hub.
    for (const auto& c : { Case { 2, 2 }, Case { 1, 2 }, Case { 1, 1 } })
    {
        SCOPED_TRACE (testing::Message() << c.in << " in, " << c.out << " out");
        Hub hub;
        ASSERT_TRUE (hub.setBusesLayout (qvtest::withMainChannels (hub, c.in, c.out)));

        PlayingHost host;
        hub.setPlayHead (&host);
        auto& params = hub.getDrakParamsManager();
        params.setNonAutomatableValue (nullptr, ParamId::lufsAutoPlay.left, true);
        params.setNonAutomatableValue (nullptr, ParamId::lufsAutoPlay.right, true);

        hub.prepareToPlay (48000.0, 64);
        // Every own meter type is shown on both screens, so all own captures are fed.
        Access::setMask (hub, 0, Access::allOwnTypes);
        Access::setMask (hub, 1, Access::allOwnTypes);
        Access::runAllPipelines (hub); // the worker drains every capture meanwhile

        // The buffer is as wide as the wider side of the layout, because processBlock gets one
        // buffer for both inputs and outputs.
        const int numChannels = juce::jmax (hub.getTotalNumInputChannels(), hub.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (numChannels, 64);
        juce::MidiBuffer midi;

        // The first block hands the transport's start over to the message thread.
        hub.processBlock (buffer, midi);
        // Counting starts only once the state is playing, so the one-time hand-over stays outside
        // it.
        ASSERT_EQ (hub.getLufsPlayState (0), toInt (LoudnessPlayState::playing));

        {
            qvtest::ScopedAllocationCount counting;
            // The fill cycles through 0, 0.25 and 0.5, so the meters see changing input over the
            // 20000 blocks.
            for (int block = 0; block < 20000; ++block)
            {
                for (int ch = 0; ch < numChannels; ++ch)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (ch),
                                                       0.25f * (float) (block % 3),
                                                       64);
                hub.processBlock (buffer, midi);
            }
        }

        // The count must stay 0 across all 20000 blocks of each layout.
        EXPECT_EQ (qvtest::countedAllocations(), 0);
        hub.setPlayHead (nullptr);
        hub.releaseResources();
    }
}
} // namespace
