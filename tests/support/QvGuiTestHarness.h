#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Rendering, pixel probes and golden images for GUI tests. An executable that uses it is made
// with qv_add_gui_test_folder (tests/CMakeLists.txt), which compiles the harness into it with
// its own render and golden folders, and points JUCE_FONT_PATH at an empty folder before main,
// so no system font can stand in for the embedded faces.
namespace qvtest::gui
{
/** The component drawn at scale 1 into an ARGB image of its size (transparent where it paints
    nothing). */
juce::Image render (juce::Component& component);

/** An image of the given size filled with a colour, and what fn draws into it. */
juce::Image draw (int width,
                  int height,
                  std::function<void (juce::Graphics&)> fn,
                  juce::Colour background = juce::Colours::transparentBlack);

/** Writes the image as <name>.png into this executable's render folder in the build tree and
    returns the file, so a person can look at it. */
juce::File writeRender (const juce::Image& image, const juce::String& name);

/** Unpremultiplied colour of one pixel; transparent black outside the image. */
juce::Colour pixelAt (const juce::Image& image, int x, int y);

/** True when every channel (alpha included) differs by at most tolerance. */
bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 0) noexcept;

/** Pixels of the area that satisfy the predicate. */
int countPixels (const juce::Image& image,
                 juce::Rectangle<int> area,
                 const std::function<bool (juce::Colour)>& predicate);

/** Pixels of the area that have the colour (within tolerance). */
int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 0);

/** Smallest rectangle holding every pixel of the area that differs from background by more than
    tolerance in some channel; empty when there is none. */
juce::Rectangle<int> inkBounds (const juce::Image& image,
                                juce::Colour background = juce::Colours::transparentBlack,
                                int tolerance = 0,
                                juce::Rectangle<int> area = {});

/** Number of pixels at which two images of the same size differ by more than tolerance. A size
    mismatch counts every pixel of the larger. */
int countDifferences (const juce::Image& a, const juce::Image& b, int tolerance = 0);

/** Compares the image with goldens/<name>.png beside the tests. With QV_REWRITE_GOLDENS=1 in the
    environment the golden is written instead (refused when CI is set, so CI always compares). */
::testing::AssertionResult matchesGolden (const juce::Image& image,
                                          const juce::String& name,
                                          int tolerance = 0,
                                          int maxDifferingPixels = 0);

/** A mouse event from the desktop's main mouse source, positioned in the component. */
juce::MouseEvent mouseEvent (juce::Component& component,
                             juce::Point<float> position,
                             juce::ModifierKeys modifiers = {},
                             int numberOfClicks = 1);
/** A drag event: pressed at one point, now at another, both in the component's coordinates. */
juce::MouseEvent dragEvent (juce::Component& component,
                            juce::Point<float> pressedAt,
                            juce::Point<float> position,
                            juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);
/** Opens the label's editor, puts text into it and then presses Return (commit) or takes the
    focus away (the label's loss-of-focus rule applies), and pumps messages until the editor is
    gone. */
void editLabel (juce::Label& label, const juce::String& text, bool commitWithReturn);

/** A mouse event as a window's peer hears it from the desktop, at a point of the peer's
    component. The buttons also become what the system knows as pressed, as a real press tells
    it, so an event the display sends in between (a window mapped, the focus moved) carries the
    same state. */
void sendPointer (juce::ComponentPeer& peer,
                  juce::Point<float> position,
                  juce::ModifierKeys buttons,
                  juce::int64 timeMs);

/** Collects the areas a component asks to repaint (its own and its children's), as a window
    collects them. The component's cached image is used only when a parent paints it, so it
    changes nothing else here. */
struct RepaintLog final : juce::CachedComponentImage
{
    explicit RepaintLog (juce::Component& c) : owner (c)
    {
        owner.setVisible (true); // repaints of a hidden component go nowhere
        owner.setCachedComponentImage (this);
        areas.clear(); // the attaching repaints everything
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (owner.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::Component& owner;
    juce::RectangleList<int> areas;
};

/** The log is owned by its component (as a cached image is); released before the component goes. */
struct Logged
{
    explicit Logged (juce::Component& c) : log (new RepaintLog (c)) {}
    ~Logged() { log->owner.setCachedComponentImage (nullptr); }
    Logged (const Logged&) = delete;
    Logged& operator= (const Logged&) = delete;
    RepaintLog* operator->() const noexcept { return log; }
    RepaintLog* log;
};

/** Mouse down and up at one point of the component, handed straight to its handlers. */
void click (juce::Component& component,
            juce::Point<float> position,
            juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);
} // namespace qvtest::gui
