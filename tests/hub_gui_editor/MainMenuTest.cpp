// The bar's main menu (with and without Shift), the commands its items post, results that come
// after the bar has gone, and the "showDeviceSelector" command.

#include "MenuBarFixture.h"

namespace
{
using namespace qvtest;
using namespace qvtest::gui;

using MainMenuTest = MenuBarFixture;

TEST_F (MainMenuTest, ItemsWithAndWithoutShift)
{
    const juce::StringArray plain { "15 Recall hardware settings",
                                    "16 Load Drak 1.0 settings",
                                    "--",
                                    "100 Plugin version: 1.0.0.19 (off)" };
    const juce::StringArray shifted { "15 Recall hardware settings",
                                      "16 Load Drak 1.0 settings",
                                      "--",
                                      "300 Save preset to file...",
                                      "301 Load preset from file...",
                                      "302 Set version string to 1.0.0",
                                      "--",
                                      "100 Plugin version: 1.0.0.19 (off)" };

    for (const bool shift : { false, true, false })
    {
        // The state the window system reported last, as the bar reads it.
        juce::ModifierKeys::currentModifiers =
            shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        bar->openMenu();
        ASSERT_NE (bar->getMainMenu(), nullptr);
        EXPECT_EQ (describeMenu (*bar->getMainMenu()), shift ? shifted : plain);

        auto* window = openedMenuWindow();
        ASSERT_NE (window, nullptr);
        writeRender (render (*window), shift ? "main_menu_shift" : "main_menu");
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    }

    // Dismissed menus post nothing.
    EXPECT_TRUE (postedCommands().isEmpty());
}

TEST_F (MainMenuTest, ItemIdsPostTheirCommands)
{
    const std::vector<std::pair<int, const char*>> cases {
        { 15, "revertHardwareSettings" },
        { 16, "Load Drak 1 preset" },
        { 300, "Save hidden preset" },
        { 301, "Load hidden preset" },
        { 302, "Set version to initial" },
        { 100, nullptr },
        { 0, nullptr },
        { -1, nullptr },
    };

    for (const auto& [id, command] : cases)
    {
        recorder.names.clear();
        bar->handleMenuResult (id);
        EXPECT_EQ (postedCommands(), command != nullptr ? juce::StringArray (command) : juce::StringArray())
            << id;
    }
}

TEST_F (MainMenuTest, AChosenItemReachesTheBarOnlyWhileItExists)
{
    // Picks the first item with the keyboard, as a user would.
    const auto chooseFirstItem = []
    {
        auto* window = openedMenuWindow();
        ASSERT_NE (window, nullptr);
        window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    };

    bar->openMenu();
    chooseFirstItem();
    EXPECT_EQ (postedCommands(), juce::StringArray ("revertHardwareSettings"));

    recorder.names.clear();
    bar->openMenu();
    chooseFirstItem();
    bar.reset(); // before the menu's result is delivered
    pumpPending();
    EXPECT_TRUE (postedCommands().isEmpty());
}

TEST_F (MainMenuTest, ShowDeviceSelectorOpensTheChooserOnceAndIsAlwaysTaken)
{
    set (Drak_ParamId::shouldBeConnected, false);
    auto unit = plugIdentifiedUnit (*backend, deviceManager(), 61u); // a chooser without rows shows no window

    const juce::QvCommand command (juce::QvCommandIds::showDeviceSelector);
    ASSERT_EQ (bar->getDeviceChooser(), nullptr);
    EXPECT_TRUE (bar->handleCommand (command));
    ASSERT_NE (bar->getDeviceChooser(), nullptr);
    EXPECT_EQ (describeMenu (*bar->getDeviceChooser()).size(), 1);
    EXPECT_NE (openedMenuWindow(), nullptr);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpPending();

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE (bar->handleCommand (command));
        EXPECT_EQ (openedMenuWindow(), nullptr) << "nothing opened again";
    }
    EXPECT_FALSE (bar->handleCommand (juce::QvCommand (juce::QvCommandIds::paste)));

    // Posted, it is taken by the bar: neither the processor nor an earlier listener sees it.
    hub->postCommand (std::make_unique<juce::QvCommand> (juce::QvCommandIds::showDeviceSelector));
    EXPECT_TRUE (postedCommands().isEmpty());
    EXPECT_FALSE (hub->hasPendingCommand());
}
} // namespace
