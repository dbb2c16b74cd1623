/*
 * Renders components or drawing functions into ARGB images, probes and counts their pixels channel
 * by channel within a tolerance, and compares renders with golden PNGs, writing each render into
 * the render folder for inspection. Before main it points JUCE at an empty font folder and
 * installs an X error handler that ignores errors. Mouse helpers build events from the desktop's
 * main mouse source and either hand them straight to a component's handlers or push them through a
 * window's peer. editLabel drives a label's editor and then pumps messages until the editor has
 * closed.
 */
#include "QvGuiTestHarness.h"

#include "QvMessagePump.h"

#include <cstdlib>
#include <dlfcn.h>

#ifndef QV_EMPTY_FONT_DIR
    #error "GUI test executables are made with qv_add_gui_test_folder"
#endif

namespace
{
// Before main, hence before JUCE scans for fonts: the only faces left are the embedded ones.
[[maybe_unused]] const bool noSystemFonts = []
{ return ::setenv ("JUCE_FONT_PATH", QV_EMPTY_FONT_DIR, 1) == 0; }();

// JUCE installs its X error handler only in standalone applications; a plug-in relies on its
// host's. Without one, Xlib's default handler ends the process at the first harmless error (such
// as a window-manager atom that Xvfb without a window manager never created), so the tests install
// one that ignores errors, as a host does.
int ignoreXError (void*, void*) { return 0; }

// The setter is looked up at run time; when the library or the symbol cannot be found, no handler
// is installed and the flag is still true.
[[maybe_unused]] const bool xErrorsIgnored = []
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto* setHandler = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
            setHandler (ignoreXError);

    return true;
}();
} // namespace

namespace qvtest::gui
{
using namespace juce;

Image render (Component& component)
{
    // The snapshot clips to the component and uses scale 1, so the image is exactly the
    // component's width by height.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

Image draw (int width, int height, std::function<void (Graphics&)> fn, Colour background)
{
    // The image starts cleared, then takes the background fill, so with the default transparent
    // background every pixel fn leaves alone stays zero.
    Image image (Image::ARGB, width, height, true);
    Graphics g (image);
    g.fillAll (background);
    fn (g);
    return image;
}

File writeRender (const Image& image, const String& name)
{
    const File dir (QV_GUI_RENDER_DIR);
    dir.createDirectory();

    auto file = dir.getChildFile (name + ".png");
    // JUCE's FileOutputStream appends to an existing file, so the old render is deleted first. If
    // the stream cannot open, the file is still returned but holds no image.
    file.deleteFile();

    FileOutputStream out (file);
    if (out.openedOk())
        PNGImageFormat().writeImageToStream (image, out);

    return file;
}

Colour pixelAt (const Image& image, int x, int y)
{
    // Reads outside the image return transparent black rather than touching memory beyond the
    // bitmap.
    if (! image.getBounds().contains (x, y))
        return Colours::transparentBlack;

    return image.getPixelAt (x, y);
}

bool sameColour (Colour a, Colour b, int tolerance) noexcept
{
    // Channels are widened to int before subtracting so the difference cannot wrap. For example,
    // alphas 255 and 250 with tolerance 4 give 5 and the colours differ.
    return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance
           && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
           && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
           && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

int countPixels (const Image& image, Rectangle<int> area, const std::function<bool (Colour)>& predicate)
{
    int count = 0;
    // Only the overlap with the image is scanned; an area wholly outside the image counts 0.
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;

    return count;
}

int countColour (const Image& image, Rectangle<int> area, Colour colour, int tolerance)
{
    return countPixels (image,
                        area,
                        [colour, tolerance] (Colour c) { return sameColour (c, colour, tolerance); });
}

Rectangle<int> inkBounds (const Image& image, Colour background, int tolerance, Rectangle<int> area)
{
    // An empty area stands for the whole image.
    if (area.isEmpty())
        area = image.getBounds();

    area = area.getIntersection (image.getBounds());

    // The bounds start inverted so the first ink pixel sets all four. If there is no ink they stay
    // inverted and the empty rectangle is returned; a single ink pixel at (3,5) yields {3, 5, 1,
    // 1}.
    int left = area.getRight(), top = area.getBottom(), right = area.getX(), bottom = area.getY();

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (sameColour (image.getPixelAt (x, y), background, tolerance))
                continue;

            left = jmin (left, x);
            right = jmax (right, x + 1);
            top = jmin (top, y);
            bottom = jmax (bottom, y + 1);
        }
    }

    if (right <= left || bottom <= top)
        return {};

    return { left, top, right - left, bottom - top };
}

int countDifferences (const Image& a, const Image& b, int tolerance)
{
    // Images of different sizes count every pixel of the larger: 10x10 against 8x8 gives 100.
    if (a.getBounds() != b.getBounds())
        return jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! sameColour (a.getPixelAt (x, y), b.getPixelAt (x, y), tolerance))
                ++count;

    return count;
}

