// The menu bar's device chooser: one row per unit the device manager lists, and the row buttons
// that connect this hub to a unit or disconnect it.

#include "Drak_MenuBar.h"

#include "gui_toolkit/QVTL_Colours.h"

#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"

namespace
{
namespace ParamId = Drak_ParamId;

} // namespace

//==============================================================================
Drak_MenuBar::DeviceComponent::DeviceComponent (Drak_MenuBar& bar,
                                                std::int64_t connectionIdToShow,
                                                bool disconnect,
                                                bool enabled)
    : juce::PopupMenu::CustomComponent (false), connectionId (connectionIdToShow)
{
    button.setButtonText (disconnect ? "DISCONNECT" : "CONNECT");

    // A button that cannot act is left out, so the row shows its text alone.
    if (enabled)
        addAndMakeVisible (button);
    button.setEnabled (enabled);

    if (disconnect)
    {
        button.onClick = [&bar] { bar.disconnectFromUnit(); };
        thisHubsUnit = enabled;
    }
    else
    {
        button.onClick = [&bar, id = connectionId] { bar.connectToUnit (id); };
    }
}

Drak_MenuBar::DeviceComponent::~DeviceComponent() = default;

juce::String Drak_MenuBar::DeviceComponent::getText() const
{
    return juce::String (rowTextPrefix) + juce::String (connectionId);
}

void Drak_MenuBar::DeviceComponent::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 400;
    idealHeight = 25;
}

void Drak_MenuBar::DeviceComponent::resized() { button.setBounds (getWidth() - 80, 2, 78, getHeight() - 4); }

void Drak_MenuBar::DeviceComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (isItemHighlighted())
    {
        juce::ColourGradient gradient (QVTL_RoleColours[QVTL_RoleColourId::menuHighlightTop],
                                       0.0f,
                                       0.0f,
                                       QVTL_RoleColours[QVTL_RoleColourId::menuHighlightBottom],
                                       0.0f,
                                       h,
                                       false);
        gradient.addColour (0.5, QVTL_RoleColours[QVTL_RoleColourId::menuHighlightMiddle]);
        g.setGradientFill (gradient);
        g.fillRect (0.0f, 2.0f, w, h - 4.0f);
    }

    g.setFont (15.0f);
    g.setColour (thisHubsUnit ? QVTL_RoleColours[QVTL_RoleColourId::unitAccent]
                              : QVTL_RoleColours[QVTL_RoleColourId::menuText]);
    g.drawText (getText(), 10, 0, getWidth() - 10, getHeight(), juce::Justification::centredLeft, true);
}

//==============================================================================
Drak_MenuBar::DeviceList Drak_MenuBar::getDeviceList() const
{
    if (deviceHolder == nullptr || deviceHolder->manager == nullptr)
        return {};

    return deviceHolder->manager->getDeviceList();
}

void Drak_MenuBar::openDeviceSelector() { showDeviceChooser (getDeviceList()); }

void Drak_MenuBar::showDeviceChooser (const DeviceList& units)
{
    if (deviceChooser != nullptr)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        deviceChooser->clear();
    }
    else
    {
        deviceChooser = std::make_unique<juce::PopupMenu>();
        deviceChooserLook.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff303030));
        deviceChooserLook.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1e1e1e));
        deviceChooser->setLookAndFeel (&deviceChooserLook);
    }

    const auto* link = processor.getHardwareLink();

    // Item ids count the rows from 1: a connection identifier is 64 bits wide and may be 0, which
    // as an id would read as "nothing chosen". The row keeps the identifier itself.
    int itemId = 0;
    for (const auto& unit : units)
    {
        // A unit whose identifier is not read yet is being identified: it cannot be connected.
        const bool identified = unit.connectionId != juce::HidDevice::unknownConnectionId;
        const bool open = unit.status == Drak_HidManager::statusOpen;
        const bool enabled = open ? (link != nullptr && link->isOwnBridge (unit.listener))
                                  : (unit.status == Drak_HidManager::statusFree && identified);

        deviceChooser->addCustomItem (
            ++itemId,
            std::make_unique<DeviceComponent> (*this, unit.connectionId, open, enabled),
            nullptr,
            {});
    }

    deviceChooser->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&getUsbButton()));
}

void Drak_MenuBar::closeDeviceChooser()
{
    if (deviceChooser == nullptr)
        return;

    juce::PopupMenu::dismissAllActiveMenus();
    deviceChooser->clear();
}

void Drak_MenuBar::connectToUnit (std::int64_t connectionId)
{
    params.setNonAutomatableValue (nullptr, ParamId::shouldBeConnected, true);
    params.setNonAutomatableValue (nullptr, ParamId::connectedDeviceSn, (juce::int64) connectionId);

    // Connected elsewhere: that bridge goes first, and the step attaches once the processor has
    // heard that it is gone.
    if ((bool) params.getNonAutomatableValue (ParamId::isConnected))
    {
        if (auto* link = processor.getHardwareLink())
            link->releaseBridges();
        processor.startTimer (Drak_PluginInstance::autoConnectTimerId,
                              Drak_PluginInstance::autoConnectIntervalMs);
    }

    processor.timerCallback (Drak_PluginInstance::autoConnectTimerId);
    closeDeviceChooser();
}

void Drak_MenuBar::disconnectFromUnit()
{
    params.setNonAutomatableValue (nullptr, ParamId::shouldBeConnected, false);

    if (auto* link = processor.getHardwareLink())
        link->releaseBridges();

    processor.startTimer (Drak_PluginInstance::autoConnectTimerId,
                          Drak_PluginInstance::autoConnectIntervalMs);
    closeDeviceChooser();
}
