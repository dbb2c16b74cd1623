/*
 * Builds and lays out the hub's plugin editor: a menu bar, an optional snapshot strip, the main
 * view, a chooser that slides out beneath it, an optional hint bar and a resize corner, all placed
 * at one scale factor. The window's height follows a size mode chosen from three flags: chooser
 * opened, snapshots visible and hints visible. The editor-size parameter holds the scale; the
 * constructor checks it, fits it to the primary display and applies it. Parameter listeners call
 * updateEditorSize or setChooserOpened, which reach setSize and resized through applySizeMode. An
 * animated chooser open or close runs in steps: the window grows before the slide or shrinks after
 * it, timed by timer chooserTimerId and the animator's end messages.
 */
#include "Drak_PluginEditor.h"

#include "Drak_PluginEditor_DrakChooser.h"
#include "gui_toolkit/QVTL_Colours.h"
#include "gui_toolkit/QvRounding.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <cmath>

namespace
{
namespace ParamId = Drak_ParamId;
using juce::qv::roundHalfEven;

// Creates an editor that the caller takes over. install hands this function to the processor as
// its editor factory.
juce::AudioProcessorEditor* makeEditor (Drak_PluginInstance& processor, Drak_ParamsManager& params)
{
    return new Drak_PluginEditor (processor, params);
}
} // namespace

//==============================================================================
Drak_PluginEditor::SizeMode
    Drak_PluginEditor::sizeModeFor (bool chooserOpened, bool snapshotsVisible, bool hintsVisible) noexcept
{
    // Indexed as [chooser][snapshots][hints]. All flags false gives mode 1; chooser open with
    // snapshots shown and hints hidden gives modes[1][1][0] = 3. Each of the eight flag
    // combinations has its own mode.
    static constexpr int modes[2][2][2] = { { { 1, 7 }, { 5, 6 } }, { { 2, 4 }, { 3, 8 } } };

    // Height is in design units: the fixed bands plus each optional band that is shown.
    const auto height = menuBarHeight + mainViewHeight + (chooserOpened ? chooserHeight : 0)
                        + (snapshotsVisible ? snapshotsHeight : 0) + (hintsVisible ? hintBarHeight : 0);

    return { modes[chooserOpened ? 1 : 0][snapshotsVisible ? 1 : 0][hintsVisible ? 1 : 0], height };
}

int Drak_PluginEditor::chooserTop (bool chooserOpened, bool snapshotsVisible) noexcept
{
    // In design units. When open, the chooser starts at the main view's bottom. When closed, it is
    // raised by its own height, so it lies wholly behind the main view, which is kept on top.
    return menuBarHeight + (snapshotsVisible ? snapshotsHeight : 0) + mainViewHeight
           - (chooserOpened ? 0 : chooserHeight);
}

bool Drak_PluginEditor::isUsableScale (const juce::var& scale) noexcept
{
    // Only numeric vars pass, so a bool, string or void stored value counts as unusable.
    if (! (scale.isDouble() || scale.isInt() || scale.isInt64()))
        return false;

    const auto s = (float) (double) scale;
    // Infinite and NaN values fail before the range test.
    return std::isfinite (s) && s >= minimumScale && s <= maximumScale;
}

float Drak_PluginEditor::scaleToFit (float scale, int heightUnits, int width, int height) noexcept
{
    // With no mode laid out yet there is nothing to fit against, so the scale is returned
    // unchanged.
    if (heightUnits < 1)
        return scale;

    // The result can only be lower than the scale. For example, if the window is half the design
    // width, the result is at most 0.5 whatever scale was asked for.
    return juce::jmin (scale, (float) width / (float) designWidth, (float) height / (float) heightUnits);
}

void Drak_PluginEditor::install() noexcept { Drak_PluginInstance::setEditorFactory (&makeEditor); }

