// The LED-bar meter screen: its type buttons, the slot drop that names and colours the meter, the
// settings panel's type switch and colour swatch, and renders of the five types.

#include "MeterScreenTestSupport.h"

#include "hub/gui/screens/QVTL_DorrScr.h"
#include "hub/gui/screens/QVTL_ScreenLayout.h"

#include <algorithm>
#include <memory>

namespace
{
using namespace metertest;
using namespace qvtest::gui;

struct LedBarScreen : MeterScreenFixture
{
    // Takes the fixture's services, not the hub the K-meter screen takes. It gets the same 800 by
    // 480 bounds.
    std::unique_ptr<QVTL_DorrScr> make (int side)
    {
        auto s = std::make_unique<QVTL_DorrScr> (services, side);
        s->setBounds (0, 0, 800, 480);
        return s;
    }
};

TEST_F (LedBarScreen, ATypeButtonWritesItsTypeForItsSideOnly)
{
    set (ParamId::ledBarType.left, 0);
    set (ParamId::ledBarType.right, 4);
    auto left = make (0);
    auto right = make (1);
    // Checks the screen type and name, the meter's area from the shared layout, and the fifth type
    // button's name and bounds.
    EXPECT_EQ (left->mScreenType, 15);
    EXPECT_EQ (left->getName(), "Dorrough window");
    EXPECT_EQ (left->meter.getBounds(), QVTL_ScreenLayout::meterArea());
    EXPECT_EQ (left->typeButtons[4].getName(), "280-E");
    EXPECT_EQ (left->typeButtons[4].getBounds(), juce::Rectangle<int> (352, 402, 60, 60));
    EXPECT_EQ (onButton (left->typeButtons), 0);

    // Recording starts after both screens exist, so only the writes caused by the click are
    // counted.
    EveryWrite writes (params);
    left->typeButtons[2].triggerClick();
    qvtest::pumpPending();

    EXPECT_EQ ((int) get (ParamId::ledBarType.left), 2);
    EXPECT_EQ ((int) get (ParamId::ledBarType.right), 4);
    // One write of the left type and none of the right. The click writes its own side only, and
    // the change that comes back is not written again.
    EXPECT_EQ (std::count (writes.ids.begin(), writes.ids.end(), ParamId::ledBarType.left), 1);
    EXPECT_EQ (std::count (writes.ids.begin(), writes.ids.end(), ParamId::ledBarType.right), 0);
    EXPECT_EQ (onButton (left->typeButtons), 2);
    EXPECT_EQ (onButton (right->typeButtons), 4);
    EXPECT_EQ (left->meter.getType(), 2) << "the meter follows";
    EXPECT_EQ (left->panel.typeSwitch.getSelectedIndex(), 2) << "the panel follows";
}

TEST_F (LedBarScreen, ATypeFromOutsideSelectsItsButtonAndSwitchWithoutWritingBack)
{
    auto left = make (0);
    auto right = make (1);
    set (ParamId::ledBarType.left, 1);

    struct Case
    {
        int id, value, button, selected;
    };
    // a value outside 0..4 leaves the buttons; the switch clamps it
    const Case cases[] = {
        { ParamId::ledBarType.right, 4, 4, 4 },   { ParamId::ledBarType.right, 7, 4, 4 },
        { ParamId::ledBarType.right, -1, 4, -1 }, { ParamId::ledBarType.right, 3, 3, 3 },
        { ParamId::ledBarType.right, 9, 3, 4 },   { ParamId::ledBarType.right, -5, 3, -1 },
    };

    // The cases run in order on the right screen. 7 leaves the buttons on 4 and clamps the switch
    // to 4; -1 leaves the buttons on 4 and the switch at -1. After 3, the value 9 leaves the
    // buttons on 3 with the switch at 4, and -5 leaves them on 3 with the switch at -1. The left
    // screen, set to 1 before the loop, must stay there throughout.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EveryWrite writes (params);
        set (c.id, c.value);
        EXPECT_EQ (onButton (right->typeButtons), c.button);
        EXPECT_EQ (right->panel.typeSwitch.getSelectedIndex(), c.selected);
        EXPECT_EQ (writes.ids, std::vector<int> { c.id }) << "nothing written back";
        EXPECT_EQ (onButton (left->typeButtons), 1);
        EXPECT_EQ (left->panel.typeSwitch.getSelectedIndex(), 1);
    }
}

TEST_F (LedBarScreen, TheTypeSwitchWritesTheTypeAndTheButtonsFollow)
{
    set (ParamId::ledBarType.right, 0);
    auto screen = make (1);

    // The positions run 1, 4, 0, so each press changes the type and the buttons must follow the
    // written value.
    for (const int position : { 1, 4, 0 })
    {
        press (screen->panel.typeSwitch, position);
        EXPECT_EQ ((int) get (ParamId::ledBarType.right), position);
        EXPECT_EQ (onButton (screen->typeButtons), position);
    }
}

