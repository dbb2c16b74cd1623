/*
 * Builds a floating, always-on-top window around a DrakColourPicker and closes it through a single
 * posted path. The constructor finds an editor, sizes the picker from that editor's scale,
 * installs the border-aware constrainer and starts listening for global focus changes. Focus loss,
 * a change of active state, Escape and the close button all lead to requestClose, which posts
 * closeRoutine only once. A one-shot timer brings the window to the front again shortly after it
 * opens. A second 150 ms timer checks, after focus has left, whether the window should close, and
 * pressing on the picker and dragging moves the whole window.
 */
#include "DrakColourPickerWindow.h"
#include "QVTL_Colours.h"

using namespace juce;

void DrakColourPickerWindow::BorderBoundsConstrainer::checkBounds (Rectangle<int>& bounds,
                                                                   const Rectangle<int>& previousBounds,
                                                                   const Rectangle<int>& limits,
                                                                   bool isStretchingTop,
                                                                   bool isStretchingLeft,
                                                                   bool isStretchingBottom,
                                                                   bool isStretchingRight)
{
    // The aspect ratio is enforced on the area inside the native frame. With a 30 px top border, a
    // 200 px tall window is checked as 170 px of content and the border is then added back, so the
    // content keeps 5.125:1 rather than the outer frame.
    auto inner = border.subtractedFrom (bounds);
    ComponentBoundsConstrainer::checkBounds (inner,
                                             border.subtractedFrom (previousBounds),
                                             limits,
                                             isStretchingTop,
                                             isStretchingLeft,
                                             isStretchingBottom,
                                             isStretchingRight);
    bounds = border.addedTo (inner);
}

void DrakColourPickerWindow::DrakColourWindowTitleBarLAF::drawDocumentWindowTitleBar (DocumentWindow&,
                                                                                      Graphics& g,
                                                                                      int,
                                                                                      int,
                                                                                      int,
                                                                                      int,
                                                                                      const Image*,
                                                                                      bool)
{
    // The whole title bar is filled with one colour and nothing else is drawn; since the title bar
    // height is set to 0 further down, it normally has no area to fill.
    g.fillAll (Colour (0xffff0000));
}

DrakColourPickerWindow::DrakColourPickerWindow (QvPluginInstance& processorToUse, QvPluginEditor* openedFor)
    : DocumentWindow ("Dialrack Colour Picker",
                      QVTL_RoleColours[QVTL_RoleColourId::menuBackground],
                      DocumentWindow::closeButton,
                      true)
    , processor (processorToUse)
    , editor (openedFor)
{
    setUsingNativeTitleBar (false);
    setLookAndFeel (&titleBarLookAndFeel);
    // The base constructor has already put the window on the desktop, so a peer can exist here.
    // When there is no peer, or the platform reports no frame, the border stays empty and the
    // constrainer works on the full bounds.
    if (auto* peer = getPeer())
        if (auto frame = peer->getFrameSizeIfPresent())
            constrainer.border = *frame;
    // Matches the picker's own width-to-height ratio, which is set below.
    constrainer.setFixedAspectRatio (5.125);
    setConstrainer (&constrainer);
    setResizable (false, false);

    // an LV2 wrapper builds its editor without making it the active one
    if (editor == nullptr)
    {
        // The processor's callback lock is held while the active editor is read. The dynamic_cast
        // leaves the pointer null if that editor is not a QvPluginEditor, which leads to the empty
        // window below.
        const ScopedLock lock (processor.getCallbackLock());
        editor = dynamic_cast<QvPluginEditor*> (processor.getActiveEditor());
    }

    // No title bar shows; set before the content, so that the window fits the picker exactly.
    setTitleBarHeight (0);

    if (editor == nullptr)
    {
        setBackgroundColour (Colour (0xff000000));
    }
    else
    {
        picker = std::make_unique<DrakColourPicker> (editor.getComponent());
        picker->setOpaque (false);

        // At editor scale 1 this gives 150 px high and roundToInt(768.75) = 769 px wide; at scale
        // 1.5 it gives 225 by 1153.
        const int height = roundToInt (150.0f * picker->getEditorScale());
        picker->setSize (roundToInt ((float) height * 5.125f), height);
        // Closing from inside the picker goes through the same once-only request as the window's
        // own close paths.
        picker->onCloseFunc = [this] { requestClose(); };

        // The content pointer is a safe one: the picker member deletes the picker first, and the
        // window then finds nothing left to delete.
        setContentOwned (picker.get(), true);
        // The true argument asks for events from all the picker's nested children, and they arrive
        // in this window's mouseDown and mouseDrag.
        picker->addMouseListener (this, true); // press anywhere on the panel and drag to move it
    }

    setOpaque (false);
    setWantsKeyboardFocus (true);
    setVisible (true);
    setAlwaysOnTop (true);
    toFront (true);
    Desktop::getInstance().addFocusChangeListener (this);

    refrontTimer.onTick = [this]
    {
        setAlwaysOnTop (true);
        toFront (false);
    };

    // The weak reference turns the posted focus grab into a no-op if the window was deleted before
    // the message loop reaches it. Only when the grab runs does the 150 ms re-front timer start.
    MessageManager::callAsync (
        [self = WeakReference<DrakColourPickerWindow> (this)]
        {
            if (auto* window = self.get())
            {
                window->grabKeyboardFocus();
                window->refrontTimer.startTimer (150);
            }
        });
}

