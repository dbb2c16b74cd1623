/*
 * Lays out the node's editor at a design size of 512 x 366 and scales the menu bar and main view
 * by one factor, width / 512. resized writes that factor to the editor values and to "EDITOR
 * SIZE". A change of that parameter made elsewhere resizes the window through applyScale, after
 * usableScale has checked it. The mouse-over parameter, fed by mouse listeners on every child,
 * shows or hides the resize corner. install hands the processor a factory that builds this editor.
 */
#include "DrakNodeAudioProcessorEditor.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "node/params/DrakNodeParamIds.h"
#include "node/processor/DrakNodePluginInstance.h"

#include <cmath>

using namespace juce;

namespace
{
// The limits are the design size at scales 0.5 and 2 (256 x 183 and 1024 x 732), so they keep the
// same aspect ratio.
constexpr int minWidth = 256, minHeight = 183, maxWidth = 1024, maxHeight = 732;
constexpr double maxStoredScale = 16.0;
} // namespace

void DrakNodeAudioProcessorEditor::install() noexcept
{
    DrakNodePluginInstance::setEditorFactory (
        [] (DrakNodePluginInstance& processor, DrakNodeParamsManager& params) -> AudioProcessorEditor*
        { return new DrakNodeAudioProcessorEditor (processor, params); });
}

DrakNodeAudioProcessorEditor::DrakNodeAudioProcessorEditor (DrakNodePluginInstance& processorToUse,
                                                            DrakNodeParamsManager& paramsToUse)
    : QvPluginEditor (processorToUse)
    , node (processorToUse)
    , params (paramsToUse)
    , lookAndFeel (LookAndFeel_V4::getDarkColourScheme())
    , menuBar (*this, processorToUse, paramsToUse)
    , mainView (processorToUse, paramsToUse)
    , resizeCorner (this, getConstrainer())
{
    // These five calls fill editor values 0 to 4 in call order. resized rewrites values 1 to 3, so
    // their starting values hold only until the first layout.
    addEditorParameter (false);
    addEditorParameter (1.0);
    addEditorParameter (10.0);
    addEditorParameter (1.0);
    addEditorParameter (var());
    setScaleParameterIndex (1); // the colour picker sizes itself from it

    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (menuBar);
    addAndMakeVisible (mainView);
    addAndMakeVisible (resizeCorner);
    // These two stay above mainView, so the scaled view cannot cover them.
    menuBar.setAlwaysOnTop (true);
    resizeCorner.setAlwaysOnTop (true);

    // The listeners are added after the children exist, because the callback touches resizeCorner
    // and calls setSize.
    mouseOverListener = params.addNonAutomatableParamListener (this, DrakNodeParamId::isMouseOverEditor);
    sizeListener = params.addNonAutomatableParamListener (this, DrakNodeParamId::editorSize);
    node.addCommandListener (this);

    // Listening on every descendant matters: entering a child sends this editor a mouseExit, and
    // the child's mouseEnter that follows sets the flag back to true.
    for (Component* c : std::initializer_list<Component*> { &menuBar, &mainView, &resizeCorner })
        c->addMouseListener (this, true);

    // The size is set only when nothing has sized the editor yet, so it opens at scale 1. This
    // setSize also runs resized.
    if (getWidth() == 0 || getHeight() == 0)
        setSize (designWidth, designHeight);
}

DrakNodeAudioProcessorEditor::~DrakNodeAudioProcessorEditor()
{
    // The look and feel is detached before the lookAndFeel member is destroyed, after this body
    // ends.
    setLookAndFeel (nullptr);
    mouseOverListener.reset();
    sizeListener.reset();
    node.removeCommandListener (this);
    node.removeOpenEditor (this);

    for (Component* c : std::initializer_list<Component*> { &menuBar, &mainView, &resizeCorner })
        c->removeMouseListener (this);
}

float DrakNodeAudioProcessorEditor::usableScale (const var& storedScale)
{
    const auto v = (double) storedScale;
    // Values of 0, -1, 20 or infinity all give 1, while 1.5 is kept as it is.
    if (! std::isfinite (v) || v <= 0.0 || v > maxStoredScale)
        return 1.0f;
    return (float) v;
}

void DrakNodeAudioProcessorEditor::setMouseOver (bool isOver)
{
    // The value is written only when it actually changes, so listeners such as this editor's
    // corner toggle hear one call per transition.
    if ((bool) params.getNonAutomatableValue (DrakNodeParamId::isMouseOverEditor) != isOver)
        params.setNonAutomatableValue (nullptr, DrakNodeParamId::isMouseOverEditor, isOver);
}

void DrakNodeAudioProcessorEditor::mouseEnter (const MouseEvent&) { setMouseOver (true); }

void DrakNodeAudioProcessorEditor::mouseExit (const MouseEvent&) { setMouseOver (false); }

void DrakNodeAudioProcessorEditor::paint (Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
}

void DrakNodeAudioProcessorEditor::resized()
{
    const int W = getWidth(), H = getHeight();
    // The factor 0.001953125 is 1/512. A width of 768 gives s = 1.5, value 2 becomes 15 and the
    // corner becomes 30 px.
    const double s = W * 0.001953125;

    setEditorParameter (nullptr, 1, s);
    setEditorParameter (nullptr, 2, 10.0 * s);
    setEditorParameter (nullptr, 3, s);
    // If this write reaches this editor's own listener, applyScale sets the same width and a
    // height from the design aspect, for example 768 x 549 for s = 1.5, so a second pass changes
    // nothing.
    params.setNonAutomatableValue (this, DrakNodeParamId::editorSize, s);

    const int c = roundToInt (20.0 * s);
    resizeCorner.setBounds (W - c, H - c, c, c);

    const auto transform = AffineTransform::scale ((float) s);
    // The children keep their design bounds, and the transform alone scales them. mainView is 512
    // x 341 design units.
    menuBar.setBounds (0, 0, designWidth, menuBarHeight);
    menuBar.setTransform (transform);
    mainView.setBounds (0, menuBarHeight, designWidth, designHeight - menuBarHeight);
    mainView.setTransform (transform);
}

void DrakNodeAudioProcessorEditor::applyScale (float s)
{
    setEditorParameter (nullptr, 1, (double) s);
    // The host frame stays fixed. Resizing goes through resizeCorner, which was built on this
    // constrainer, so the limits and aspect ratio apply to corner drags.
    setResizable (false, false);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio (aspectRatio);
    // Not constrained: a stored scale outside the limits opens as stored.
    setSize (roundToInt ((float) designWidth * s), roundToInt ((float) designHeight * s));
}

void DrakNodeAudioProcessorEditor::nonAutomatableParamValueChanged (int index, const var& value)
{
    if (index == DrakNodeParamId::isMouseOverEditor)
        resizeCorner.setVisible ((bool) value);
    else if (index == DrakNodeParamId::editorSize)
        applyScale (usableScale (value));
}

bool DrakNodeAudioProcessorEditor::handleCommand (const QvCommand& command)
{
    // Taken so that it ends here; the node keeps its version.
    return command.identifier == DrakNode_MenuBar::setVersionCommand;
}
