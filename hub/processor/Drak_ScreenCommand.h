#pragma once

#include "framework/core/CommandManager.h"

/** A command meant for one screen (0 left, any other value right), such as the K-meter's
    "resetKMeterClips". */
class Drak_ScreenCommand : public juce::QvCommand
{
public:
    Drak_ScreenCommand (const juce::String& commandIdentifier, int screenIndex)
        : juce::QvCommand (commandIdentifier), screen (screenIndex != 0 ? 1 : 0)
    {
    }

    const int screen;
};
