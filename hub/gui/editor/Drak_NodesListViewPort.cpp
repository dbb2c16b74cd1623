/*
 * Builds the node list's chooser view: a juce::Viewport scrolling the node-list panel, with a bar
 * along the bottom holding the name-sort buttons and a hidden hub-reset label. The bar's two
 * toggle buttons call the panel's sortBoxes and write the chosen mode (0 none, 1 ascending, 2
 * descending) to a non-automatable parameter. The bar also listens to that parameter and sets the
 * buttons from any value that arrives. The reset label shows only while the pointer is in the bar
 * with Alt and the command key held, and a click on it asks the processor's nodes manager for a
 * link refresh.
 */
#include "Drak_NodesListViewPort.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "hub/gui/screens/Drak_EditorServices.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <cmath>

namespace
{
namespace ParamId = Drak_ParamId;

// All bar text is measured at this one 12 pt font, so the widths from widthOf match what the
// labels and buttons draw.
juce::Font barFont() { return juce::Font (12.0f); }

int widthOf (const juce::String& text, float factor)
{
    // Rounds up the text's width times a padding factor. With factor 1.1 a 100 px text gets 110
    // px; with 3.0 a 10 px button text gets a 30 px button.
    return (int) std::ceil (barFont().getStringWidthFloat (text) * factor);
}
} // namespace

//==============================================================================
Drak_NodesListViewPort::ButtonsBar::SortingButton::SortingButton (const juce::String& buttonText)
    : juce::TextButton (buttonText)
{
    // Clicking flips the toggle state before onClick runs, so sortButtonClicked sees the state the
    // click has just set.
    setClickingTogglesState (true);
    setToggleable (true);
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff111111));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff444444));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffaaaaaa));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
}

// Hover and press are ignored: only the toggle state picks the fill and text colours set in the
// constructor.
void Drak_NodesListViewPort::ButtonsBar::SortingButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto on = getToggleState();
    g.fillAll (findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));
    g.setFont (juce::Font (fontHeight));
    g.setColour (findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
Drak_NodesListViewPort::ButtonsBar::ButtonsBar (Drak_NodesListViewPort& viewPort)
    : owner (&viewPort)
    , params (viewPort.getEditor().getParamsManager())
    , ascending (juce::String::fromUTF8 ("\t\xe2\x86\x91\t"))
    , descending (juce::String::fromUTF8 ("\t\xe2\x86\x93\t"))
{
    sortLabel.setText ("Sort by name: ", juce::dontSendNotification);
    sortLabel.setColour (juce::Label::textColourId, QVTL_RoleColours[QVTL_RoleColourId::plainText]);
    sortLabel.setColour (juce::Label::backgroundColourId,
                         QVTL_RoleColours[QVTL_RoleColourId::plainBackground]);
    sortLabel.setEditable (false);
    addAndMakeVisible (sortLabel);

    // Each button passes its partner and its mode number, 1 or 2, which is both the sortRows mode
    // and the stored parameter value.
    ascending.onClick = [this] { sortButtonClicked (ascending, descending, 1); };
    descending.onClick = [this] { sortButtonClicked (descending, ascending, 2); };
    addAndMakeVisible (ascending);
    addAndMakeVisible (descending);

    resetLabel.setText ("Reset HUB", juce::dontSendNotification);
    resetLabel.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    resetLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xffaaaa00));
    resetLabel.setColour (juce::Label::outlineColourId, juce::Colour (0xffaaaa00));
    resetLabel.setEditable (false);
    // The label takes no clicks, so a press on it reaches the bar's mouseDown, which tests the
    // label's bounds itself.
    resetLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (resetLabel);

    // The handle is kept so that the destructor can remove the listener.
    registration = params.addNonAutomatableParamListener (this, ParamId::chooserSortNodesByName);
}

// Drops the listener first, while the buttons it would set still exist.
Drak_NodesListViewPort::ButtonsBar::~ButtonsBar() { registration.reset(); }

void Drak_NodesListViewPort::ButtonsBar::sortButtonClicked (SortingButton& button,
                                                            SortingButton& other,
                                                            int mode)
{
    // A button has just been switched on. Both boxes are sorted, the mode is stored, and the
    // partner is cleared quietly so that its onClick does not run.
    if (button.getToggleState())
    {
        owner->getPanel().sortBoxes (mode);
        params.setNonAutomatableValue (nullptr, ParamId::chooserSortNodesByName, mode);
        other.setToggleState (false, juce::dontSendNotification);
        return;
    }

    // Switching one button off while the other is on changes nothing. Mode 0 is stored only when
    // both buttons end up off.
    if (other.getToggleState())
        return;

    // back to no sort: the rows stay where they are
    auto& panel = owner->getPanel();
    for (auto* box : { panel.getStereoBox(), panel.getMonoBox() })
    {
        if (box != nullptr)
        {
            // Absent boxes are skipped. Each present box gets mode 0 and an animated layout of its
            // rows in their current order.
            box->setSortMode (0);
            box->layOut (true);
        }
    }

    params.setNonAutomatableValue (nullptr, ParamId::chooserSortNodesByName, 0);
}

