#include "CommandManager.h"

namespace juce
{
namespace QvCommandIds
{
    const String copy ("copy");
    const String paste ("paste");
    const String pasteToAll ("pasteToAll");
    const String undo ("undo");
    const String redo ("redo");
    const String resetPreset ("resetPreset");
    const String showDeviceSelector ("showDeviceSelector");
    const String revertHardwareSettings ("revertHardwareSettings");
    const String resetKMeterClips ("resetKMeterClips");
} // namespace QvCommandIds

CommandManager::CommandManager() = default;

CommandManager::~CommandManager()
{
    asyncCallback.cancelPendingUpdate();
    queue.clear(); // newest first
    listeners.clear();
}

void CommandManager::commandFallback (std::unique_ptr<QvCommand>&) {}

void CommandManager::postCommand (std::unique_ptr<QvCommand> command)
{
    if (command == nullptr)
        return;

    queue.add (command.release());
    asyncCallback.triggerAsyncUpdate();
}

void CommandManager::addCommandListener (CommandListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void CommandManager::removeCommandListener (CommandListener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void CommandManager::deliverOldestCommand()
{
    if (queue.isEmpty())
        return;

    std::unique_ptr<QvCommand> command (queue.removeAndReturn (0));

    // One command per callback, so a burst of posts is worked off by successive callbacks. The
    // command is offered to the listeners registered when delivery starts; one removed by an
    // earlier handler is skipped, and none is offered the command twice.
    const auto offeredTo = listeners;

    for (int i = offeredTo.size(); --i >= 0;)
    {
        auto* listener = offeredTo.getUnchecked (i);
        if (listeners.contains (listener) && listener->handleCommand (*command))
        {
            if (! queue.isEmpty())
                asyncCallback.triggerAsyncUpdate();
            return;
        }
    }

    commandFallback (command);
    command.reset();

    if (! queue.isEmpty())
        asyncCallback.triggerAsyncUpdate();
}

} // namespace juce
