/*
 * Builds one side's loudness screen: three readout groups, the loudness display, the property
 * controls, the play, pause, auto and reset buttons, and the settings tab. The buttons only write
 * the side's non-automatable parameters. parameterHook applies the changes of the heard parameters
 * to the readouts, the display and the transport buttons, so the screen shows the parameters
 * rather than the clicks. setLufsScreenType switches between a layout with the display's bars and
 * one with large readouts, and lays the screen out again. The constructor's set-up helpers run
 * before any listener is added.
 */
#include "QVTL_LufsScr.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "hub/gui/meters/MeterSlotHolder.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/LoudnessPlayState.h"
#include "shared_names/ScreenType.h"

namespace
{
namespace ParamId = Drak_ParamId;
using juce::qv::LoudnessPlayState;
using juce::qv::ScreenType;
using juce::qv::toInt;

// The transport row: the play button's x, and the top and height shared by the row's buttons.
constexpr int playX = 516, buttonsY = 17, buttonsHeight = 60;

// Variants 0 and 2 show the display's bars under the readouts. Variants 1 and 3 show large
// readouts with no display.
bool showsBars (int lufsScreenType) noexcept
{
    return lufsScreenType == toInt (ScreenType::loudnessVariant0)
           || lufsScreenType == toInt (ScreenType::loudnessVariant2);
}

bool showsLargeReadouts (int lufsScreenType) noexcept
{
    return lufsScreenType == toInt (ScreenType::loudnessVariant1)
           || lufsScreenType == toInt (ScreenType::loudnessVariant3);
}
} // namespace

//==============================================================================
QVTL_LufsScr::SettingsPanel::SettingsPanel (QVTL_LufsScr& screen)
    : QVTL_SwitchRowsPanel (screen, screen.processor.getDrakParamsManager(), "Loudness Settings")
{
    const auto s = screen.side;
    // Each row ties one of the side's loudness parameters to a switch with the labels listed.
    addRow ("Units", 2.0f, ParamId::lufsUnit.of (s), { "LUFS", "LKFS" });
    addRow ("EBU scale", 2.0f, ParamId::lufsEbuScale.of (s), { "+9", "+18" });
    addRow ("Show relative values [LU]", 1.5f, ParamId::lufsShowRelative.of (s), { "ok" });
    addRow ("LRA integration time", 1.75f, ParamId::lufsIntegrationTime.of (s), { "5s", "20s", "45s" });
    addRow ("Hold all warnings", 2.0f, ParamId::lufsHoldAllWarnings.of (s), { "ok" });
    followParameters();
}

//==============================================================================
QVTL_LufsScr::QVTL_LufsScr (Drak_PluginInstance& hub, int screenSide)
    : Drak_ScreenInterface (toInt (ScreenType::loudnessVariant2))
    , DragAndDropTarget_Meter (hub, juce::qv::meterSlotHolderOf (ParamId::lufsSlotA.of (screenSide)))
    , side (screenSide != 0 ? 1 : 0)
    , propertySlider (hub.getDrakParamsManager(), side)
    , propertyButton (hub.getDrakParamsManager(), side)
    , display (side, hub, integratedGroup, shortTermGroup, rangeGroup)
    , ids { ParamId::lufsPlay.of (side),
            ParamId::lufsAutoPlay.of (side),
            ParamId::lufsUnit.of (side),
            ParamId::lufsEbuScale.of (side),
            ParamId::lufsShowRelative.of (side),
            ParamId::lufsWarningColour.of (side),
            ParamId::lufsIntegrationTime.of (side),
            ParamId::lufsHoldAllWarnings.of (side),
            ParamId::resetLufs.of (side),
            ParamId::resetLufsTruePeak.of (side),
            ParamId::resetLufsMomentary.of (side) }
{
    // The controls are all set up and added before listenToParameters runs, so any change that is
    // heard finds every control in place.
    setUpReadouts();
    setUpPropertyControls();
    setUpResetCaption();
    setUpButtons();
    addControls();

    tab.addToScreen();

    // The destructor clears this look and feel again.
    tooltipWindow.setLookAndFeel (&tooltipLook);
    tooltipWindow.setOpaque (false);

    listenToParameters();
}