//==============================================================================
Drak_PluginEditor::Drak_PluginEditor (Drak_PluginInstance& processorToUse, Drak_ParamsManager& paramsToUse)
    : juce::QvPluginEditor (processorToUse)
    , processor (processorToUse)
    , params (paramsToUse)
    , nodes (processorToUse.getNodesManager())
    , lookAndFeel (juce::QvLookAndFeel::getHubEditorColourScheme())
    , menuBar (*this)
    , mainView (*this, paramsToUse)
    , chooser (std::make_unique<DrakChooser> (*this))
    , hintBar (paramsToUse)
    , resizeCorner (this, &windowLimits)
{
    // The corner and the window share this constrainer, whose aspect ratio and limits
    // applySizeMode sets for each mode.
    setConstrainer (&windowLimits);

    // The constructing thread's id is registered as reader on both the node pipelines and the
    // processor's own, and the destructor unregisters the same id.
    const auto reader = juce::qv::dsp_meter::currentReaderThreadId();
    nodes.registerReaderThreadOnNodePipelines (reader);
    processor.registerReaderThreadOnOwnPipelines (reader);

    // Adds five editor parameters, indices 0 to 4. resized later writes indices 1 to 3 as s, 10·s
    // and s, which match these defaults at scale 1.
    addEditorParameter (false);
    addEditorParameter (1.0);
    addEditorParameter (10.0);
    addEditorParameter (1.0);
    addEditorParameter (juce::var());
    setScaleParameterIndex (scaleParameterIndex);

    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (menuBar);
    menuBar.setAlwaysOnTop (true);
    addChildComponent (snapshots);
    snapshots.setAlwaysOnTop (true);

    // A stored scale the window cannot take opens it at 1, and 1 is what is kept from now on.
    if (! isUsableScale (params.getNonAutomatableValue (ParamId::editorSize)))
        params.setNonAutomatableValue (nullptr, ParamId::editorSize, 1.0);
    // May lower the scale just stored so that the opening window fits the display.
    fitStoredScaleToDisplay();

    // The value is passed through float so that parameter 1 holds the same value currentScale
    // returns.
    setEditorParameter (nullptr,
                        1,
                        (double) (float) (double) params.getNonAutomatableValue (ParamId::editorSize));
    showSnapshotStrip (readFlag (ParamId::snapshotVisible));

    addChildComponent (hintBar);
    hintBar.setAlwaysOnTop (true);
    addAndMakeVisible (mainView);
    chooser->setComponentID (chooserComponentId);
    addChildComponent (*chooser);
    // a closed chooser lies under the main view
    mainView.setAlwaysOnTop (true);
    addAndMakeVisible (resizeCorner);
    resizeCorner.setAlwaysOnTop (true);

    // each call applies the current value; the first window size comes from these
    for (auto id : { ParamId::meterChooserPanelOpened,
                     ParamId::mouseOverEditor,
                     ParamId::snapshotVisible,
                     ParamId::editorSize,
                     ParamId::hintsVisible })
        registrations.push_back (params.addNonAutomatableParamListener (this, id));
    registrations.push_back (params.addNonAutomatableParamListener (this, ParamId::openAudioPlayer, true));

    processor.addCommandListener (this);

    // With nested events on, pointer movement over any of these children reaches mouseEnter and
    // mouseExit, which set mouseOverEditor.
    for (auto* c : mouseWatchedChildren())
        c->addMouseListener (this, true);

    // Falls back to the design size with the chooser closed and no optional bands when the
    // listeners left the window with no size.
    if (getWidth() < 1 || getHeight() < 1)
        setSize (designWidth, menuBarHeight + mainViewHeight);

    animator.addActionListener (this);

    // resizing goes through our own corner and constrainer only
    setResizable (false, false);
}

Drak_PluginEditor::~Drak_PluginEditor()
{
    // The picker's listeners are removed before its window is reset.
    if (colourPicker != nullptr)
    {
        if (auto* picker = colourPicker->getPicker())
            picker->removeAllListeners();
        colourPicker.reset();
    }

    const auto reader = juce::qv::dsp_meter::currentReaderThreadId();
    nodes.unregisterReaderThreadOnNodePipelines (reader);
    processor.unregisterReaderThreadOnOwnPipelines (reader);

    animator.removeActionListener (this);
    animator.cancelAllAnimations();
    stopTimer (chooserTimerId);

    // The look-and-feel is detached before the lookAndFeel member is destroyed, while children may
    // still refer to it.
    setLookAndFeel (nullptr);
    // Clearing the handles removes the parameter listeners while this editor is still whole.
    registrations.clear();
    processor.removeCommandListener (this);

    for (auto* c : mouseWatchedChildren())
        c->removeMouseListener (this);

    processor.removeOpenEditor (this);
}

