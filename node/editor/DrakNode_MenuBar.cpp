/*
 * Trims the shared menu bar down to its main-menu button and rebuilds that button's popup on each
 * open. The constructor detaches the other buttons and the snapshot controls. resized places the
 * one remaining button. openMenu builds a fresh menu and sends its asynchronous result through a
 * safe pointer to handleMenuResult. The destructor detaches the menu from popupLook and closes any
 * menu still showing.
 */
#include "DrakNode_MenuBar.h"

#include "node/processor/DrakNodePluginInstance.h"

using namespace juce;

DrakNode_MenuBar::DrakNode_MenuBar (DrakNodeAudioProcessorEditor& editorToUse,
                                    DrakNodePluginInstance& processorToUse,
                                    DrakNodeParamsManager& paramsToUse)
    : editor (editorToUse), processor (processorToUse), params (paramsToUse)
{
    // The node shows the main-menu button alone: the other list buttons and the snapshot selector
    // are the hub's.
    for (int i = 1; i < menuButtons.size(); ++i)
    {
        // Index 0 is the main-menu button and stays; every later button is disabled as well as
        // taken out of the child list.
        menuButtons[i]->setEnabled (false);
        removeChildComponent (menuButtons[i]);
    }

    for (Component* c : std::initializer_list<Component*> { &snapshotTitleButton,
                                                            &snapshotDownButton,
                                                            &snapshotIndexButton,
                                                            &snapshotUpButton })
    {
        c->setEnabled (false);
        removeChildComponent (c);
    }

    // Replaced with callbacks that do nothing, so any call to them from the bar has no effect on
    // the node.
    onSnapshotIndexChange = [] (int) {};
    onSnapshotTitleClick = [] {};

    QvMainMenu::lookAndFeelChanged();
    setSize (100, 25);
}

DrakNode_MenuBar::~DrakNode_MenuBar()
{
    // Members go in reverse order of declaration, so popupLook is destroyed before menu; clearing
    // the look-and-feel here keeps the menu from referring to it.
    if (menu != nullptr)
        menu->setLookAndFeel (nullptr);
    PopupMenu::dismissAllActiveMenus();
}

void DrakNode_MenuBar::lookAndFeelChanged()
{
    repaint();
    QvMainMenu::lookAndFeelChanged();
}

void DrakNode_MenuBar::paint (Graphics& g) { QvMainMenu::paint (g); }

void DrakNode_MenuBar::resized()
{
    const int h = getHeight();
    // A square button as tall as the bar: at the 25-pixel height set in the constructor it is 25
    // by 25 with a content height of 17.5.
    auto& button = *menuButtons[menuButton];
    button.setBounds (0, 0, h, h);
    button.setContentHeight (0.7f * (float) h);
}

void DrakNode_MenuBar::openMenu()
{
    menu = std::make_unique<PopupMenu>();

    // Read through currentModifiers, so the Shift check can be given another source; the hidden
    // item and a separator go above the version line.
    if (currentModifiers().isShiftDown())
    {
        menu->addItem (setVersionItem, "Set version string to 1.0.0", true);
        menu->addSeparator();
    }

    // Added disabled, so the version line is shown but cannot be chosen.
    menu->addItem (versionItem, String ("Plugin version: ") + versionText, false);
    menu->setLookAndFeel (&popupLook);

    menu->showMenuAsync (PopupMenu::Options().withTargetComponent (menuButtons[menuButton]),
                         [bar = self] (int result)
                         {
                             if (bar != nullptr)
                                 bar->handleMenuResult (result);
                         });
}

// A dismissed menu reports 0, so only setVersionItem leads to any action.
void DrakNode_MenuBar::handleMenuResult (int itemId)
{
    if (itemId == setVersionItem)
        processor.postCommand (std::make_unique<QvCommand> (setVersionCommand));
}