void QVTL_LufsScr::setUpReadouts()
{
    // Each group takes five texts by position. The integrated and short-term groups end in "LUFS",
    // which the unit parameter later replaces, and the range group ends in "LU".
    const std::array<const char*, 5> integratedTexts { "---", "---", "---", "INTEGRATED", "LUFS" },
        shortTermTexts { "---", "0", "0", "SHORT", "LUFS" }, rangeTexts { "---", "", "", "RANGE", "LU" };
    for (auto [group, texts] : { std::pair (&integratedGroup, integratedTexts),
                                 std::pair (&shortTermGroup, shortTermTexts),
                                 std::pair (&rangeGroup, rangeTexts) })
        for (int i = 0; i < (int) texts.size(); ++i)
            group->setText (i, texts[(size_t) i]);

    // A click on the integrated group either clears its warning or resets its readout (see
    // pressIntegrated). The other two groups reset their own readouts.
    integratedGroup.onMouseDown = [this] (const juce::MouseEvent&) { pressIntegrated(); };
    shortTermGroup.onMouseDown = [this] (const juce::MouseEvent&) { display.resetBasicB(); };
    rangeGroup.onMouseDown = [this] (const juce::MouseEvent&) { display.resetBasicC(); };
}

void QVTL_LufsScr::setUpPropertyControls()
{
    propertyButton.titleLabel.setColour (juce::Label::textColourId, QVTL_GuiColours[QVTL_GuiColourId::text]);
    propertyButton.hintLabel.setText ("PUSH TO CHANGE", juce::dontSendNotification);
    propertyButton.hintLabel.setColour (juce::Label::textColourId,
                                        QVTL_GuiColours[QVTL_GuiColourId::dimText]);
    // The labels let clicks through, so a press anywhere on the property button reaches the
    // button.
    for (auto* label : { &propertyButton.titleLabel, &propertyButton.hintLabel })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        label->setInterceptsMouseClicks (false, false);
    }
    propertySlider.setOpaque (true);
}

void QVTL_LufsScr::setUpResetCaption()
{
    resetCaption.setText ("RESET", juce::dontSendNotification);
    resetCaption.setColour (juce::Label::textColourId, QVTL_GuiColours[QVTL_GuiColourId::text]);
    resetCaption.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    resetCaption.setFont (juce::Font (15.0f, juce::Font::bold));
    resetCaption.setJustificationType (juce::Justification::centredBottom);
    // The caption lets clicks through to whatever lies beneath it.
    resetCaption.setInterceptsMouseClicks (false, false);
}

void QVTL_LufsScr::setUpButtons()
{
    playButton.setName ("PLAY");
    pauseButton.setName ("PAUSE");
    autoButton.setName ("AUTO");
    for (juce::Button* b :
         { (juce::Button*) &playButton, (juce::Button*) &pauseButton, (juce::Button*) &autoButton })
    {
        // Clicking flips the toggle state first, so each click handler below reads the state after
        // the click.
        b->setToggleable (true);
        b->setClickingTogglesState (true);
    }

    // every listener hears the transport, this screen included: it follows the state it wrote
    playButton.onClick = [this]
    {
        // Play switched on starts a measurement, and play switched off (shown as "END" while
        // playing) stops it.
        const auto state =
            playButton.getToggleState() ? LoudnessPlayState::playing : LoudnessPlayState::stopped;
        params.setNonAutomatableValue (nullptr, ids.transport, toInt (state));
    };
    pauseButton.onClick = [this]
    {
        // Pause switched on pauses, and pause switched off resumes playing.
        const auto state =
            pauseButton.getToggleState() ? LoudnessPlayState::paused : LoudnessPlayState::playing;
        params.setNonAutomatableValue (nullptr, ids.transport, toInt (state));
    };
    autoButton.onClick = [this]
    { params.setNonAutomatableValue (this, ids.autoPlay, autoButton.getToggleState()); };
    // Flips the reset trigger, so each press is a change whatever the stored value was.
    resetButton.onClick = [this] {
        params.setNonAutomatableValue (nullptr,
                                       ids.reset,
                                       ! (bool) params.getNonAutomatableValue (ids.reset));
    };
}

// the screen hears the pointer over every control but the caption, which lets clicks through
void QVTL_LufsScr::addControls()
{
    // The display is added first, so it lies beneath the readout groups and buttons in z-order.
    for (juce::Component* c : { (juce::Component*) &display,
                                (juce::Component*) &propertySlider,
                                (juce::Component*) &propertyButton,
                                (juce::Component*) &playButton,
                                (juce::Component*) &pauseButton,
                                (juce::Component*) &autoButton,
                                (juce::Component*) &resetButton,
                                (juce::Component*) &resetCaption,
                                (juce::Component*) &integratedGroup,
                                (juce::Component*) &shortTermGroup,
                                (juce::Component*) &rangeGroup })
    {
        addAndMakeVisible (*c);
        if (c != &resetCaption)
            c->addMouseListener (this, true);
    }
}