std::vector<juce::Component*> Drak_PluginEditor::mouseWatchedChildren()
{
    // Adding and removing the mouse listener both use this list, so they cover the same six
    // children.
    return { &menuBar, &snapshots, &hintBar, &resizeCorner, chooser.get(), &mainView };
}

bool Drak_PluginEditor::readFlag (int parameter) const
{
    return (bool) params.getNonAutomatableValue (parameter);
}

float Drak_PluginEditor::currentScale() const
{
    const auto stored = params.getNonAutomatableValue (ParamId::editorSize);
    if (isUsableScale (stored))
        return (float) (double) stored;

    // A stored value that is not usable falls back to the scale held in editor parameter
    // scaleParameterIndex.
    return (float) (double) getEditorParameter (scaleParameterIndex);
}

bool Drak_PluginEditor::hasOwnSize() const
{
    // Before the first mode is set, and during a corner drag, the window's size always counts as
    // its own.
    if (currentMode.height == 0 || resizeCorner.isApplyingDrag())
        return true;

    const auto scale = (double) currentScale();
    // Otherwise the size is the editor's own only when it equals the design size times the scale,
    // rounded as applySizeMode rounds. A host enlarging the window makes this false.
    return getWidth() == roundHalfEven (designWidth * scale)
           && getHeight() == roundHalfEven (currentMode.height * scale);
}

void Drak_PluginEditor::fitStoredScaleToDisplay()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // With no primary display, or an empty work area, the stored scale is left alone.
    if (display == nullptr || display->userArea.isEmpty())
        return;

    const auto opening = sizeModeFor (readFlag (ParamId::meterChooserPanelOpened),
                                      readFlag (ParamId::snapshotVisible),
                                      readFlag (ParamId::hintsVisible));
    const auto stored = (float) (double) params.getNonAutomatableValue (ParamId::editorSize);
    // Room for the host's frame is taken off the top before fitting.
    const auto area = display->userArea.withTrimmedTop (hostFrameHeight);
    // Never goes below minimumScale, so on a very small display the window can still be larger
    // than the area.
    const auto fitting =
        juce::jmax (minimumScale, scaleToFit (stored, opening.height, area.getWidth(), area.getHeight()));

    // Only ever shrinks: a stored scale smaller than the display allows is kept.
    if (fitting < stored)
        params.setNonAutomatableValue (nullptr, ParamId::editorSize, (double) fitting);
}

//==============================================================================
void Drak_PluginEditor::WindowConstrainer::resizeStart()
{
    // Both rectangles are captured once per drag, so checkBounds measures the change from the
    // drag's start.
    windowAtStart = editor.getBounds();
    layoutAtStart = editor.getLayoutBounds().withPosition (windowAtStart.getPosition());
}

void Drak_PluginEditor::WindowConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                        const juce::Rectangle<int>&,
                                                        const juce::Rectangle<int>& limits,
                                                        bool isStretchingTop,
                                                        bool isStretchingLeft,
                                                        bool isStretchingBottom,
                                                        bool isStretchingRight)
{
    // a host's size is the host's to choose; the window fits its layout into it
    if (! editor.getResizeCorner().isApplyingDrag())
        return;

    // the corner drags the laid-out area, which is smaller where a host kept a larger window
    bounds =
        layoutAtStart.withSize (layoutAtStart.getWidth() + bounds.getWidth() - windowAtStart.getWidth(),
                                layoutAtStart.getHeight() + bounds.getHeight() - windowAtStart.getHeight());
    // The base class then applies the aspect ratio and limits to the layout rectangle. Example: a
    // host keeps a 1000×700 window around an 800×560 layout. A drag to 1040×700 becomes 840×560
    // before the aspect ratio and limits are applied.
    ComponentBoundsConstrainer::checkBounds (bounds,
                                             layoutAtStart,
                                             limits,
                                             isStretchingTop,
                                             isStretchingLeft,
                                             isStretchingBottom,
                                             isStretchingRight);
}

//==============================================================================
void Drak_PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
}

