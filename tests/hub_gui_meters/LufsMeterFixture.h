/*
 * Builds a hub with its loudness meter and the three readout groups on an 800 by 480 screen, with
 * the meter covering the screen and the groups in a row along its lower part. Shared memory is
 * opened in SetUp before anything is laid out, and the meter is built only after the groups it is
 * handed are sized. The helpers stand in for the screen: each writes a left-screen parameter, then
 * re-renders the meter's background and sets the bar range, or sets the group texts. readFake
 * points the meter's data source at the fake record, which programme can fill. TearDown destroys
 * the meter before it unregisters the test thread as a reader.
 */
#pragma once

// A hub with the loudness component and its three readout groups laid out as loudness screens 5
// and 7 place them; the fixture plays the screen's part (bar range, unit and title texts).

#include "QvGuiTestHarness.h"
#include "QvMessagePump.h"

#include "gui_toolkit/QvTypefaceResolver.h"
#include "hub/gui/meters/QVTL_LufsComponent.h"
#include "hub/node_link/ShmPipelines.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"
#include "shm_format/ShmPayloadCodec.h"

#include <gtest/gtest.h>

namespace qvtest::lufs
{
using Record = QVTL_LufsComponent::Record;
using Group = QVTL_LufsBasicComponent;
namespace ParamId = Drak_ParamId;

class LufsMeterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::QvTypefaceResolver::install();
        registry.openSharedMemory (false);
        // An id of 0 means the registry has no instance. The ASSERT stops the test there.
        ASSERT_NE (registry.getInstanceId(), 0u);
        set (ParamId::screenMeterType.left, juce::qv::toInt (juce::qv::ScreenType::clock));

        screen.setBounds (0, 0, 800, 480);
        groupA.setBounds (17, 250, 350, 215);
        groupB.setBounds (380, 250, 195, 215);
        groupC.setBounds (588, 250, 195, 215);
        // Created after the groups are sized. It takes the hub and references to all three groups.
        // The members are destroyed in reverse order, so the meter goes before the groups even
        // without TearDown.
        meter = std::make_unique<QVTL_LufsComponent> (0, hub, groupA, groupB, groupC);
        meter->setBounds (0, 0, 800, 480);
        // The meter is added before the groups, so JUCE's default front-most insertion puts the
        // groups on top of it.
        screen.addAndMakeVisible (*meter);
        for (auto* g : { &groupA, &groupB, &groupC })
            screen.addAndMakeVisible (*g);
        setEbuScale (0);
        setUnit ("LUFS");
        groupA.setText (Group::topRight, "INTEGRATED");
        groupB.setText (Group::topRight, "SHORT");
        groupC.setText (Group::topRight, "RANGE");
        groupC.setText (Group::bottomRight, "LU");
        groupC.setText (Group::topLeft, {});
        groupC.setText (Group::bottomLeft, {});
    }

    void TearDown() override
    {
        // The meter is destroyed before the test thread is unregistered from the hub's pipelines
        // and from the updater.
        meter.reset();
        const auto self = juce::qv::dsp_meter::currentReaderThreadId();
        hub.unregisterReaderThreadOnOwnPipelines (self);
        updater.unregisterReaderThread (self);
    }

    void set (int id, const juce::var& value) { params.setNonAutomatableValue (nullptr, id, value); }

    /** What the screen does on the EBU scale parameter. */
    void setEbuScale (int scale)
    {
        // Scale 0 gives a bar range of -18 to 9, and scale 1 gives -36 to 18. Any other value
        // leaves the range as it was. The background is re-rendered after the parameter is written
        // and before the range is set.
        set (ParamId::lufsEbuScale.left, scale);
        meter->renderBackground();
        if (scale == 0)
            meter->setBarRange (-18.0f, 9.0f);
        else if (scale == 1)
            meter->setBarRange (-36.0f, 18.0f);
    }

    void setRelative (bool relative)
    {
        set (ParamId::lufsShowRelative.left, relative);
        meter->renderBackground();
    }

    void setUnit (const juce::String& unit)
    {
        groupA.setText (Group::bottomRight, unit);
        groupB.setText (Group::bottomRight, unit);
    }

    /** Every refresh reads this record. */
    void readFake()
    {
        // Each record the meter reads is replaced with a copy of fake, so a test can change fake
        // between refreshes.
        meter->getDataSource().mUpdateCallback = [this] (Record& r) { r = fake; };
    }

    /** A programme under way, past its integration time. */
    static Record programme()
    {
        Record r;
        r.integrationTimeReached = 1;
        r.momentary = -20.0f;
        r.truePeak = -6.5;
        r.shortTerm = -21.3f;
        r.integrated = -22.6f;
        r.loudnessRange = 6.2f;
        r.aboveShortMaxCount = 4;
        r.belowShortMinCount = 11;
        r.minIntegrated = -24.1f;
        r.maxIntegrated = -21.9f;
        r.maxMomentary = -12.5f;
        r.maxTruePeak = -1.25f;
        return r;
    }

    juce::var hubEntry() const
    {
        // A node entry holding this hub's instance id, as a var.
        juce::NodeEntry entry;
        entry.nodeId = (juce::int32) registry.getInstanceId();
        return entry.toVar();
    }

    // hub is declared first, so it is built before the references below that are taken from it.
    Drak_PluginInstance hub;
    Drak_ParamsManager& params = hub.getDrakParamsManager();
    Drak_NodesManager& registry = hub.getNodesManager();
    // The updater of loudness pipeline 0, the pipeline the meter built with index 0 is paired
    // with.
    Shm_Updater_LUFS& updater = registry.getLoudnessPipeline (0).getTypedUpdater();
    juce::Component screen;
    Group groupA { "INTEGRATED" }, groupB { "SHORT" }, groupC { "RANGE" };
    std::unique_ptr<QVTL_LufsComponent> meter;
    Record fake;
};
} // namespace qvtest::lufs
