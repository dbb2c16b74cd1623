#pragma once

#include "hub/node_link/Drak_NodesManager.h"
#include "hub/node_link/NodeEntry.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shm_format/ShmPayloadCodec.h"

#include <gtest/gtest.h>

namespace qvtest
{
/** A hub whose meter bridges the test drives by hand, the test thread acting as message thread
    and device thread alike, and reading each source's newest record as it is. */
class MeterBridgeFixture : public ::testing::Test
{
protected:
    void set (int id, const juce::var& value) { params.setNonAutomatableValue (nullptr, id, value); }
    juce::var get (int id) const { return params.getNonAutomatableValue (id); }
    double number (int id) const { return (double) get (id); }
    juce::String text (int id) const { return get (id).toString(); }

    juce::var entryFor (juce::int32 nodeId, int channelType = 0) const
    {
        juce::NodeEntry entry;
        entry.nodeId = nodeId;
        entry.isStereo = channelType;
        return entry.toVar();
    }
    juce::var hubEntry (int channelType = 0) const
    {
        return entryFor ((juce::int32) registry.getInstanceId(), channelType);
    }

    /** What a node's block brings, handed to an updater as the registry's reader would, after
        a long silence, so the updater's holds have fallen away and it publishes the record as it
        is. */
    template <typename Updater, typename Record>
    static void feed (Updater& updater, const Record& r)
    {
        updater.tick (1.0e6);
        Shm_ResultData data {};
        ShmPayloadCodec::pack (r, juce::qv::dsp_meter::MClock::system().now(), data);
        updater.update (data);
        updater.tick (0.0);
    }

    /** Publishes a record through one of the hub's own engines, as its worker would. */
    template <typename Pipeline, typename Record>
    static void publishOwn (Pipeline& pipeline, const Record& r)
    {
        auto& engine = pipeline.getEngine();
        engine.blockRecord = r;
        engine.heldRecord = r;
        engine.publish (0.0);
    }

    Drak_PluginInstance hub;
    Drak_ParamsManager& params = hub.getDrakParamsManager();
    Drak_NodesManager& registry = hub.getNodesManager();
};
} // namespace qvtest
