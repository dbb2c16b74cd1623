/*
 * Builds the fixed panel used by screens without a meter. The constructor registers the single
 * test-switch row, labels the switch and makes its changes do nothing, and lets the back button
 * close the panel. attachTo gives a gear button the job of opening it and puts both on the screen.
 * resized derives the card, title bar and switch from the back button's place and the margin.
 */
#include "QVTL_TestSwitchPanel.h"

QVTL_TestSwitchPanel::QVTL_TestSwitchPanel (Drak_ScreenInterface& screen,
                                            Drak_ParamsManager* manager,
                                            Look l,
                                            const juce::String& titleText,
                                            const juce::String& rowLabel)
    : QVTL_SettingsPanelFrame (screen, manager, l)
{
    title = titleText;
    rows.push_back ({ rowLabel, &testSwitch, 2.0f });

    testSwitch.setLabels ({ "A", "B" });
    // The empty handler means that changing position reaches no parameter.
    testSwitch.onChange = [] {};
    backButton.onClick = [this] { close(); };

    addAndMakeVisible (testSwitch);
    addAndMakeVisible (backButton);
}

void QVTL_TestSwitchPanel::attachTo (juce::Component& screen, QVTL_SettingsButton& gear)
{
    gear.onClick = [this] { open(); };
    screen.addAndMakeVisible (gear);
    // The panel is added hidden; it shows only once the gear calls open().
    screen.addChildComponent (*this);

    screen.setAlwaysOnTop (true);
    setAlwaysOnTop (true);

    // The screen is registered as a mouse listener of the gear, the panel and all their children,
    // so pointer events over them still reach the screen's handlers.
    gear.addMouseListener (&screen, true);
    addMouseListener (&screen, true);
}

void QVTL_TestSwitchPanel::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    outlineThickness = 1.0f;
    cornerSize = 5.0f;

    // Only the intro's card look draws into the outline; it is kept for every look alike.
    rebuildOutline();

    backButton.setBounds (120, 10, 40, 40);

    // For a 1000 x 600 panel: card (170, 10, 660, 580), title bar (180, 20, 640, 40), switch at x
    // 830 - 100 - 10 = 720 and y 60 + 10 = 70.
    const auto cardX = (float) juce::roundToInt ((float) backButton.getRight() + margin);
    const auto cardY = (float) juce::roundToInt (margin);
    card = { cardX, cardY, w - 2.0f * cardX, h - 2.0f * cardY };
    titleBar = { card.getX() + margin, card.getY() + margin, card.getWidth() - 2.0f * margin, 40.0f };
    // The title bar's x is 180 here, so the label starts at 180 or at 190.
    labelColumn = labelAtTitleBar ? (float) juce::roundToInt (titleBar.getX()) : 190.0f;

    const auto switchWidth = 50 * testSwitch.getNumPositions();
    testSwitch.setBounds (juce::roundToInt (card.getRight() - (float) switchWidth - margin),
                          juce::roundToInt (titleBar.getBottom() + margin),
                          switchWidth,
                          40);
}
