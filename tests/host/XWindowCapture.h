#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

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

/** Sends the window's client a message that it ignores, so that it reads its events. JUCE reads
    them when its connection to the server has news; a call of its own that waits for the server
    (as a paint does) reads in what arrived meanwhile, and those events then wait in its queue
    until something else arrives. While a test waits for the effect of an input it sent, it nudges
    the window now and then: each nudge brings the window to every event sent before it. */
bool nudge (unsigned long window);

/** Every window right below the root that the process put up, mapped or not. */
std::vector<unsigned long> topLevelWindowsOf (int processId);

/** The pointer as the user's hand moves it, through the XTEST extension: the server delivers it
    like real input. Each is false when the display or the extension is missing. */
bool movePointer (unsigned long window, juce::Point<int> at);
/** Leaves the pointer in the screen's bottom-right corner, where it hovers over no window. */
bool parkPointer();
/** Presses or lets go of the left button where the pointer is. */
bool pressButton (bool down);

/** The size of a window as the server has it; empty when unknown. */
juce::Rectangle<int> windowBounds (unsigned long window);

/** Down from the window through its largest child at each level to one without children: the
    plug-in's own window inside a host's. The window itself when it has none. */
unsigned long innermostWindow (unsigned long window);

/** Sets the window's size as a host sets the size of a plug-in window it embeds. */
bool resizeWindow (unsigned long window, int width, int height);

/** The sizes a window takes, in order, as the server announces them from the watch's start on:
    what a plug-in asks for and what its host sets, however briefly either lasts. */
class SizeWatch
{
public:
    explicit SizeWatch (unsigned long window);
    ~SizeWatch();

    /** Every size announced so far. */
    const std::vector<juce::Point<int>>& sizesSeen();

private:
    void* display = nullptr;
    unsigned long window = 0;
    std::vector<juce::Point<int>> seen;
};
} // namespace qvtest::x11
