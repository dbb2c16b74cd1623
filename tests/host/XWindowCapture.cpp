/*
 * X11 helpers for the window tests. Each free function opens its own display connection, does one
 * query or request and closes the connection on return through DisplayPtr, with X errors swallowed
 * meanwhile by ScopedIgnoredErrors. findNamed, topLevelWindowsOf and innermostWindow walk the
 * window tree, captureWindow reads the screen's pixels under a window from the root window, and
 * the pointer and button functions fake input through XTEST. SizeWatch instead keeps one
 * connection open for its whole life, so that ConfigureNotify events queue on it until sizesSeen
 * drains them.
 */
#include "XWindowCapture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <memory>

namespace qvtest::x11
{
namespace
{
    struct DisplayCloser
    {
        // The deleter lets DisplayPtr close the connection on every return path.
        void operator() (Display* d) const { XCloseDisplay (d); }
    };

    using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

    // XOpenDisplay (nullptr) connects to the display named by the DISPLAY environment variable and
    // gives null when none is reachable; every caller checks for that and returns an empty result.
    DisplayPtr openDisplay() { return DisplayPtr (XOpenDisplay (nullptr)); }

    /** Errors about a window that went meanwhile are expected: while it lives, they are ignored
    instead of ending the process; the handler in place before (JUCE's) comes back after. */
    struct ScopedIgnoredErrors
    {
        explicit ScopedIgnoredErrors (Display* d) : display (d), previous (XSetErrorHandler (ignore)) {}
        ~ScopedIgnoredErrors()
        {
            // The sync comes before the old handler is restored, so errors for requests made in
            // this scope arrive while ignore is still in place; otherwise they could reach the
            // previous handler later.
            XSync (display, False);
            XSetErrorHandler (previous);
        }

        // Xlib does not use the handler's return value; returning here only drops the error.
        static int ignore (Display*, XErrorEvent*) { return 0; }

        Display* display;
        XErrorHandler previous;
    };

    long processOf (Display* display, Window window)
    {
        // With only_if_exists set, an atom no client has interned is not created; no window can
        // carry it, so the answer is -1 at once.
        const auto pidAtom = XInternAtom (display, "_NET_WM_PID", True);
        if (pidAtom == None)
            return -1;

        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;

        // Reads one 32-bit item from offset 0 and leaves the property in place.
        if (XGetWindowProperty (display,
                                window,
                                pidAtom,
                                0,
                                1,
                                False,
                                XA_CARDINAL,
                                &type,
                                &format,
                                &items,
                                &after,
                                &data)
                == Success
            && data != nullptr)
        {
            // Xlib returns format-32 property data as an array of longs, so the single item is
            // read as an unsigned long.
            if (type == XA_CARDINAL && format == 32 && items == 1)
                pid = (long) *reinterpret_cast<unsigned long*> (data);
            XFree (data);
        }

        return pid;
    }

