#pragma once

#include "MenuBarButtons.h"
#include "Qv_ComponentWithHint.h"

namespace juce
{
/** The strip along the top of both plug-ins' editors: the menu, undo and redo symbols, "Copy",
    "Paste", "Reset", the device (USB) button and a "Snapshot:" selector with a number between two
    arrows, laid out in proportion to the bar's height over a vertical gradient with a black
    bottom line. Derived bars add the behaviour through the three hooks and the callbacks.

    Thread contract: message thread only.
*/
class QvMainMenu : public Component
{
public:
    enum ListButton
    {
        menuButton,
        undoButton,
        redoButton,
        copyButton,
        pasteButton,
        resetButton,
        usbButton
    };

    QvMainMenu();
    ~QvMainMenu() override;

    void lookAndFeelChanged() override;
    void paint (Graphics& g) override;
    void resized() override;

    virtual void openMenu() {}
    virtual void handleMenuResult (int itemId) { ignoreUnused (itemId); }
    virtual void openDeviceSelector() {}

    MenuBarButton& getListButton (ListButton which) { return *menuButtons[(int) which]; }
    MenuBarUsbButton& getUsbButton() { return static_cast<MenuBarUsbButton&> (*menuButtons[usbButton]); }
    int getSnapshotIndex() const noexcept { return snapshotIndex; }

    std::function<void (int)> onSnapshotIndexChange;
    std::function<void()> onSnapshotTitleClick;

    Colour topColour, bottomColour;
    OwnedArray<MenuBarButton> menuButtons;
    Qv_ComponentWithHint<MenuBarTextButton> snapshotTitleButton;
    Qv_ComponentWithHint<MenuBarShapeButton> snapshotDownButton;
    Qv_ComponentWithHint<MenuBarTextButton> snapshotIndexButton;
    Qv_ComponentWithHint<MenuBarShapeButton> snapshotUpButton;

private:
    void stepSnapshotIndex (int step);

    int snapshotIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvMainMenu)
};

} // namespace juce
