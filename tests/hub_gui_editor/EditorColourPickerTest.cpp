// The window's one colour picker: opened for one caller at a time, sized by the scale, and gone
// with the window.

#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
struct SwatchOwner : DrakColourPicker::Listener
{
    // Counts the picker's change notifications and hands the picker this owner's swatch.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    DrakColourPicker::ColourSwatchButton* getPickerSwatch() noexcept override { return &swatch; }

    DrakColourPicker::ColourSwatchButton swatch;
    int changes = 0;
};

class EditorColourPicker : public EditorFixture
{
protected:
    DrakColourPicker& picker()
    {
        // The expectation is non-fatal, so a test that gets no window here fails without stopping.
        auto* window = editor().getColourPickerWindow();
        EXPECT_NE (window, nullptr);
        return *window->getPicker();
    }
};

TEST_F (EditorColourPicker, ASecondCallLeavesOneWindowAttachedToTheSecondCaller)
{
    auto& ed = openEditor();
    SwatchOwner first, second;

    ed.openColourPicker (&first, juce::Colour (0xffff0000));
    juce::Component::SafePointer<DrakColourPickerWindow> firstWindow (ed.getColourPickerWindow());
    ASSERT_NE (firstWindow, nullptr);
    // Opening the picker for an owner marks that owner's swatch active.
    EXPECT_TRUE (first.swatch.active);

    ed.openColourPicker (&second, juce::Colour (0xff0000ff));
    // The second call destroys the first window; its SafePointer reads null. Only the second
    // caller's swatch stays attached.
    EXPECT_EQ (firstWindow, nullptr) << "the first window is gone";
    ASSERT_NE (ed.getColourPickerWindow(), nullptr);
    EXPECT_FALSE (first.swatch.active);
    EXPECT_TRUE (second.swatch.active);
    EXPECT_EQ (picker().getNumAttachedSwatches(), 1);
    // The picker's current colour is the palette entry at its selected index.
    EXPECT_EQ (picker().getCurrentColour(),
               juce::Colour (DrakColourPicker::swatchColours[(size_t) picker().getSelectedIndex()]));

    // Passing true makes the picker notify its owner. The notice arrives only after the message
    // loop runs, hence the pump. It reaches only the attached second owner, once.
    picker().setCurrentColour (juce::Colour (0xff00ff00), true);
    ASSERT_TRUE (qvtest::pumpUntil ([&] { return second.changes > 0; }));
    EXPECT_EQ (second.changes, 1);
    EXPECT_EQ (first.changes, 0);
}

TEST_F (EditorColourPicker, IsCentredOnTheWindowAtTheSizeOfItsScale)
{
    for (const auto& [scale, width, height] :
         { std::tuple { 1.0, 769, 150 }, { 1.5, 1153, 225 }, { 0.5, 384, 75 } })
    {
        SCOPED_TRACE (scale);
        set (ParamId::editorSize, scale);
        auto& ed = openEditor();
        ed.openColourPicker (nullptr, juce::Colour (0xff98cfc9));

        auto* window = ed.getColourPickerWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getWidth(), width);
        EXPECT_EQ (window->getHeight(), height);
        EXPECT_EQ (window->getBounds().getCentre(), ed.getScreenBounds().getCentre());
        EXPECT_TRUE (window->isAlwaysOnTop());
        // With a null caller the picker opens with no swatch attached.
        EXPECT_EQ (picker().getNumAttachedSwatches(), 0) << "no client";
        closeEditor();
    }
}

TEST_F (EditorColourPicker, AnEditorThatIsNotTheActiveOneGetsAPickerOfItsScale)
{
    // as an LV2 wrapper builds it
    set (ParamId::editorSize, 1.5);
    // The editor is built directly, so the processor has no active editor. The picker must still
    // take its scale, 1.5, from the stored parameter.
    std::unique_ptr<juce::AudioProcessorEditor> built (hub.createEditor());
    ASSERT_EQ (hub.getActiveEditor(), nullptr);
    auto& ed = dynamic_cast<Drak_PluginEditor&> (*built);

    ed.openColourPicker (nullptr, juce::Colour (0xff98cfc9));
    auto* window = ed.getColourPickerWindow();
    ASSERT_NE (window, nullptr);
    auto* picker = window->getPicker();
    ASSERT_NE (picker, nullptr) << "a picker, not an empty window";
    EXPECT_FLOAT_EQ (picker->getEditorScale(), 1.5f);
    EXPECT_EQ (window->getBounds().getWidth(), 1153);
    EXPECT_EQ (window->getBounds().getHeight(), 225);
    // the picker fills the window inside its border
    EXPECT_EQ (picker->getBounds(),
               window->getContentComponentBorder().subtractedFrom (window->getLocalBounds()));
}

TEST_F (EditorColourPicker, ClosingTheWindowOrTheEditorLeavesNothingBehind)
{
    SwatchOwner owner;
    // The desktop's component count is compared at the end, so no picker window may be left
    // registered.
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();

    // the picker closes itself: the editor forgets it
    auto& ed = openEditor();
    ed.openColourPicker (&owner, juce::Colour (0xffff0000));
    // The close is asked of the window itself; the editor's pointer is only cleared after the
    // message loop runs.
    ed.getColourPickerWindow()->requestClose();
    ASSERT_TRUE (qvtest::pumpUntil ([&] { return ed.getColourPickerWindow() == nullptr; }));
    EXPECT_FALSE (owner.swatch.active);

    // the editor closes with the picker open
    ed.openColourPicker (&owner, juce::Colour (0xffff0000));
    juce::Component::SafePointer<DrakColourPickerWindow> window (ed.getColourPickerWindow());
    // Closing the editor must destroy its open picker window and deactivate the owner's swatch.
    closeEditor();
    EXPECT_EQ (window, nullptr);
    EXPECT_FALSE (owner.swatch.active);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);
    // Pending messages are flushed so that a late change notice to the closed owner would show up
    // in its count.
    qvtest::pumpPending();
    EXPECT_EQ (owner.changes, 0);
}
} // namespace