void QVTL_LufsScr::listenToParameters()
{
    // Settings and transport parameters are registered plainly.
    for (auto id : { ids.autoPlay,
                     ids.transport,
                     ids.unit,
                     ids.ebuScale,
                     ids.relative,
                     ids.integrationTime,
                     ids.holdWarnings })
        registrations.push_back (params.addNonAutomatableParamListener (this, id));
    // The three reset triggers are registered with the extra flag set.
    for (auto id : { ids.reset, ids.truePeakReset, ids.momentaryReset })
        registrations.push_back (params.addNonAutomatableParamListener (this, id, true));
}

QVTL_LufsScr::~QVTL_LufsScr()
{
    // The handles go first. The tooltip window then drops its pointer to the look and feel, which
    // JUCE needs before a look and feel is destroyed.
    registrations.clear();
    tooltipWindow.setLookAndFeel (nullptr);
}

int QVTL_LufsScr::integrationTimeMsOf (int choice) noexcept
{
    // The choices 0, 1 and anything else give 5 s, 20 s and 45 s, matching the switch labels "5s",
    // "20s" and "45s".
    return choice == 0 ? 5000 : (choice == 1 ? 20000 : 45000);
}

void QVTL_LufsScr::setLufsScreenType (int t)
{
    // Setting the same type again does nothing and skips the re-layout.
    if (t == mLufsScreenType)
        return;

    mLufsScreenType = t;
    resized();
}

bool QVTL_LufsScr::showTypeInPlace (int type)
{
    // A type outside the loudness screens is refused and returns false, and the current layout is
    // kept.
    if (! juce::qv::isLoudnessScreen (juce::qv::toScreenType (type)))
        return false;

    setLufsScreenType (type);
    return true;
}

//==============================================================================
void QVTL_LufsScr::parameterHook (int index, const juce::var& value)
{
    if (index == ids.unit)
    {
        const auto unit = (int) value;
        // Only 0 (LUFS) and 1 (LKFS) are applied; other values leave the captions alone. The range
        // group keeps "LU".
        if (unit == 0 || unit == 1)
            for (auto* group : { &integratedGroup, &shortTermGroup })
            {
                group->setText (QVTL_LufsBasicComponent::bottomRight, unit == 0 ? "LUFS" : "LKFS");
                group->repaint();
            }
    }
    else if (index == ids.ebuScale)
    {
        display.renderBackground();
        const auto scale = (int) value;
        // Scale 0 sets the bars from -18 to +9 and scale 1 from -36 to +18, matching "+9" and
        // "+18". Other values keep the current range.
        if (scale == 0)
            display.setBarRange (-18.0f, 9.0f);
        else if (scale == 1)
            display.setBarRange (-36.0f, 18.0f);
    }
    else if (index == ids.relative)
    {
        display.renderBackground();
    }
    else if (index == ids.transport)
    {
        applyTransport ((int) value);
    }
    else if (index == ids.autoPlay)
    {
        autoButton.setToggleState ((bool) value, juce::dontSendNotification);
    }
    else if (index == ids.integrationTime)
    {
        const auto ms = integrationTimeMsOf ((int) value);
        // Only an actual change clears the slider's time parts and resets the display. A repeat of
        // the same time keeps the measurement.
        if (ms != integrationTimeMs)
        {
            propertySlider.clearTimeParts();
            display.resetAll();
            integrationTimeMs = ms;
        }
    }
    else if (index == ids.holdWarnings)
    {
        // Holding all warnings turns clearing them off, and the reverse.
        clearWarnings = ! (bool) value;
    }
    else if (index == ids.reset)
    {
        display.resetAll();
    }
    else if (index == ids.truePeakReset)
    {
        display.clearTruePeakMaximum();
    }
    else if (index == ids.momentaryReset)
    {
        display.clearMomentaryMaximum();
    }
}

void QVTL_LufsScr::setPlayWidth (int width) { playButton.setBounds (playX, buttonsY, width, buttonsHeight); }