void Drak_NodesListViewPort::ButtonsBar::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    if (index != ParamId::chooserSortNodesByName)
        return;

    // Any other number, 0 included, leaves both buttons off. dontSendNotification keeps onClick,
    // and with it any sort, from running.
    const auto mode = (int) value;
    ascending.setToggleState (mode == 1, juce::dontSendNotification);
    descending.setToggleState (mode == 2, juce::dontSendNotification);
}

void Drak_NodesListViewPort::ButtonsBar::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff111100)); }

void Drak_NodesListViewPort::ButtonsBar::resized()
{
    const auto w = getWidth(), h = getHeight();

    sortLabel.setFont (barFont());
    sortLabel.setJustificationType (juce::Justification::centredLeft);
    sortLabel.setBounds (0, 0, widthOf (sortLabel.getText(), 1.1f), h);

    // Buttons take two thirds of the bar height and are centred in it: with a 30 px bar they are
    // 20 px high at y 5.
    const auto buttonHeight = 2 * h / 3;
    const auto buttonY = juce::roundToInt ((h - buttonHeight) / 2.0);
    auto x = sortLabel.getRight();
    // The buttons sit side by side right after the label, each three times its text width.
    for (auto* button : { &ascending, &descending })
    {
        button->fontHeight = 12.0f;
        const auto width = widthOf (button->getButtonText(), 3.0f);
        button->setBounds (x, buttonY, width, buttonHeight);
        x += width;
    }

    const auto resetWidth = widthOf (resetLabel.getText(), 1.1f);
    // The reset label keeps 40 px from the right edge and 3 px from the top and bottom.
    resetLabel.setBounds (w - resetWidth - 40, 3, resetWidth, h - 6);
}

bool Drak_NodesListViewPort::ButtonsBar::resetKeysHeld (const juce::ModifierKeys& modifiers) noexcept
{
    return modifiers.isAltDown() && modifiers.isCommandDown();
}

void Drak_NodesListViewPort::ButtonsBar::mouseEnter (const juce::MouseEvent& e)
{
    pointerInside = true;

    // Only keys held on entry arm a click. Pressing them later shows the label through
    // modifierKeysChanged but leaves resetArmed unchanged.
    if (resetKeysHeld (e.mods))
    {
        resetArmed = true;
        resetLabel.setVisible (true);
    }
}

void Drak_NodesListViewPort::ButtonsBar::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    resetLabel.setVisible (pointerInside && resetKeysHeld (modifiers));
}

void Drak_NodesListViewPort::ButtonsBar::mouseExit (const juce::MouseEvent&)
{
    // Leaving the bar disarms the reset and hides it in one step.
    pointerInside = false;
    resetArmed = false;
    resetLabel.setVisible (false);
}

void Drak_NodesListViewPort::ButtonsBar::mouseDown (const juce::MouseEvent& e)
{
    // A press counts only when the reset is armed and the press falls inside the label. The
    // position is converted to the bar's coordinates, so presses that arrive through child
    // components are compared correctly.
    if (! resetArmed || ! resetLabel.getBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;

    // false, doing nothing, while a refresh runs
    owner->getEditor().getProcessor().getNodesManager().startLinkRefresh();
}

//==============================================================================
Drak_NodesListViewPort::Drak_NodesListViewPort (Drak_EditorServices& owner)
    : editor (owner), panel (owner), bar (*this)
{
    // false: the viewport shows the panel without owning it, since the panel is a member destroyed
    // with this component.
    viewport.setViewedComponent (&panel, false);
    addAndMakeVisible (viewport);
    addAndMakeVisible (bar);
    bar.setAlwaysOnTop (true);
}

Drak_NodesListViewPort::~Drak_NodesListViewPort() = default;

void Drak_NodesListViewPort::resized()
{
    const auto w = getWidth(), h = getHeight();

    // The viewport gets everything above the 30 px bar.
    viewport.setBounds (0, 0, w, h - barHeight);

    // the panel's new height can bring or take away the vertical scroll bar, and so the width
    for (int pass = 0; pass < 2; ++pass)
    {
        // Example: the first pass sizes the panel to the full width, but its height then needs a
        // scroll bar, so the visible width shrinks. A second pass then sizes the panel to the
        // narrower width. At most two passes run.
        const auto visibleWidth = viewport.getMaximumVisibleWidth();
        panel.setSize (visibleWidth, panel.heightForWidth (visibleWidth));

        if (viewport.getMaximumVisibleWidth() == visibleWidth)
            break;
    }

    // The bar is inset 6 px on each side.
    bar.setBounds (6, h - barHeight, w - 12, barHeight);
}
