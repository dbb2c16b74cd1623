#pragma once

#include "Drak_HidManager.h"
#include "hub/processor/Drak_HardwareLink.h"

/** A hub processor's hold on the hardware link: one counted reference on the process-wide
    Drak_HidManager, taken at construction and given back at destruction.

    Thread contract: message thread, as Drak_HardwareLink.
*/
class Drak_HidManagerLink : public Drak_HardwareLink
{
public:
    /** Takes the reference; null when getInstance gives no holder (a call from inside the
        manager's own creation). */
    static std::unique_ptr<Drak_HardwareLink> create (Drak_PluginInstance& processor);

    /** Makes every hub processor built from now on hold the device manager. */
    static void install() noexcept;

    ~Drak_HidManagerLink() override;

    Drak_HidManager::Holder& getHolder() const noexcept { return holder; }

private:
    explicit Drak_HidManagerLink (Drak_HidManager::Holder& holderToUse);

    Drak_HidManager::Holder& holder;

    JUCE_DECLARE_NON_COPYABLE (Drak_HidManagerLink)
};
