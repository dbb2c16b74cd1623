#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// What the X server shows: windows found on the display and their pixels read back from it, so a
// test sees a plug-in's editor as a host's user would, whichever process drew it.
namespace qvtest::x11
{
/** The pixels the server shows in the window's area (the window and everything on it), read from
    the root window; invalid when the window is unknown or not mapped. */
juce::Image captureWindow (unsigned long window);

/** The first mapped window below the root (depth first) that the process put up under the given
    name (its _NET_WM_PID and WM_NAME), or 0. */
unsigned long findWindowOf (int processId, const juce::String& name);

/** Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW). */
bool requestClose (unsigned long window);

/** Presses the left button at one point of the window, moves in steps to another and lets go, as
    the user's pointer does (through the XTEST extension, so the server delivers it like real
    input), then leaves the pointer in the screen's bottom-right corner; false when the display or
    the extension is missing. */
bool drag (unsigned long window, juce::Point<int> from, juce::Point<int> to);

/** The size of a window as the server has it; empty when unknown. */
juce::Rectangle<int> windowBounds (unsigned long window);
} // namespace qvtest::x11