::testing::AssertionResult
    matchesGolden (const Image& image, const String& name, int tolerance, int maxDifferingPixels)
{
    const auto golden = File (QV_GUI_GOLDEN_DIR).getChildFile (name + ".png");
    // Only the exact value "1" turns on rewriting.
    const bool rewrite = SystemStats::getEnvironmentVariable ("QV_REWRITE_GOLDENS", {}) == "1";

    if (rewrite)
    {
        // Any non-empty CI value refuses the rewrite, so the golden is compared instead.
        if (SystemStats::getEnvironmentVariable ("CI", {}).isNotEmpty())
            return ::testing::AssertionFailure()
                   << "QV_REWRITE_GOLDENS is set in CI; goldens are only compared there";

        golden.getParentDirectory().createDirectory();
        // Deleted first for the same append reason as in writeRender, so a smaller image cannot
        // leave old bytes behind.
        golden.deleteFile();
        FileOutputStream out (golden);
        if (! out.openedOk() || ! PNGImageFormat().writeImageToStream (image, out))
            return ::testing::AssertionFailure() << "could not write " << golden.getFullPathName();

        return ::testing::AssertionSuccess() << "rewrote " << golden.getFullPathName();
    }

    // A missing or unreadable golden loads as an invalid image and fails the check.
    const auto expected = ImageFileFormat::loadFrom (golden);
    if (! expected.isValid())
        return ::testing::AssertionFailure()
               << "no golden " << golden.getFullPathName() << " (QV_REWRITE_GOLDENS=1 writes it)";

    // The actual render is written before comparing, so it is on disk whether or not the check
    // passes.
    writeRender (image, name + ".actual");
    // Both sides are converted to ARGB, so a golden stored in another pixel format compares with
    // the render on the same terms.
    const int differences = countDifferences (image.convertedToFormat (Image::ARGB),
                                              expected.convertedToFormat (Image::ARGB),
                                              tolerance);
    if (differences > maxDifferingPixels)
        return ::testing::AssertionFailure()
               << differences << " pixels differ from " << golden.getFullPathName() << " by more than "
               << tolerance << " (render: " << QV_GUI_RENDER_DIR << "/" << name << ".actual.png)";

    return ::testing::AssertionSuccess();
}

namespace
{
    MouseEvent eventAt (Component& component,
                        Point<float> pressedAt,
                        Point<float> position,
                        ModifierKeys modifiers,
                        int numberOfClicks)
    {
        const auto now = Time::getCurrentTime();
        // The component is both event and originating component, and the press and event times are
        // both now. The event counts as dragged whenever the press point differs from the
        // position.
        return MouseEvent (Desktop::getInstance().getMainMouseSource(),
                           position,
                           modifiers,
                           MouseInputSource::defaultPressure,
                           MouseInputSource::defaultOrientation,
                           MouseInputSource::defaultRotation,
                           MouseInputSource::defaultTiltX,
                           MouseInputSource::defaultTiltY,
                           &component,
                           &component,
                           now,
                           pressedAt,
                           now,
                           numberOfClicks,
                           pressedAt != position);
    }
} // namespace

MouseEvent
    mouseEvent (Component& component, Point<float> position, ModifierKeys modifiers, int numberOfClicks)
{
    // Pressed and current positions coincide, so the event is never marked as dragged.
    return eventAt (component, position, position, modifiers, numberOfClicks);
}

MouseEvent
    dragEvent (Component& component, Point<float> pressedAt, Point<float> position, ModifierKeys modifiers)
{
    // Drags always report a single click.
    return eventAt (component, pressedAt, position, modifiers, 1);
}

void sendPointer (ComponentPeer& peer, Point<float> position, ModifierKeys buttons, int64 timeMs)
{
    // Keyboard modifiers already held are kept; only the mouse-button flags are replaced by the
    // given buttons.
    ModifierKeys::currentModifiers =
        ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
    peer.handleMouseEvent (MouseInputSource::InputSourceType::mouse,
                           position,
                           buttons,
                           MouseInputSource::defaultPressure,
                           MouseInputSource::defaultOrientation,
                           timeMs);
}

void click (Component& component, Point<float> position, ModifierKeys modifiers)
{
    // The handlers are called directly, bypassing hit testing, the peer and focus changes.
    component.mouseDown (mouseEvent (component, position, modifiers));
    component.mouseUp (mouseEvent (component, position, modifiers));
}
void editLabel (Label& label, const String& text, bool commitWithReturn)
{
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    // A failure is recorded without ending the test, and nothing is pumped.
    if (editor == nullptr)
    {
        ADD_FAILURE() << "the label opened no editor";
        return;
    }

    // No change message: it would be delivered without keyboard focus and close the editor.
    editor->setText (text, false);

    if (commitWithReturn)
        editor->keyPressed (KeyPress (KeyPress::returnKey));
    else
        editor->focusLost (Component::focusChangedDirectly);

    // Waits at most the default 5000 ms, and the result is not checked, so an editor that stays
    // open only shows in later assertions.
    qvtest::pumpUntil ([&label] { return ! label.isBeingEdited(); });
}
} // namespace qvtest::gui