    bool isViewable (Display* display, Window window, XWindowAttributes& attributes)
    {
        // IsViewable needs the window and every ancestor mapped; a window that went gives 0 from
        // XGetWindowAttributes and counts as not viewable.
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    // Depth-first search below parent for a viewable window whose WM_NAME equals name and whose
    // _NET_WM_PID equals processId; 0 when there is none.
    Window findNamed (Display* display, Window parent, int processId, const juce::String& name)
    {
        Window root = 0, parentOfParent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
            return 0;

        Window found = 0;
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            XWindowAttributes attributes;
            // Skipping a window that is not viewable also skips its whole subtree, since the
            // recursion below is not reached.
            if (! isViewable (display, children[i], attributes))
                continue;

            // the name's bytes as set: JUCE sets it as UTF-8, which XFetchName does not return
            XTextProperty property {};
            if (XGetWMName (display, children[i], &property) != 0 && property.value != nullptr)
            {
                const auto windowName =
                    juce::String::fromUTF8 (reinterpret_cast<const char*> (property.value),
                                            (int) property.nitems);
                if (name == windowName && processOf (display, children[i]) == processId)
                    found = children[i];
                XFree (property.value);
            }

            // A window whose name matches but whose process differs is still searched into.
            if (found == 0)
                found = findNamed (display, children[i], processId, name);
        }

        // XQueryTree allocates the child list, which must be freed with XFree.
        if (children != nullptr)
            XFree (children);

        return found;
    }
} // namespace

// The window's top-left in root coordinates and its inside size, without its border; an empty
// rectangle when there is no display or the window is gone.
juce::Rectangle<int> windowBounds (unsigned long window)
{
    auto display = openDisplay();
    if (display == nullptr)
        return {};

    const ScopedIgnoredErrors errors (display.get());
    XWindowAttributes attributes;
    if (XGetWindowAttributes (display.get(), window, &attributes) == 0)
        return {};

    int x = 0, y = 0;
    Window child = 0;
    // Attributes hold x and y relative to the parent, which for an embedded plug-in window is the
    // host's window, so the origin is translated to the root.
    XTranslateCoordinates (display.get(), window, attributes.root, 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

juce::Image captureWindow (unsigned long window)
{
    auto display = openDisplay();
    if (display == nullptr)
        return {};

    const ScopedIgnoredErrors errors (display.get());
    XWindowAttributes attributes;
    // A window that is not viewable gives an empty image rather than a capture of whatever covers
    // its area.
    if (! isViewable (display.get(), window, attributes))
        return {};

    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (display.get(), window, attributes.root, 0, 0, &x, &y, &child);

    // the root window holds what is on screen, children of every process included
    auto* shot = XGetImage (display.get(),
                            attributes.root,
                            x,
                            y,
                            (unsigned) attributes.width,
                            (unsigned) attributes.height,
                            AllPlanes,
                            ZPixmap);
    if (shot == nullptr)
        return {};

    // Not cleared, as the loop below writes every pixel.
    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int py = 0; py < attributes.height; ++py)
        {
            for (int px = 0; px < attributes.width; ++px)
            {
                const auto p = XGetPixel (shot, px, py);
                // The shifts are fixed at 16, 8 and 0: with masks 0xff0000, 0xff00 and 0xff, a
                // pixel 0x336699 becomes red 0x33, green 0x66, blue 0x99.
                pixels.setPixelColour (px,
                                       py,
                                       juce::Colour ((juce::uint8) ((p & shot->red_mask) >> 16),
                                                     (juce::uint8) ((p & shot->green_mask) >> 8),
                                                     (juce::uint8) (p & shot->blue_mask)));
            }
        }
    }

    XDestroyImage (shot);
    return image;
}

unsigned long findWindowOf (int processId, const juce::String& name)
{
    auto display = openDisplay();
    if (display == nullptr)
        return 0;

    const ScopedIgnoredErrors errors (display.get());
    // The search starts at the default root, so any window of the process on that screen can
    // match.
    return findNamed (display.get(), DefaultRootWindow (display.get()), processId, name);
}

namespace
{
    /** Sends the window's client a message of the given type whose first datum names an atom. */
    bool sendClientMessage (unsigned long window, const char* type, const char* datum)
    {
        auto display = openDisplay();
        if (display == nullptr)
            return false;

        const ScopedIgnoredErrors errors (display.get());
        // Zeroed first so the unused data fields are sent as 0.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        // Atoms are created when missing, so the message can be sent even if the client never
        // interned them.
        event.xclient.message_type = XInternAtom (display.get(), type, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom (display.get(), datum, False);
        event.xclient.data.l[1] = CurrentTime;

        // With an empty event mask, the X server delivers the event to the client that created the
        // window; true only means the request was made, not that anything reacted.
        const auto sent = XSendEvent (display.get(), window, False, NoEventMask, &event) != 0;
        XFlush (display.get());
        return sent;
    }
} // namespace

// Asks the window's client to close, as a window manager's close button does through WM_PROTOCOLS.
bool requestClose (unsigned long window)
{
    return sendClientMessage (window, "WM_PROTOCOLS", "WM_DELETE_WINDOW");
}

// A client message whose type and datum are both the QV_TEST_NUDGE atom.
bool nudge (unsigned long window) { return sendClientMessage (window, "QV_TEST_NUDGE", "QV_TEST_NUDGE"); }

// Only direct children of the root are checked, without recursion and whether mapped or not.
std::vector<unsigned long> topLevelWindowsOf (int processId)
{
    std::vector<unsigned long> found;
    auto display = openDisplay();
    if (display == nullptr)
        return found;

    const ScopedIgnoredErrors errors (display.get());
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display.get(), DefaultRootWindow (display.get()), &root, &parent, &children, &count) == 0)
        return found;

    for (unsigned int i = 0; i < count; ++i)
        if (processOf (display.get(), children[i]) == processId)
            found.push_back (children[i]);

    if (children != nullptr)
        XFree (children);

    return found;
}