void Drak_PluginEditor::resized()
{
    // A size the window did not ask for is no scale the user chose: the bands keep theirs, or get
    // one at which they fit, and nothing is stored.
    const auto ownSize = hasOwnSize();
    // With its own size, the scale is read from the width. Otherwise the current scale is fitted
    // into the window, and the bands use the top-left area at that scale.
    const auto s = ownSize ? (float) getWidth() / (float) designWidth
                           : scaleToFit (currentScale(), currentMode.height, getWidth(), getHeight());
    layoutBounds = ownSize ? getLocalBounds()
                           : juce::Rectangle<int> (roundHalfEven (designWidth * (double) s),
                                                   roundHalfEven (currentMode.height * (double) s));
    const auto W = layoutBounds.getWidth(), H = layoutBounds.getHeight();

    // During a chooser transition the scale is neither published nor stored, and the main view and
    // chooser keep their bounds, so nothing jumps while the window grows or shrinks.
    if (! chooserTransition)
    {
        setEditorParameter (nullptr, 1, (double) s);
        setEditorParameter (nullptr, 2, 10.0 * (double) s);
        setEditorParameter (nullptr, 3, (double) s);

        // Stored with this editor as the source; only a size the window chose for itself is
        // written back.
        if (ownSize)
            params.setNonAutomatableValue (this, ParamId::editorSize, (double) s);
    }

    // Each band is scaled and rounded on its own. At s 1.5, each height is its design height times
    // 1.5, rounded half to even.
    const auto corner = roundHalfEven (cornerSize * (double) s);
    resizeCorner.setBounds (W - corner, H - corner, corner, corner);
    menuBar.setBounds (0, 0, W, roundHalfEven (menuBarHeight * (double) s));
    snapshots.setBounds (0, menuBar.getBottom(), W, roundHalfEven (snapshotsHeight * (double) s));

    if (! chooserTransition)
    {
        const auto snapshotsShown = readFlag (ParamId::snapshotVisible);
        const auto top = snapshotsShown ? snapshots.getBottom() : menuBar.getBottom();
        mainView.setBounds (0, top, W, roundHalfEven (mainViewHeight * (double) s));

        // The chooser is placed in design units and scaled by its transform, so its position and
        // size are both multiplied by s.
        chooser->setBounds (0,
                            chooserTop (readFlag (ParamId::meterChooserPanelOpened), snapshotsShown),
                            designWidth,
                            chooserHeight);
        chooser->setTransform (juce::AffineTransform::scale (s));
    }

    const auto hints = roundHalfEven (hintBarHeight * (double) s);
    // Pinned to the bottom of the laid-out area, on top of whatever band lies there.
    hintBar.setBounds (0, H - hints, W, hints);
}

void Drak_PluginEditor::applySizeMode (bool chooserOpened,
                                       bool snapshotsVisible,
                                       bool hintsVisible,
                                       float scale)
{
    const auto wanted = sizeModeFor (chooserOpened, snapshotsVisible, hintsVisible);
    const auto modeChanged = wanted.mode != currentMode.mode;

    // Limits change only with the mode. The aspect ratio is the mode's design width to its height,
    // and the size may range from half to twice the mode's design size.
    if (modeChanged)
    {
        currentMode = wanted;

        if (auto* limits = getConstrainer())
        {
            limits->setFixedAspectRatio ((double) designWidth / (double) wanted.height);
            limits->setSizeLimits (designWidth / 2,
                                   roundHalfEven (0.5 * wanted.height),
                                   designWidth * 2,
                                   roundHalfEven (2.0 * wanted.height));
        }
    }

    // NaN fails both tests
    if (scale >= minimumScale && scale <= maximumScale)
    {
        // The target is the design size at this scale, for example twice the design width at scale
        // 2.
        const auto width = roundHalfEven ((double) designWidth * (double) scale);
        const auto height = roundHalfEven ((double) wanted.height * (double) scale);

        // When the size already matches, setSize would not call resized. So a mode change, or a
        // layout that differs from the window, calls resized directly.
        if (getWidth() != width || getHeight() != height)
            setSize (width, height);
        else if (modeChanged || layoutBounds != getLocalBounds())
            resized(); // a host kept this size for the window before: the bands now fill it
    }
}

