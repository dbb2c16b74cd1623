#include "Drak_HidManagerLink.h"

std::unique_ptr<Drak_HardwareLink> Drak_HidManagerLink::create (Drak_PluginInstance&)
{
    auto* holder = Drak_HidManager::getInstance();

    if (holder == nullptr)
        return nullptr;

    return std::unique_ptr<Drak_HardwareLink> (new Drak_HidManagerLink (*holder));
}

void Drak_HidManagerLink::install() noexcept
{
    Drak_HardwareLink::setProvider (&Drak_HidManagerLink::create);
}

Drak_HidManagerLink::Drak_HidManagerLink (Drak_HidManager::Holder& holderToUse) : holder (holderToUse)
{
    ++holder.referenceCount;
}

Drak_HidManagerLink::~Drak_HidManagerLink() { Drak_HidManager::releaseReference (holder); }
