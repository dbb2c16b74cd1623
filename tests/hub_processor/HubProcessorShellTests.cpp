/*
 * Checks the hub processor as a host first meets it: its name, buses, single parameter, program,
 * the main layouts it accepts and which outputs bypass keeps. Layout and bypass go through shared
 * helpers from ProcessorShellChecks.h, so each case is one call.
 */
#include "ProcessorShellChecks.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <gtest/gtest.h>

TEST (HubProcessorShell, WhatTheHostSees)
{
    Drak_PluginInstance hub;

    EXPECT_EQ (hub.getName(), "QV Dialrack");
    EXPECT_EQ (hub.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (hub.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (hub.getBus (true, 1)->getName(), "Sidechain");
    // The sidechain bus exists but starts disabled.
    EXPECT_FALSE (hub.getBus (true, 1)->isEnabled());
    EXPECT_TRUE (hub.producesMidi());

    ASSERT_EQ (hub.getParameters().size(), 1);
    EXPECT_EQ (hub.getParameters()[0]->getName (32), "ENGAGE");

    // VST3 and LV2 hosts keep automation and sessions under this ID
    auto* engage = dynamic_cast<juce::AudioProcessorParameterWithID*> (hub.getParameters()[0]);
    ASSERT_NE (engage, nullptr);
    EXPECT_EQ (engage->getParameterID(), "engage");

    EXPECT_EQ (hub.getNumPrograms(), 1);
    EXPECT_EQ (hub.getProgramName (0), "Default");
}

TEST (HubProcessorShell, AcceptsMonoToMonoMonoToStereoAndStereoToStereoOnly)
{
    Drak_PluginInstance hub;
    // Each case is input channels, output channels and whether that layout must be accepted.
    qvtest::expectMainLayouts (hub,
                               { { 1, 1, true },
                                 { 1, 2, true },
                                 { 2, 2, true },
                                 { 2, 1, false },
                                 { 0, 2, false },
                                 { 3, 3, false },
                                 { 2, 3, false } });
}

TEST (HubProcessorShell, BypassClearsOnlyTheOutputsTheInputDoesNotFeed)
{
    Drak_PluginInstance hub;
    // One input feeding two outputs: bypass keeps output 0 and clears output 1, which the input
    // does not feed.
    EXPECT_EQ (qvtest::channelsKeptWhenBypassed (hub, 1, 2), (std::vector<bool> { true, false }));
    EXPECT_EQ (qvtest::channelsKeptWhenBypassed (hub, 2, 2), (std::vector<bool> { true, true }));
}
