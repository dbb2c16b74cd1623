// Pictures of the window to look at, in the modes and scales it opens in, with a few probes of
// where its bands lie.

#include "EditorTestSupport.h"

using namespace editortest;
using namespace qvtest::gui;

namespace
{
// Empty fixture subclass that only gives these render tests their own suite name. EditorFixture
// supplies the hub, the set/get helpers and openEditor, and it closes the window on tear-down.
class EditorRender : public EditorFixture
{
};

TEST_F (EditorRender, TheWindowInItsModesAtScalesOneAndAHalf)
{
    // One row per window mode, with the three band flags that lead to it: mode 1 has no bands, 2
    // the chooser, 3 the chooser and the snapshot strip, and 8 all three with the hint bar.
    struct Case
    {
        int mode;
        bool chooser, snapshots, hints;
    };

    for (const auto& c : { Case { 1, false, false, false },
                           Case { 2, true, false, false },
                           Case { 3, true, true, false },
                           Case { 8, true, true, true } })
    {
        // Each mode is drawn at full scale and at half scale, the smallest the window's
        // constrainer allows (its minimum width 612 is half of 1224).
        for (const auto scale : { 1.0, 0.5 })
        {
            SCOPED_TRACE (testing::Message() << "mode " << c.mode << " at " << scale);
            set (ParamId::meterChooserPanelOpened, c.chooser);
            set (ParamId::snapshotVisible, c.snapshots);
            set (ParamId::hintsVisible, c.hints);
            // The flags and the scale are written before openEditor because the window takes its
            // size mode and scale from the stored parameters when it is created. openEditor closes
            // the previous window, so each pass draws a new one.
            set (ParamId::editorSize, scale);
            auto& ed = openEditor();
            ASSERT_EQ (ed.getSizeMode(), c.mode);

            // Hint id 0 is written after the window opens, so the visible hint bar has something
            // to draw when the picture is taken.
            if (c.hints)
                set (ParamId::automatableHintParamId, 0);

            const auto image = render (ed);
            writeRender (image, "editor_mode_" + juce::String (c.mode) + "_scale_" + juce::String (scale));

            // the main view's frame lies right under the menu bar (or the strip)
            const auto mainTop = ed.getMainView().getY();
            // A pixel two rows below the main view's top must be opaque and differ from the pixel
            // two rows above. That shows the frame starts exactly at the view's y, under the menu
            // bar in mode 1 or 2, or under the strip in mode 3 or 8.
            EXPECT_EQ (pixelAt (image, 2, mainTop + 2).getAlpha(), 0xff);
            EXPECT_NE (pixelAt (image, 2, mainTop + 2), pixelAt (image, 2, mainTop - 2));

            if (c.hints)
            {
                // white text on black along the bottom
                const auto bar = ed.getHintBar().getBounds();
                // More than 20 pixels within tolerance 80 of white inside the bar's bounds count
                // as drawn text.
                EXPECT_GT (countColour (image, bar, juce::Colours::white, 80), 20);
            }
        }
    }
}

TEST_F (EditorRender, TheFramePictureAndTheHintBar)
{
    auto& ed = openEditor();
    const auto& picture = ed.getMainView().getFrame().getPicture();
    writeRender (picture, "frame_picture");
    // The quarter-size copy is only written out to be looked at; nothing checks it.
    writeRender (picture.rescaled (picture.getWidth() / 4, picture.getHeight() / 4), "frame_picture_quarter");

    set (ParamId::hintsVisible, true);
    set (ParamId::automatableHintParamId, 0);
    auto& bar = ed.getHintBar();
    const auto image = render (bar);
    writeRender (image, "hint_bar_engage");
    // At the fixture's stored scale 1.0 the bar keeps its full 1224 width and its unscaled 40-unit
    // height.
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1224, 40));
    EXPECT_GT (countColour (image, image.getBounds(), juce::Colours::white, 80), 50);
    // inkBounds against black with tolerance 40 gives the area of pixels that depart from the
    // black background, as in the menu bar's group check. The left edge of that area must lie
    // within the first 40 columns.
    EXPECT_EQ (inkBounds (image, juce::Colours::black, 40).getX() < 40, true)
        << "the text starts on the left";
}

TEST_F (EditorRender, ThePickerWindow)
{
    auto& ed = openEditor();
    ed.openColourPicker (nullptr, juce::Colour (0xff98cfc9));
    auto* window = ed.getColourPickerWindow();
    ASSERT_NE (window, nullptr);
    const auto image = render (*window);
    writeRender (image, "colour_picker_window");
    // The picker window's size does not depend on the colour it starts with; 769 x 150 is checked
    // as is.
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 769, 150));
}
} // namespace
