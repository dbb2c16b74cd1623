/*
 * Builds the hub's top bar on QvMainMenu. The constructor creates and wires the preset controls,
 * toggles, command buttons and brightness slider, registers for eight parameters, the processor's
 * commands and the device manager's list, then sizes the bar and takes the hidden base controls
 * out. Parameter callbacks copy values into the controls, while control actions write parameters
 * or post commands to the processor. Each popup menu is built new on every opening and discarded
 * before it is replaced. The destructor removes the registrations, discards the menus and releases
 * the device-manager reference last.
 */
#include "Drak_MenuBar.h"

#include "gui_toolkit/QVTL_FlatSlider.h"
#include "gui_toolkit/QvRounding.h"
#include "gui_toolkit/QvToolkitSymbols.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"

#include <cmath>

namespace
{
namespace ParamId = Drak_ParamId;

using juce::QvCommandIds::showDeviceSelector;

// The parameters the bar follows, in the order it registers on them.
constexpr int listenedIds[] = { ParamId::isConnected,
                                ParamId::canUndo,
                                ParamId::canRedo,
                                ParamId::canPaste,
                                ParamId::selectedPreset,
                                ParamId::openAudioPlayer,
                                ParamId::meterChooserPanelOpened,
                                ParamId::screenBrightness };

using juce::qv::roundHalfEven;
} // namespace

Drak_MenuBar::Drak_MenuBar (Drak_MenuBarHost& editorToUse)
    : editor (editorToUse)
    , processor (editorToUse.getProcessor())
    , params (processor.getDrakParamsManager())
    , deviceHolder (Drak_HidManager::acquireReference())
{
    buildPresetControls();
    buildToggleButtons();
    wireMenuButtons();
    buildBrightnessSlider();

    // Hidden before the listeners and the first refresh run; they are taken out as children at the
    // end.
    for (auto* hidden : getHiddenControls())
        hidden->setVisible (false);

    // One handle per id, kept for the bar's lifetime and cleared first in the destructor.
    listenerHandles.reserve (std::size (listenedIds));
    for (const auto id : listenedIds)
        listenerHandles.push_back (params.addNonAutomatableParamListener (this, id));

    processor.addCommandListener (this);
    // Without a manager nothing is watched and getDeviceList reports an empty list.
    if (deviceHolder != nullptr && deviceHolder->manager != nullptr)
        deviceHolder->manager->addConnectionListListener (this);

    // Sets the USB button from the list as it is now, before any change has been reported.
    connectionListChanged();
    // Gives the bar's own buttons the current menu colours.
    lookAndFeelChanged();
    setSize (100, 25);

    // Taken out last, after sizing; resized repeats this on every layout.
    for (auto* hidden : getHiddenControls())
        removeChildComponent (hidden);
}

void Drak_MenuBar::buildPresetControls()
{
    namespace symbols = juce::qv::symbols;

    previousPresetButton.setShape (symbols::leftArrow());
    presetNameButton.setText (defaultPresetName);
    nextPresetButton.setShape (symbols::rightArrow());
    addAndMakeVisible (previousPresetButton);
    addAndMakeVisible (presetNameButton);
    addAndMakeVisible (nextPresetButton);

    previousPresetButton.onClick = [this] { selectPreviousPreset(); };
    presetNameButton.onClick = [this] { openPresetMenu(); };
    nextPresetButton.onClick = [this] { selectNextPreset(); };

    // Scanned at construction so the arrows have a list before the preset menu is first opened.
    rescanPresets();
}

void Drak_MenuBar::buildToggleButtons()
{
    using juce::MenuBarButton;

    referenceAudioButton.setText ("Select Reference Audio");
    meterChooserButton.setShape (juce::qv::symbols::meterChooser());
    for (MenuBarButton* toggle :
         std::initializer_list<MenuBarButton*> { &referenceAudioButton, &meterChooserButton })
    {
        // Clicking flips the state before onClick runs, so the handlers below read the new state.
        toggle->setClickingTogglesState (true);
        toggle->setToggleable (true);
    }

    referenceAudioButton.onClick = [this] {
        // The bar names itself as the setter, as selectPreset does, so the change is not reported
        // back to it.
        params.setNonAutomatableValue (this, ParamId::openAudioPlayer, referenceAudioButton.getToggleState());
    };

    meterChooserButton.setHintParamId (params, ParamId::hintParamId, ParamId::meterChooserPanelOpened);
    meterChooserButton.onClick = [this]
    {
        const bool opened = meterChooserButton.getToggleState();
        // Here the editor's chooser listener is named as setter instead of the bar, and the editor
        // is then told directly.
        params.setNonAutomatableValue (editor.getChooserParamListener(),
                                       ParamId::meterChooserPanelOpened,
                                       opened);
        editor.setChooserOpened (opened, true);
    };
    addAndMakeVisible (meterChooserButton);
}