void QVTL_LufsScr::applyTransport (int state)
{
    // The previous state is kept so that a move into playing can tell a fresh start from a resume.
    const auto previous = transportState;
    transportState = state;

    // Any state below playing counts as stopped: the button reads "PLAY" and is wide, and pause is
    // off, still and hidden.
    if (state < toInt (LoudnessPlayState::playing))
    {
        playButton.setName ("PLAY");
        setPlayWidth (playWideWidth);
        playButton.setToggleState (false, juce::dontSendNotification);
        pauseButton.setToggleState (false, juce::dontSendNotification);
        pauseButton.setEnabled (false);
        pauseButton.setBlinking (false);
        pauseButton.setVisible (false);
    }
    else if (state == toInt (LoudnessPlayState::playing))
    {
        // While playing the button reads "END" and is narrow, and pause is shown, enabled and not
        // blinking.
        playButton.setName ("END");
        setPlayWidth (playNarrowWidth);
        playButton.setToggleState (true, juce::dontSendNotification);
        pauseButton.setVisible (true);
        pauseButton.setToggleState (false, juce::dontSendNotification);
        pauseButton.setEnabled (true);
        pauseButton.setBlinking (false);

        // a new measurement starts from empty readouts; a resumed one keeps them
        if (previous == toInt (LoudnessPlayState::stopped))
            display.resetAll();
    }
    else if (state == toInt (LoudnessPlayState::paused))
    {
        // Paused keeps play on and narrow, and pause toggled on and blinking.
        playButton.setToggleState (true, juce::dontSendNotification);
        setPlayWidth (playNarrowWidth);
        pauseButton.setEnabled (true);
        pauseButton.setToggleState (true, juce::dontSendNotification);
        pauseButton.setBlinking (true);
    }
}

void QVTL_LufsScr::pressIntegrated()
{
    // With no warning shown, a click resets the integrated readout.
    if (! integratedGroup.isWarning())
    {
        display.resetBasicA();
        return;
    }

    integratedGroup.showWarning (false);
    // With a warning shown, the click clears it and stores the group's colour as RGB with the
    // alpha stripped. For example, 0xffcc3300 is stored as 0x00cc3300.
    params.setNonAutomatableValue (nullptr,
                                   ids.warningColour,
                                   (int) (integratedGroup.mainColour.getARGB() & 0x00ffffffu));
    integratedGroup.repaint();
}

//==============================================================================
void QVTL_LufsScr::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
}

void QVTL_LufsScr::resized()
{
    // The drop target lays out its own parts first.
    DragAndDropTarget_Meter::resized();

    const auto w = getWidth(), h = getHeight();
    tab.layOut (w, h);

    propertySlider.setBounds (206, buttonsY, 170, buttonsHeight);
    propertyButton.setBounds (381, 28, 108, 37);
    // The play width follows the current transport state, so re-layouts keep "PLAY" wide and "END"
    // narrow.
    setPlayWidth (transportState < toInt (LoudnessPlayState::playing) ? playWideWidth : playNarrowWidth);
    pauseButton.setBounds (578, buttonsY, 70, buttonsHeight);
    autoButton.setBounds (660, buttonsY, 60, buttonsHeight);
    // The reset button spans from 24 to 52 px right of the auto button, so its centre is 38 px
    // right of it.
    resetButton.setBounds (autoButton.getRight() + 24, 26, 28, 28);

    const auto captionWidth =
        (int) std::ceil (resetCaption.getFont().getStringWidthFloat (resetCaption.getText())) + 10;
    // The caption is its text width plus 10 px, centred 38 px right of the auto button, which
    // places it centred under the reset button.
    resetCaption.setBounds (autoButton.getRight() + 38 - captionWidth / 2, 54, captionWidth, 20);

    if (showsBars (mLufsScreenType))
    {
        // These fixed bounds assume a screen of 800 by 480. The display fills it, beneath the
        // groups.
        integratedGroup.setBounds (17, 250, 350, 215);
        shortTermGroup.setBounds (380, 250, 195, 215);
        rangeGroup.setBounds (588, 250, 195, 215);
        display.setBounds (0, 0, 800, 480);
        if (! display.isVisible())
            display.setVisible (true);
    }
    else if (showsLargeReadouts (mLufsScreenType))
    {
        if (display.isVisible())
            display.setVisible (false);

        // The groups start 13 px below the property slider. With the slider at y 17 and 60 px
        // tall, that is y 90.
        const auto b = propertySlider.getBottom();
        integratedGroup.setBounds (17, b + 13, 572, 375);
        shortTermGroup.setBounds (602, b + 13, 181, 181);
        rangeGroup.setBounds (602, b + 207, 181, 181);
    }
}

void QVTL_LufsScr::mouseMove (const juce::MouseEvent& e)
{
    // The drop target sees the move first.
    DragAndDropTarget_Meter::mouseMove (e);

    // the screen hears a move before its tab does, which then slides in
    if (! tab.isShown())
        DragAndDropTarget_Meter::mouseEnter (e);
}
