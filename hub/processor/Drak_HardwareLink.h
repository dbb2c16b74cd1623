#pragma once

#include <cstdint>
#include <memory>

class Drak_PluginInstance;

/** The hub processor's hold on the hardware link: the USB device layer and the bridge that
    talks to the meter unit.

    The link is a library built on top of this one: its bridges read the processor. So the
    processor never names the link's classes; it asks for its hold through this interface, from
    a provider that the link library installs once per process (the plug-in entry point does).
    Without a provider the processor runs without hardware.

    While the hold exists it answers the processor's batch hooks and hardware revert: a batch of
    parameter changes pauses the unit's data reports of a live bridge and sends it the whole
    configuration after the batch; a revert has the unit sent back the settings it reported
    first.

    Thread contract: setProvider, open, autoConnect and releaseBridges on the message thread; a
    hold is destroyed on the message thread. The batch hooks may come from any thread but the
    device thread (a host loads state on threads of its own).
*/
class Drak_HardwareLink
{
public:
    /** Destroying the hold detaches and deletes its bridges and gives back what it took (the
        counted reference on the process-wide device manager). */
    virtual ~Drak_HardwareLink() = default;

    enum class AutoConnect
    {
        searching, // nothing attached: look again later
        attached, // a bridge was attached to the unit of connectionId
        chooseUnit // several units could be taken: the user has to choose
    };

    struct AutoConnectResult
    {
        AutoConnect outcome = AutoConnect::searching;
        std::int64_t connectionId = 0;
    };

    /** One attempt to attach a bridge (built once, on the first attempt with a device manager) to
        the unit of the chosen connection identifier, or, with none chosen (0), to the one unit
        that is free when it is the only one without a listener. */
    virtual AutoConnectResult autoConnect (std::int64_t chosenConnectionId) = 0;

    /** Detaches the live bridge from its unit and deletes it, and a bridge not attached yet. */
    virtual void releaseBridges() = 0;

    /** Whether a unit's attached device listener (as the device manager lists it) is this hold's
        live bridge: the unit this hub is connected to. Message thread. */
    virtual bool isOwnBridge (const void* /*deviceListener*/) const noexcept { return false; }

    using Provider = std::unique_ptr<Drak_HardwareLink> (*) (Drak_PluginInstance&);

    /** Every processor built afterwards takes its hold from this provider (null: none). */
    static void setProvider (Provider provider) noexcept;

    /** A hold for this processor; null without a provider, or when the provider had none to give. */
    static std::unique_ptr<Drak_HardwareLink> open (Drak_PluginInstance& processor);
};