void Drak_MenuBar::wireMenuButtons()
{
    getListButton (undoButton).onClick = [this] { postCommand (juce::QvCommandIds::undo); };
    getListButton (redoButton).onClick = [this] { postCommand (juce::QvCommandIds::redo); };
    getListButton (copyButton).onClick = [this] { postCommand (juce::QvCommandIds::copy); };
    getListButton (pasteButton).onClick = [this]
    {
        // A click on the button's right part opens the paste menu instead of posting a plain
        // paste.
        if (getListButton (pasteButton).rightButtonActive)
            openPasteMenu();
        else
            postCommand (juce::QvCommandIds::paste);
    };
    getListButton (resetButton).onClick = [this] { postCommand (juce::QvCommandIds::resetPreset); };

    // Hovering the USB button puts usbHint into the hint parameter; leaving sets it to an empty
    // string. No setter is named.
    getUsbButton().onMouseEnterFunc = [this]
    { params.setNonAutomatableValue (nullptr, ParamId::hintDescription, juce::String (usbHint)); };
    getUsbButton().onMouseExitFunc = [this]
    { params.setNonAutomatableValue (nullptr, ParamId::hintDescription, juce::String()); };

    onSnapshotTitleClick = [this]
    {
        // Writes the inverse of the current value, so each title click flips SNAPSHOT VISIBLE.
        const bool visible = (bool) params.getNonAutomatableValue (ParamId::snapshotVisible);
        params.setNonAutomatableValue (this, ParamId::snapshotVisible, ! visible);
    };
    // Snapshot index changes are taken and do nothing.
    onSnapshotIndexChange = [] (int) {};
}

void Drak_MenuBar::buildBrightnessSlider()
{
    brightnessSlider.textFromValueFunction = [] (double value)
    { return juce::String (roundHalfEven (value)) + " %"; };
    brightnessSlider.valueFromTextFunction = [this] (const juce::String& typed)
    {
        auto text = typed;
        // When the typed text is rejected, the current value is returned, so the slider stays
        // where it is.
        if (QVTL_FlatSlider::evaluateValueText (text, "%"))
            return (double) (float) text.getDoubleValue();

        return brightnessSlider.getValue();
    };
    // Linear 0 to 100 percent in steps of 0.1.
    brightnessSlider.setRange (0.0, 100.0, 0.1);
    brightnessSlider.setSkewFactor (1.0);
    // Double-click reset is turned off.
    brightnessSlider.setDoubleClickReturnValue (false, 50.0, juce::ModifierKeys::commandModifier);
    brightnessSlider.onValueChange = [this]
    { params.setNonAutomatableValue (this, ParamId::screenBrightness, brightnessSlider.getValue()); };
    addAndMakeVisible (brightnessSlider);
}

Drak_MenuBar::~Drak_MenuBar()
{
    if (mainMenu != nullptr)
        mainMenu->setLookAndFeel (nullptr);
    // This closes every open popup in the process, not only the main menu.
    juce::PopupMenu::dismissAllActiveMenus();

    listenerHandles.clear();

    processor.removeCommandListener (this);
    if (deviceHolder != nullptr && deviceHolder->manager != nullptr)
        deviceHolder->manager->removeConnectionListListener (this);

    // Each menu is discarded in turn; a menu that was never opened is null and skipped.
    discardMenu (deviceChooser);
    discardMenu (presetMenu);
    discardMenu (pasteMenu);
    discardMenu (mainMenu);

    // Released last, after the list listener has been removed from the manager it holds.
    if (deviceHolder != nullptr)
        Drak_HidManager::releaseReference (*deviceHolder);
}