TEST_F (LedBarScreen, ADropBindsTheSlotAndNamesAndColoursTheMeter)
{
    auto screen = make (0);
    EXPECT_EQ (screen->getSlotParamId(), ParamId::ledBarSlot.left);
    EXPECT_EQ (screen->getNameParamId(), ParamId::ledBarConfigName.left);
    EXPECT_EQ (screen->getColourParamId(), ParamId::ledBarConfigRgb.left);
    // Unlike the K-meter screen, this one has name and colour parameters, and the drop writes
    // both; it still has no stereo parameter.
    EXPECT_EQ (screen->getStereoParamId(), -1);

    // Kept so the check below can show that a drop on the left does not rename the right side.
    const auto rightName = get (ParamId::ledBarConfigName.right);
    drop (*screen, nodeEntry (0x4e02, "Bass", 0xff2040c0));

    EXPECT_EQ (juce::NodeEntry::fromVar (get (ParamId::ledBarSlot.left)).nodeId, 0x4e02);
    EXPECT_EQ (get (ParamId::ledBarConfigName.left).toString(), "Bass");
    // Reads the stored value as its 32 bits and forces the alpha on, so only the low 24 RGB bits
    // are compared with the node's colour.
    EXPECT_EQ ((juce::uint32) (int) get (ParamId::ledBarConfigRgb.left) | 0xff000000u, 0xff2040c0u);
    EXPECT_EQ (screen->panel.colourSwatch.getKeptColour(), juce::Colour (0xff2040c0)) << "the swatch follows";
    EXPECT_EQ (get (ParamId::ledBarConfigName.right), rightName);
}

TEST_F (LedBarScreen, ThePickerStartsAtTheKeptColourAndAPickWritesItsRgb)
{
    // Stored with an alpha of 0, yet the swatch must show it opaque, as 0xff123456.
    set (ParamId::ledBarConfigRgb.right, 0x00123456);
    auto screen = make (1);
    auto& swatch = screen->panel.colourSwatch;
    EXPECT_EQ (swatch.swatch.getColour(), juce::Colour (0xff123456)) << "an outside colour shows opaque";
    EXPECT_EQ (swatch.getBounds(), juce::Rectangle<int> (560, 160, 50, 40));

    // A press on the swatch opens one picker through the services, with this swatch as the
    // listener and the kept colour as the start.
    swatch.swatch.mouseDown (mouseEvent (swatch.swatch, { 5.0f, 5.0f }));
    EXPECT_EQ (services.pickersOpened, 1);
    EXPECT_EQ (services.pickerListener, &swatch);
    EXPECT_EQ (services.pickerStartColour, juce::Colour (0xff123456));

    EveryWrite writes (params);
    // The colour is picked with alpha 0x80. Only its low 24 bits are written, as an int, and the
    // swatch then shows those bits with full alpha.
    const auto picked = pick (swatch, juce::Colour (0x80e8b101));
    const auto rgb = (int) (picked.getARGB() & 0xffffffu);
    EXPECT_EQ (std::count (writes.ids.begin(), writes.ids.end(), ParamId::ledBarConfigRgb.right), 1);
    EXPECT_TRUE (get (ParamId::ledBarConfigRgb.right).isInt());
    EXPECT_EQ ((int) get (ParamId::ledBarConfigRgb.right), rgb) << "the RGB, no alpha";
    EXPECT_EQ (swatch.swatch.getColour().getARGB(), (juce::uint32) rgb | 0xff000000u);

    // the same colour again writes nothing
    writes.ids.clear();
    // Picking the colour already kept writes nothing.
    pick (swatch, picked);
    EXPECT_TRUE (writes.ids.empty());
}

TEST_F (LedBarScreen, Render)
{
    set (ParamId::ledBarConfigRgb.left, 0x0092ff);
    auto screen = make (0);

    const char* names[] = { "40A", "40B", "40C", "280D", "280E" };
    for (int type = 0; type < 5; ++type)
    {
        // a type chooses the source again, so the reading goes in after it
        set (ParamId::ledBarType.left, type);
        // On every refresh, the callback gives channel 0 a peak of -4 and channel 1 a peak of -9.
        screen->meter.getDataSource().mUpdateCallback = [] (QVTL_DorroughComponent::Record& r)
        {
            r.peak[0] = -4.0f;
            r.peak[1] = -9.0f;
        };
        // The meter is refreshed twelve times before rendering, so the render shows the reading
        // after many frames rather than after one.
        for (int frame = 0; frame < 12; ++frame)
            screen->meter.refresh();
        const auto image = render (*screen);
        writeRender (image, juce::String ("ledbar_") + names[type]);
        // Lit LEDs are counted as pixels with green over 150 and red under 200. Each type needs
        // more than 1000 of them inside the meter's bounds.
        EXPECT_GT (countPixels (image,
                                screen->meter.getBounds(),
                                [] (juce::Colour c) { return c.getGreen() > 150 && c.getRed() < 200; }),
                   1000)
            << "lit LEDs of type " << type;
    }

    drop (*screen, nodeEntry (0x4e02, "Bass", 0xff2040c0));
    writeRender (render (*screen), "ledbar_bound");

    // The pointer entering and a tab click open the panel. The animator is finished so the render
    // shows the panel fully open.
    ScreenPointer { *screen, screen->tab }.enter (mouseEvent (*screen, { 400.0f, 240.0f }));
    screen->tab.button.triggerClick();
    qvtest::pumpPending();
    finishAll (screen->animator);
    const auto open = render (*screen);
    writeRender (open, "ledbar_panel");
    EXPECT_GT (countColour (open, { 190, 110, 150, 90 }, juce::Colour (0xffe6dac6), 30), 60) << "row labels";
    const auto swatch = screen->panel.colourSwatch.getBounds().getCentre();
    // The pixel at the swatch's centre must match the colour the drop wrote, within a tolerance of
    // 60.
    EXPECT_TRUE (sameColour (pixelAt (open, swatch.x, swatch.y), juce::Colour (0xff2040c0), 60));
}
} // namespace
