#pragma once

#include "ShmTestSupport.h"

#include "framework/core/QvParamsManager.h"
#include "hub/node_link/QvSharedMemoryReader.h"
#include "node/link/QvSharedMemorySegment.h"
#include "node/params/DrakNodeParamIds.h"

#include <gtest/gtest.h>

#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace nodetest
{
/** A segment name of the test's own for every node accessor and for the hub played by the
    landed reader; both forget it when the test ends. */
struct LinkTest : ::testing::Test
{
    shmtest::ScopedSegmentName name;
    shmtest::FakeSeconds seconds;
    Shm_Capture hub { seconds.clock() };

    LinkTest()
    {
        juce::QvSharedMemorySegment::setSegmentNameOverride (name.str());
        hub.setSegmentName (name.str());
    }

    ~LinkTest() override { juce::QvSharedMemorySegment::setSegmentNameOverride ({}); }

    bool openHub()
    {
        std::unique_lock<std::shared_mutex> lock (hub.getSegmentLock());
        return hub.openSegment (false);
    }

    void resetHub()
    {
        std::unique_lock<std::shared_mutex> lock (hub.getSegmentLock());
        hub.resetSegment();
    }

    Shm_Segment& segment() const { return *hub.getSegment(); }
    Shm_NodeSlot& slot (int index) const { return segment().slots[index]; }

    /** What a hub writes into a node's entry: the word it claimed, its stamp and the data. */
    void writeRequest (int slotIndex,
                       int entry,
                       juce::uint32 requestWord,
                       juce::uint32 stamp,
                       const std::array<juce::uint8, 48>& config = {},
                       juce::uint32 requester = 0x4b0b)
    {
        auto& e = slot (slotIndex).requests[entry];
        Shm_RequestData data {};
        data.requesterId = requester;
        data.requestWord = requestWord;
        std::memcpy (data.config, config.data(), sizeof (data.config));
        ShmSlotOps::writeRequestData (e, data);
        shmStore (e.stamp, stamp);
        shmStore (e.requester, requester);
    }
};

/** The node's 65 parameters with the defaults the link reads, and a record of every set. */
struct NodeParams : juce::QvParamsManager::NonAutomatableParamListener
{
    juce::QvParamsManager params;
    std::vector<std::pair<int, juce::var>> sets;
    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> handles;

    NodeParams()
    {
        for (int i = 0; i < DrakNodeParamId::numParameters; ++i)
            params.addNonAutomatableParameter (defaultOf (i));

        for (int i = 0; i < DrakNodeParamId::numParameters; ++i)
            handles.push_back (params.addNonAutomatableParamListener (this, i, true));
    }

    static juce::var defaultOf (int index)
    {
        switch (index)
        {
            case DrakNodeParamId::instanceLabel:
                return juce::String();
            case DrakNodeParamId::instanceColour:
                return (int) ShmFormat::defaultColour;
            case DrakNodeParamId::isNodeStereo:
                return false;
            default:
                return 0;
        }
    }

    void nonAutomatableParamValueChanged (int index, const juce::var& value) override
    {
        sets.emplace_back (index, value);
    }

    juce::var get (int index) const { return params.getNonAutomatableValue (index); }

    /** The values set for one parameter, in order. */
    std::vector<juce::var> setsOf (int index) const
    {
        std::vector<juce::var> values;
        for (const auto& [i, v] : sets)
            if (i == index)
                values.push_back (v);
        return values;
    }
};
} // namespace nodetest