void Drak_MenuBar::discardMenu (std::unique_ptr<juce::PopupMenu>& menu)
{
    if (menu == nullptr)
        return;

    // The look is detached and all popups closed before the menu's items are cleared and the menu
    // is deleted.
    menu->setLookAndFeel (nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    menu->clear();
    menu.reset();
}

std::vector<juce::Component*> Drak_MenuBar::getHiddenControls()
{
    return { &getListButton (undoButton),
             &getListButton (redoButton),
             &getListButton (copyButton),
             &getListButton (pasteButton),
             &getListButton (resetButton),
             &previousPresetButton,
             &presetNameButton,
             &nextPresetButton,
             &snapshotTitleButton,
             &snapshotDownButton,
             &snapshotIndexButton,
             &snapshotUpButton };
}

void Drak_MenuBar::postCommand (const juce::String& name)
{
    // The command is handed over as a unique_ptr, so the processor's side owns it from here.
    processor.postCommand (std::make_unique<juce::QvCommand> (name));
}

//==============================================================================
void Drak_MenuBar::lookAndFeelChanged()
{
    // The default colours stay when the look is not a QvLookAndFeel.
    juce::QvLookAndFeel::MenuColours colours;
    if (auto* look = dynamic_cast<juce::QvLookAndFeel*> (&getLookAndFeel()))
        colours = look->menuColours;

    for (juce::MenuBarButton* own : std::initializer_list<juce::MenuBarButton*> { &previousPresetButton,
                                                                                  &presetNameButton,
                                                                                  &nextPresetButton,
                                                                                  &referenceAudioButton,
                                                                                  &meterChooserButton })
        own->juce::MenuBarButton::setColours (colours);

    repaint();
    // The base restyles its own controls after the bar's buttons.
    juce::QvMainMenu::lookAndFeelChanged();
}

void Drak_MenuBar::paint (juce::Graphics& g) { juce::QvMainMenu::paint (g); }

void Drak_MenuBar::resized()
{
    // Taken out again before the base lays out, so they never get a place in the layout.
    for (auto* hidden : getHiddenControls())
    {
        hidden->setVisible (false);
        if (hidden->getParentComponent() == this)
            removeChildComponent (hidden);
    }

    juce::QvMainMenu::resized();

    const int H = getHeight(), W = getWidth();
    const auto h = (float) H;
    const int r0 = getListButton (menuButton).getRight();
    const int x1 = getListButton (undoButton).getX();
    const int r5 = getListButton (resetButton).getRight();

    // The name is centred in the gap between the menu button and the undo button: with W = 1000,
    // r0 = 40 and x1 = 600, nameWidth is 170 and nameX is (560 - 170) / 2 + 40 = 235; the square
    // arrows sit on either side.
    const int nameWidth = (int) (0.17f * (float) W);
    const int nameX = (int) (((float) (x1 - r0) - 0.17f * (float) W) * 0.5f + (float) r0);
    presetNameButton.setBounds (nameX, 0, nameWidth, H);
    presetNameButton.setContentHeight (0.6f * h);
    previousPresetButton.setBounds (nameX - H, 0, H, H);
    nextPresetButton.setBounds (nameX + nameWidth, 0, H, H);
    previousPresetButton.setContentHeight (0.4f * h);
    nextPresetButton.setContentHeight (0.4f * h);

    // At H = 25, w is 10, so the slider is 160 x 10, at y 7, starting 110 right of the reset
    // button.
    const int w = roundHalfEven (0.4 * H);
    brightnessSlider.setBounds (r5 + 11 * w, (H - w) / 2, 16 * w, w);

    // The chooser is square, H wide, with 10 left between it and the USB button.
    const int chooserX = (int) ((float) getUsbButton().getX() - h - 10.0f);
    meterChooserButton.setBounds (chooserX, 0, H, H);
    meterChooserButton.setContentHeight (0.65f * h);

    // The text width at the full bar height, then the toggle's own font back as it was.
    const int textWidth = referenceAudioButton.getWidthForHeight (h);
    // Centred between the reset button and the chooser: with r5 = 300, chooserX = 900 and
    // textWidth = 200, x is 300 + (900 - 300 - 200) / 2 = 500.
    referenceAudioButton.setBounds (r5 + (chooserX - r5 - textWidth) / 2, 0, textWidth, H);
}

//==============================================================================
void Drak_MenuBar::openMenu()
{
    // Any earlier main menu is discarded first, so at most one exists at a time.
    discardMenu (mainMenu);
    mainMenu = std::make_unique<juce::PopupMenu>();

    // The modifier state the window system reported last, not a fresh query.
    const bool shift = juce::ModifierKeys::currentModifiers.isShiftDown();

    mainMenu->addItem (recallHardwareItem, "Recall hardware settings");
    mainMenu->addItem (loadDrak1Item, "Load Drak 1.0 settings");

    // The file and version-string items appear only if shift was down when the menu opened.
    if (shift)
    {
        mainMenu->addSeparator();
        mainMenu->addItem (savePresetItem, "Save preset to file...");
        mainMenu->addItem (loadPresetItem, "Load preset from file...");
        mainMenu->addItem (setVersionItem, "Set version string to 1.0.0");
    }

    mainMenu->addSeparator();
    // Added disabled, so it shows versionText but cannot be chosen.
    mainMenu->addItem (versionItem, juce::String ("Plugin version: ") + versionText, false);

    mainMenu->setLookAndFeel (&popupLook);
    // The callback holds a SafePointer, so a result that arrives after the bar is deleted is
    // dropped.
    mainMenu->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&getListButton (menuButton)),
                             [bar = juce::Component::SafePointer<Drak_MenuBar> (this)] (int result)
                             {
                                 if (bar != nullptr)
                                     bar->handleMenuResult (result);
                             });
}