void Drak_PluginEditor::updateEditorSize()
{
    // the chosen scale: the one shown differs while a host keeps a window of its own size
    const auto scale = getNumEditorParameters() > scaleParameterIndex ? currentScale() : 0.0f;

    // A scale of 0 is passed when the editor parameters do not yet reach scaleParameterIndex.
    applySizeMode (readFlag (ParamId::meterChooserPanelOpened),
                   readFlag (ParamId::snapshotVisible),
                   readFlag (ParamId::hintsVisible),
                   scale);
}

//==============================================================================
void Drak_PluginEditor::setChooserOpened (bool opened, bool animate)
{
    // Without animation the chooser shows or hides and the window resizes at once. The chooser is
    // then moved to the top given by the stored flags.
    if (! animate)
    {
        const auto snapshotsShown = readFlag (ParamId::snapshotVisible);
        const auto hintsShown = readFlag (ParamId::hintsVisible);
        const auto scale = currentScale();

        chooser->setVisible (opened);
        applySizeMode (opened, snapshotsShown, hintsShown, scale);
        chooser->setTopLeftPosition (
            0,
            chooserTop (readFlag (ParamId::meterChooserPanelOpened), readFlag (ParamId::snapshotVisible)));
        return;
    }

    // A running slide of the chooser, if any, marks this call as a reversal.
    auto* running = animator.findTask (chooser.get());

    // Opening from rest: the window grows first and the slide comes later.
    if (opened && running == nullptr)
    {
        chooser->setVisible (true);

        const auto snapshotsShown = readFlag (ParamId::snapshotVisible);
        const auto hintsShown = readFlag (ParamId::hintsVisible);
        const auto scale = currentScale();

        // the window grows under the chooser, which stays where it is until timer 0 slides it
        chooserTransition = true;
        applySizeMode (true, snapshotsShown, hintsShown, scale);
        chooserTransition = false;

        // After chooserDelayMs, timerCallback starts the opening slide.
        startTimer (chooserTimerId, chooserDelayMs);
        return;
    }

    // a reversal takes as long as the part of the slide it undoes
    auto duration = chooserSlideMs;
    // Example: closing 120 ms into an opening slide slides the chooser back over 120 ms.
    if (running != nullptr)
    {
        duration = running->elapsedMs;
        animator.cancelAnimation (chooser.get());
    }

    slideChooser (duration);
}

void Drak_PluginEditor::slideChooser (int durationMs)
{
    // The target top comes from the stored flags, not from the argument of the call that started
    // the slide.
    const juce::Rectangle<int> target (
        0,
        chooserTop (readFlag (ParamId::meterChooserPanelOpened), readFlag (ParamId::snapshotVisible)),
        designWidth,
        chooserHeight);

    animator.animateComponent (chooser.get(), target, durationMs, false, true, 1.0f, 0.0, 0.0, 0.0f);
}

void Drak_PluginEditor::timerCallback (int timerId)
{
    if (timerId != chooserTimerId)
        return;

    // Stopped at once, so the timer fires once per start.
    stopTimer (chooserTimerId);

    // Opened: the pause after the window grew has ended, so the slide starts from the chooser's
    // current alpha.
    if (readFlag (ParamId::meterChooserPanelOpened))
    {
        chooser->setVisible (true);

        const juce::Rectangle<int> target (
            0,
            chooserTop (readFlag (ParamId::meterChooserPanelOpened), readFlag (ParamId::snapshotVisible)),
            designWidth,
            chooserHeight);

        animator.animateComponent (chooser.get(),
                                   target,
                                   chooserSlideMs,
                                   false,
                                   true,
                                   chooser->getAlpha(),
                                   0.0,
                                   0.0,
                                   0.0f);
        return;
    }

    // Closed: the closing slide has ended and the pause has passed. The chooser hides and the
    // window shrinks under chooserTransition, so the bands keep their place.
    const auto snapshotsShown = readFlag (ParamId::snapshotVisible);
    const auto hintsShown = readFlag (ParamId::hintsVisible);
    const auto scale = currentScale();

    chooser->setVisible (false);
    chooserTransition = true;
    applySizeMode (false, snapshotsShown, hintsShown, scale);
    chooserTransition = false;
}

