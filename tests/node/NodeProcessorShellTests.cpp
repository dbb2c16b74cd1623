/*
 * Checks what a host sees of the node processor as built: its name, an input, an output and a
 * disabled sidechain bus, no parameters, which main layouts it accepts, which outputs survive
 * bypass, and that a prepare and release leave no parameter registration behind.
 */
#include "ProcessorShellChecks.h"
#include "node/DrakNodePluginInstance.h"

#include <gtest/gtest.h>

TEST (NodeProcessorShell, WhatTheHostSees)
{
    DrakNodePluginInstance node;

    EXPECT_EQ (node.getName(), "QV Dialrack Node");
    EXPECT_EQ (node.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (node.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (node.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_FALSE (node.getBus (true, 1)->isEnabled());
    EXPECT_TRUE (node.getParameters().isEmpty());
}

TEST (NodeProcessorShell, AcceptsMonoToMonoAndMonoOrStereoToStereo)
{
    DrakNodePluginInstance node;
    // Each entry reads as input channels, output channels and whether that main layout is
    // accepted; empty sides and three channels are all refused.
    qvtest::expectMainLayouts (node,
                               { { 1, 1, true },
                                 { 1, 2, true },
                                 { 2, 2, true },
                                 { 2, 1, false },
                                 { 0, 2, false },
                                 { 2, 0, false },
                                 { 3, 3, false } });
}

TEST (NodeProcessorShell, BypassClearsOnlyTheOutputsTheInputDoesNotFeed)
{
    DrakNodePluginInstance node;
    // With one input feeding two outputs, only the first output is kept when bypassed and the
    // second is cleared.
    EXPECT_EQ (qvtest::channelsKeptWhenBypassed (node, 1, 2), (std::vector<bool> { true, false }));
    EXPECT_EQ (qvtest::channelsKeptWhenBypassed (node, 2, 2), (std::vector<bool> { true, true }));
}

TEST (NodeProcessorShell, ABuiltAndDestroyedNodeLeavesNoListenerOnAnyParameter)
{
    // The count is read before and compared after, so registrations left by other tests do not
    // matter; only what this node leaves does.
    const auto leftBefore = juce::QvParamsManager::getRegistrationsLeftAtDestruction();
    {
        DrakNodePluginInstance node;
        node.prepareToPlay (48000.0, 256);
        node.releaseResources();
    }
    EXPECT_EQ (juce::QvParamsManager::getRegistrationsLeftAtDestruction(), leftBefore);
}
