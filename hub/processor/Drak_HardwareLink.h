#pragma once

#include <memory>

class Drak_PluginInstance;

/** The hub processor's hold on the hardware link (the USB device layer and, later, the unit's
    bridge).

    The link is a library built on top of this one: its bridges read the processor. So the
    processor never names the link's classes; it asks for its hold through this interface, from
    a provider that the link library installs once per process (the plug-in entry point does).
    Without a provider the processor runs without hardware.

    Thread contract: setProvider and open on the message thread; a hold is destroyed on the
    message thread.
*/
class Drak_HardwareLink
{
public:
    /** Destroying the hold gives back what it took (the counted reference on the process-wide
        device manager). */
    virtual ~Drak_HardwareLink() = default;

    using Provider = std::unique_ptr<Drak_HardwareLink> (*) (Drak_PluginInstance&);

    /** Every processor built afterwards takes its hold from this provider (null: none). */
    static void setProvider (Provider provider) noexcept;

    /** A hold for this processor; null without a provider, or when the provider had none to give. */
    static std::unique_ptr<Drak_HardwareLink> open (Drak_PluginInstance& processor);
};