void Drak_MenuBar::handleMenuResult (int itemId)
{
    switch (itemId)
    {
        case recallHardwareItem:
            postCommand (juce::QvCommandIds::revertHardwareSettings);
            break;
        case loadDrak1Item:
            postCommand (Drak_PluginInstance::loadDrak1PresetCommand);
            break;
        case savePresetItem:
            postCommand (Drak_PluginInstance::savePresetCommand);
            break;
        case loadPresetItem:
            postCommand (Drak_PluginInstance::loadPresetCommand);
            break;
        case setVersionItem:
            postCommand (setVersionCommand);
            break;
        // Dismissal (result 0) and any id without a case do nothing.
        default:
            break;
    }
}

void Drak_MenuBar::openPasteMenu()
{
    discardMenu (pasteMenu);
    pasteMenu = std::make_unique<juce::PopupMenu>();

    // The item's action runs after the menu has closed, possibly after the bar has gone.
    pasteMenu->addItem ("Paste to all snapshots",
                        [bar = juce::Component::SafePointer<Drak_MenuBar> (this)]
                        {
                            if (bar != nullptr)
                                bar->postCommand (juce::QvCommandIds::pasteToAll);
                        });
    pasteMenu->setLookAndFeel (&popupLook);
    // No result callback is given; the single item carries its own action.
    pasteMenu->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&getListButton (pasteButton)));
}

bool Drak_MenuBar::handleCommand (const juce::QvCommand& command)
{
    // Returning false leaves every other command to other listeners.
    if (command.identifier != showDeviceSelector)
        return false;

    // Only the first request opens the chooser; later ones are taken so nobody else acts on them.
    if (deviceChooser == nullptr)
        openDeviceSelector();

    return true;
}

//==============================================================================
void Drak_MenuBar::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    switch (index)
    {
        case ParamId::isConnected:
            // Only the connection comes from the parameter; the units flag stays as the button
            // already has it.
            setUsbState ((bool) value, getUsbButton().unitsAvailable);
            break;
        case ParamId::canUndo:
            getListButton (undoButton).setEnabled ((bool) value);
            break;
        case ParamId::canRedo:
            getListButton (redoButton).setEnabled ((bool) value);
            break;
        case ParamId::canPaste:
            getListButton (pasteButton).setEnabled ((bool) value);
            break;
        case ParamId::selectedPreset:
            showPresetName (value.toString());
            break;
        case ParamId::screenBrightness:
            // The three toggle and slider updates send no notification, so their onClick and
            // onValueChange handlers do not write the parameter back.
            brightnessSlider.setValue ((float) (double) value, juce::dontSendNotification);
            break;
        case ParamId::openAudioPlayer:
            referenceAudioButton.setToggleState ((bool) value, juce::dontSendNotification);
            break;
        case ParamId::meterChooserPanelOpened:
            meterChooserButton.setToggleState ((bool) value, juce::dontSendNotification);
            break;
        default:
            break;
    }
}

void Drak_MenuBar::connectionListChanged()
{
    // The reverse of the isConnected case: the connected flag stays and the units flag comes from
    // the current list.
    setUsbState (getUsbButton().connected, ! getDeviceList().empty());
}

void Drak_MenuBar::setUsbState (bool connected, bool unitsListed)
{
    auto& usb = getUsbButton();

    // A report that changes neither flag leaves the blinking's phase alone.
    if (connected == usb.connected && unitsListed == usb.unitsAvailable)
        return;

    // Both flags are set in one call, which picks the button's steady, blinking or idle mode.
    usb.setConnectionState (connected, unitsListed);
}
