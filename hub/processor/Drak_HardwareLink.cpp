/*
 * Keeps the installed provider in an atomic so setProvider and open can run on different threads.
 */
#include "Drak_HardwareLink.h"

#include <atomic>

namespace
{
std::atomic<Drak_HardwareLink::Provider> installedProvider { nullptr };
} // namespace

void Drak_HardwareLink::setProvider (Provider provider) noexcept { installedProvider.store (provider); }

std::unique_ptr<Drak_HardwareLink> Drak_HardwareLink::open (Drak_PluginInstance& processor)
{
    const auto provider = installedProvider.load();
    // No provider means no hold.
    return provider != nullptr ? provider (processor) : nullptr;
}
