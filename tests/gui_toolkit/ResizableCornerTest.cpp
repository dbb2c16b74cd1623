/*
 * Tests a drag-to-resize corner on two kinds of targets. On a framework plugin editor, a press
 * sets editor parameter 0 to true and the release sets it back to false. On a plain component with
 * its own constrainer, the corner only resizes. The test editor registers as a listener on
 * parameter 0 and records each value it receives, so a test can check the order of the gesture
 * marks. Drags are fed straight into the corner's mouse handlers with fixed points, and the
 * resulting bounds are checked against the limits.
 */
#include "QvGuiTestHarness.h"
#include "framework/plugin/QvPluginEditor.h"
#include "gui_toolkit/QVTL_ResizableCorner.h"

using namespace juce;
using namespace qvtest::gui;

namespace
{
struct Processor : QvPluginInstance
{
    Processor()
        : QvPluginInstance (std::make_unique<QvParamsManager>(),
                            BusesProperties().withOutput ("Output", AudioChannelSet::stereo()),
                            "QV Dialrack")
    {
    }

    bool hasEditor() const override { return true; }
    // Returns no editor; each test builds its Editor directly on the processor.
    AudioProcessorEditor* createEditor() override { return nullptr; }
};

struct Editor
    : QvPluginEditor
    , QvParamsManager::NonAutomatableParamListener
{
    // Parameter 0 starts false. The size limits run from 100 to 800, and the corner fills the
    // bottom-right 20 x 20 of the 400 x 300 editor.
    explicit Editor (QvPluginInstance& p) : QvPluginEditor (p)
    {
        addEditorParameter (false);
        handle = addEditorParameterListener (this, 0, true);
        setResizeLimits (100, 100, 800, 800);
        setSize (400, 300);
        addAndMakeVisible (corner);
        corner.setBounds (380, 280, 20, 20);
    }

    void nonAutomatableParamValueChanged (int index, const var& value) override
    {
        // Only parameter 0 is recorded, so dragStates holds one entry per gesture mark.
        if (index == 0)
            dragStates.push_back ((bool) value);
    }

    // Initialised after the QvPluginEditor base, so both this editor and its constrainer already
    // exist when they are passed in.
    QVTL_ResizableCorner corner { this, getConstrainer() };
    std::vector<bool> dragStates;
    QvParamsManager::NonAutomatableListenerHandle handle;
};

} // namespace

TEST (ResizableCorner, APressWithoutMovingMarksTheGestureAndKeepsTheSize)
{
    Processor processor;
    Editor editor (processor);

    const Point<float> at (15.0f, 15.0f);
    editor.corner.mouseDown (dragEvent (editor.corner, at, at));
    // The mark is already true while the button is held, before any movement.
    EXPECT_TRUE ((bool) editor.getEditorParameter (0));
    editor.corner.mouseUp (dragEvent (editor.corner, at, at));

    EXPECT_EQ (editor.dragStates, (std::vector<bool> { true, false }));
    EXPECT_EQ (editor.getBounds(), Rectangle<int> (0, 0, 400, 300));
}

TEST (ResizableCorner, ADragResizesThroughTheConstrainer)
{
    Processor processor;
    Editor editor (processor);

    const Point<float> at (15.0f, 15.0f);
    editor.corner.mouseDown (dragEvent (editor.corner, at, at));
    editor.corner.mouseDrag (dragEvent (editor.corner, at, at + Point<float> (50.0f, 20.0f)));
    // 400 + 50 by 300 + 20.
    EXPECT_EQ (editor.getBounds(), Rectangle<int> (0, 0, 450, 320));
    editor.corner.mouseDrag (dragEvent (editor.corner, at, at + Point<float> (-900.0f, -900.0f)));
    // A drag of -900 would go far below zero, so the constrainer holds the size at the 100 x 100
    // minimum.
    EXPECT_EQ (editor.getBounds(), Rectangle<int> (0, 0, 100, 100)) << "held at the limits";
    editor.corner.mouseUp (dragEvent (editor.corner, at, at));
    EXPECT_EQ (editor.dragStates, (std::vector<bool> { true, false }));
}

TEST (ResizableCorner, OutsideAFrameworkEditorItOnlyResizes)
{
    Component target;
    target.setSize (200, 100);
    ComponentBoundsConstrainer limits;
    limits.setSizeLimits (50, 50, 500, 500);
    QVTL_ResizableCorner corner (&target, &limits);
    target.addAndMakeVisible (corner);
    corner.setBounds (180, 80, 20, 20);

    const Point<float> at (5.0f, 5.0f);
    corner.mouseDown (dragEvent (corner, at, at));
    corner.mouseDrag (dragEvent (corner, at, at + Point<float> (30.0f, 40.0f)));
    corner.mouseUp (dragEvent (corner, at, at));
    // 200 + 30 by 100 + 40, within the 50 to 500 limits. With no editor parameter involved, the
    // bounds are the only effect.
    EXPECT_EQ (target.getBounds(), Rectangle<int> (0, 0, 230, 140));
}

TEST (ResizableCorner, DrawsTheLowerRightHalfInRed)
{
    Component target;
    // Built with a null constrainer; the corner is only sized and drawn here.
    QVTL_ResizableCorner corner (&target, nullptr);
    corner.setSize (30, 30);
    EXPECT_EQ (corner.getTriangle().getBounds(), Rectangle<float> (0.0f, 0.0f, 30.0f, 30.0f));

    const auto image = render (corner);
    writeRender (image, "resizable_corner");
    EXPECT_TRUE (sameColour (pixelAt (image, 25, 25), Colours::red));
    EXPECT_TRUE (sameColour (pixelAt (image, 4, 4), Colours::transparentBlack));
}
