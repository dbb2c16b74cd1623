#pragma once

// A hub for the meter tests that build components on it: its own segment, parameters set as the
// screens set them, node entries for the slots, and the message thread as a registered reader.

#include "QvMessagePump.h"

#include "gui_toolkit/QvTypefaceResolver.h"
#include "hub/node_link/NodeEntry.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvtest
{
class HubMeterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::QvTypefaceResolver::install();
        registry.openSharedMemory (false);
        ASSERT_NE (registry.getInstanceId(), 0u);
        set (Drak_ParamId::screenMeterType.left, juce::qv::toInt (juce::qv::ScreenType::clock));
    }

    void TearDown() override
    {
        if (registered)
            hub.unregisterReaderThreadOnOwnPipelines (juce::qv::dsp_meter::currentReaderThreadId());
        if (prepared)
            hub.releaseResources();
    }

    void set (int id, const juce::var& value) { params.setNonAutomatableValue (nullptr, id, value); }

    juce::var entryFor (juce::int32 nodeId, juce::int32 role = 1) const
    {
        juce::NodeEntry entry;
        entry.nodeId = nodeId;
        entry.isStereo = role;
        return entry.toVar();
    }
    juce::var hubEntry (juce::int32 role = 1) const
    {
        return entryFor ((juce::int32) registry.getInstanceId(), role);
    }

    void registerAsReader()
    {
        hub.registerReaderThreadOnOwnPipelines (juce::qv::dsp_meter::currentReaderThreadId());
        registered = true;
    }

    /** Shows the screen type on the left screen with its slot bound to the hub, and waits until
        the hub measures it. */
    void measureOwn (juce::qv::ScreenType screenType, std::uint16_t meterBit, int slotId)
    {
        hub.prepareToPlay (sampleRate, blockSize);
        prepared = true;
        qvtest::pumpPending();
        set (Drak_ParamId::screenMeterType.left, juce::qv::toInt (screenType));
        set (slotId, hubEntry());
        ASSERT_TRUE (qvtest::pumpUntil ([&] { return (hub.getInternalMeterMask (0) & meterBit) != 0; }));
        registerAsReader();
    }

    /** One block of a sine of the given peak amplitude into the hub. */
    void playSine (float frequency, float amplitude)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        for (int i = 0; i < blockSize; ++i, ++phase)
        {
            const auto sample =
                (float) (amplitude
                         * std::sin (juce::MathConstants<double>::twoPi * frequency * phase / sampleRate));
            block.setSample (0, i, sample);
            block.setSample (1, i, sample);
        }
        juce::MidiBuffer midi;
        hub.processBlock (block, midi);
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 480;

    Drak_PluginInstance hub;
    Drak_ParamsManager& params = hub.getDrakParamsManager();
    Drak_NodesManager& registry = hub.getNodesManager();

private:
    bool registered = false, prepared = false;
    long long phase = 0;
};
} // namespace qvtest