void Drak_PluginEditor::actionListenerCallback (const juce::String& message)
{
    using Animator = juce::QvVBlankComponentAnimator;
    const auto type = Animator::getAnimationEventType (message);
    // Cancelled slides count too. The flag check stops a closing slide that was reversed into an
    // opening from shrinking the window.
    const auto endsAMove =
        type == Animator::animEnd || type == Animator::animCancelled || type == Animator::animAllCancelled;

    // the end of a closing slide: the window shrinks after the pause
    if (endsAMove && message.contains (chooserComponentId) && ! readFlag (ParamId::meterChooserPanelOpened))
        startTimer (chooserTimerId, chooserDelayMs);
}

//==============================================================================
void Drak_PluginEditor::showSnapshotStrip (bool shown)
{
    snapshots.setVisible (shown);

    auto& strip = snapshots.getStrip();
    // When hidden, the strip is moved up by its own height, out of its parent's view.
    strip.setTopLeftPosition (0, shown ? 0 : -strip.getHeight());
    strip.setVisible (shown);
    // 0 marks the strip as shown, 1 as hidden.
    snapshots.stripState = shown ? 0 : 1;

    if (snapshots.changeCallback)
        snapshots.changeCallback();
}

void Drak_PluginEditor::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    switch (index)
    {
        case ParamId::mouseOverEditor:
            resizeCorner.setVisible ((bool) value);
            break;

        case ParamId::editorSize:
            // a scale the window cannot take leaves it as it is; only the mode's limits follow
            if (isUsableScale (value))
                setEditorParameter (nullptr, scaleParameterIndex, (double) (float) (double) value);
            // Host resizing is switched off again each time a new scale arrives.
            setResizable (false, false);
            updateEditorSize();
            break;

        case ParamId::snapshotVisible:
            // The window takes its new mode first, then the strip is shown or hidden; the hint bar
            // below does the same.
            updateEditorSize();
            showSnapshotStrip ((bool) value);
            break;

        case ParamId::hintsVisible:
            updateEditorSize();
            hintBar.setVisible ((bool) value);
            break;

        case ParamId::openAudioPlayer:
            mainView.setVisible (! (bool) value);
            break;

        case ParamId::meterChooserPanelOpened:
            // A flag change here always opens or closes the chooser without animation.
            setChooserOpened ((bool) value, false);
            break;

        default:
            break;
    }
}

bool Drak_PluginEditor::handleCommand (const juce::QvCommand& command)
{
    // Returns true only for setVersionCommand and reports every other command as not handled.
    return command.identifier == setVersionCommand;
}

//==============================================================================
void Drak_PluginEditor::setMouseOver (bool isOver)
{
    // The parameter is written only when the state changes, so moving between children does not
    // rewrite it each time.
    if (pointerOverEditor == isOver)
        return;

    pointerOverEditor = isOver;
    params.setNonAutomatableValue (nullptr, ParamId::mouseOverEditor, isOver);
}

void Drak_PluginEditor::mouseEnter (const juce::MouseEvent&) { setMouseOver (true); }

void Drak_PluginEditor::mouseExit (const juce::MouseEvent&) { setMouseOver (false); }

//==============================================================================
void Drak_PluginEditor::openColourPicker (DrakColourPicker::Listener* listener, juce::Colour startColour)
{
    // Any open picker window is destroyed before the new one is made, so at most one exists.
    colourPicker.reset();
    colourPicker = std::make_unique<DrakColourPickerWindow> (processor, this);

    if (auto* picker = colourPicker->getPicker())
    {
        picker->removeAllListeners();
        picker->setCurrentColour (startColour, false);

        if (listener != nullptr)
        {
            picker->addChangeListener (listener);

            if (auto* swatch = listener->getPickerSwatch())
            {
                // The listener's swatch, if there is one, is marked active and repainted before it
                // is attached.
                swatch->active = true;
                swatch->repaint();
                picker->attachSwatch (swatch);
            }
        }
    }

    // The picker is 150 high at scale 1, and its width is 5.125 times the height: 150 by 769
    // (768.75 rounded).
    const auto height = roundHalfEven (150.0 * (double) currentScale());
    colourPicker->centreAroundComponent (this, roundHalfEven (5.125 * height), height);
    colourPicker->setAlwaysOnTop (true);
    colourPicker->toFront (true);

    // called last by the window's close routine; nothing of the window is used after it
    colourPicker->onCloseWindowFunc = [this] { colourPicker.reset(); };
}