namespace
{
    /** A display with the XTEST extension, or none. */
    DisplayPtr openTestDisplay()
    {
        auto display = openDisplay();
        int event = 0, error = 0, major = 0, minor = 0;
        // Without XTEST the display is dropped, so callers see the same null as with no display.
        if (display != nullptr && ! XTestQueryExtension (display.get(), &event, &error, &major, &minor))
            display.reset();
        return display;
    }

    bool movePointerTo (juce::Point<int> onScreen)
    {
        auto display = openTestDisplay();
        if (display == nullptr)
            return false;

        // An absolute position on the default screen; the sync makes the server handle the motion
        // before this returns.
        XTestFakeMotionEvent (display.get(),
                              DefaultScreen (display.get()),
                              onScreen.x,
                              onScreen.y,
                              CurrentTime);
        XSync (display.get(), False);
        return true;
    }
} // namespace

// at is relative to the window's top-left; false when the window is gone or has no size.
bool movePointer (unsigned long window, juce::Point<int> at)
{
    const auto bounds = windowBounds (window);
    return ! bounds.isEmpty() && movePointerTo (bounds.getPosition() + at);
}

bool parkPointer()
{
    auto display = openDisplay();
    if (display == nullptr)
        return false;

    const auto screen = DefaultScreen (display.get());
    // The bottom-right pixel: on a 1920 x 1080 screen the pointer goes to (1919, 1079).
    return movePointerTo (
        { DisplayWidth (display.get(), screen) - 1, DisplayHeight (display.get(), screen) - 1 });
}

bool pressButton (bool down)
{
    auto display = openTestDisplay();
    if (display == nullptr)
        return false;

    // Button1 pressed when down is true, released otherwise; callers pair the two calls to make a
    // click.
    XTestFakeButtonEvent (display.get(), Button1, down ? True : False, CurrentTime);
    XSync (display.get(), False);
    return true;
}

// Descends through the child of largest area at each level, mapped or not, until a window has no
// children or cannot be queried, and returns that window; with no display the window given comes
// back.
unsigned long innermostWindow (unsigned long window)
{
    auto display = openDisplay();
    if (display == nullptr)
        return window;

    const ScopedIgnoredErrors errors (display.get());

    for (;;)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display.get(), window, &root, &parent, &children, &count) == 0)
            return window;

        Window largest = 0;
        // Starting below 0 lets a single 0 x 0 child still be chosen; among equal areas the first
        // child found is kept.
        long largestArea = -1;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes (display.get(), children[i], &attributes) != 0
                && (long) attributes.width * attributes.height > largestArea)
            {
                largest = children[i];
                largestArea = (long) attributes.width * attributes.height;
            }
        }

        if (children != nullptr)
            XFree (children);

        if (largest == 0)
            return window;

        window = largest;
    }
}

// Resizes directly, past the window's own client; since errors are ignored, true does not mean the
// size changed.
bool resizeWindow (unsigned long window, int width, int height)
{
    auto display = openDisplay();
    if (display == nullptr)
        return false;

    const ScopedIgnoredErrors errors (display.get());
    XResizeWindow (display.get(), window, (unsigned) width, (unsigned) height);
    XSync (display.get(), False);
    return true;
}

// The connection stays open for the object's life so the selected ConfigureNotify events queue on
// it; size changes before this constructor are never seen.
SizeWatch::SizeWatch (unsigned long windowToWatch) : display (XOpenDisplay (nullptr)), window (windowToWatch)
{
    if (auto* d = static_cast<Display*> (display))
    {
        const ScopedIgnoredErrors errors (d);
        XSelectInput (d, window, StructureNotifyMask);
    }
}

SizeWatch::~SizeWatch()
{
    // Closing the connection also ends the event selection.
    if (auto* d = static_cast<Display*> (display))
        XCloseDisplay (d);
}

// Drains the queued ConfigureNotify events without blocking and records a size only when it
// differs from the last one: events at 1224 x 673, 1224 x 673, 1224 x 423, 1224 x 673 give three
// entries, and moves at an unchanged size add none.
const std::vector<juce::Point<int>>& SizeWatch::sizesSeen()
{
    if (auto* d = static_cast<Display*> (display))
    {
        XEvent event;
        while (XCheckTypedWindowEvent (d, window, ConfigureNotify, &event))
            if (seen.empty()
                || seen.back() != juce::Point<int> (event.xconfigure.width, event.xconfigure.height))
                seen.emplace_back (event.xconfigure.width, event.xconfigure.height);
    }

    return seen;
}
} // namespace qvtest::x11