void DrakColourPickerWindow::OneShotTimer::timerCallback()
{
    // The timer is stopped before onTick runs, so each startTimer yields exactly one tick.
    stopTimer();
    if (onTick)
        onTick();
}

DrakColourPickerWindow::~DrakColourPickerWindow()
{
    // The listener is removed first so that no focus callback reaches a half-destroyed window;
    // both timers are stopped for the same reason.
    Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();
    refrontTimer.stopTimer();

    if (picker != nullptr)
        picker->removeMouseListener (this);
    picker.reset();
    clearContentComponent();
    // The title-bar look is a member and is destroyed before the DocumentWindow base destructor
    // runs, so the window must stop pointing at it here.
    setLookAndFeel (nullptr);
}

void DrakColourPickerWindow::requestClose()
{
    // Escape, the close button and a lost focus can all ask in one go; the owner hears of it once.
    if (closeRequested)
        return;

    // The flag is never cleared, so after the first call every later request is ignored for the
    // life of the window.
    closeRequested = true;
    MessageManager::callAsync (
        [self = WeakReference<DrakColourPickerWindow> (this)]
        {
            if (auto* window = self.get())
                window->closeRoutine();
        });
}

void DrakColourPickerWindow::closeRoutine()
{
    if (picker != nullptr)
    {
        picker->removeAllListeners();
        picker->removeMouseListener (this);
        picker.reset();
    }

    // Last: the owner may delete the window here.
    if (onCloseWindowFunc)
        onCloseWindowFunc();
}

void DrakColourPickerWindow::closeButtonPressed() { requestClose(); }

bool DrakColourPickerWindow::keyPressed (const KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only a bare Escape closes the window. Shift+Escape or Ctrl+Escape fall through and return
    // false, which leaves the key for other handlers.
    if (key.getKeyCode() == KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown() && ! mods.isCommandDown())
    {
        requestClose();
        return true;
    }

    return false;
}

bool DrakColourPickerWindow::focusIsInside() const
{
    auto* focused = Component::getCurrentlyFocusedComponent();
    // True for the window itself or any component inside it; false when nothing has focus.
    return focused != nullptr && (focused == this || isParentOf (focused));
}

void DrakColourPickerWindow::globalFocusChanged (Component* focusedComponent)
{
    // The same test as focusIsInside, applied to the component that has just received focus.
    if (focusedComponent != nullptr && (focusedComponent == this || isParentOf (focusedComponent)))
    {
        hadFocus = true;
        // Focus has come back, so a pending close check is cancelled.
        stopTimer();
        setAlwaysOnTop (true);
        toFront (false);
    }
    else if (hadFocus)
    {
        // A loss of focus is acted on only once the window has had focus at least once, and only
        // after 150 ms. Focus that returns within that time stops the timer, so a brief change
        // never closes the window.
        startTimer (150);
    }
}

void DrakColourPickerWindow::activeWindowStatusChanged()
{
    DocumentWindow::activeWindowStatusChanged();

    // JUCE also calls this when nothing changed (a look-and-feel change, during construction).
    const bool active = isActiveWindow();
    // wasActive starts false, so the first real activation passes through and checkFocus only
    // brings the window to the front.
    if (active == wasActive)
        return;

    wasActive = active;
    checkFocus();
}

void DrakColourPickerWindow::timerCallback() { checkFocus(); }

void DrakColourPickerWindow::checkFocus()
{
    // The check is one-shot: the timer started in globalFocusChanged fires once.
    stopTimer();

    // Both focus and active state must be gone. For example, focus in another application's window
    // while this one is inactive closes it, but an active window with no focused child stays open.
    if (! focusIsInside() && ! isActiveWindow())
    {
        requestClose();
        return;
    }

    setAlwaysOnTop (true);
    toFront (false);
}

void DrakColourPickerWindow::mouseDown (const MouseEvent& e) { dragger.startDraggingComponent (this, e); }

void DrakColourPickerWindow::mouseDrag (const MouseEvent& e)
{
    // Passing the constrainer keeps each dragged position subject to the same border and aspect
    // checks.
    dragger.dragComponent (this, e, &constrainer);
}
