#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace juce
{
/** A named user action (undo, paste, ...) posted by widgets and timers and carried out later on the
    message thread by whoever takes it. */
class QvCommand
{
public:
    explicit QvCommand (const String& commandIdentifier) : identifier (commandIdentifier) {}
    virtual ~QvCommand() = default;

    String identifier;

    JUCE_DECLARE_NON_COPYABLE (QvCommand)
};

/** The process-wide command names. Posters build commands from these; handlers compare against them. */
namespace QvCommandIds
{
    extern const String copy;
    extern const String paste;
    extern const String pasteToAll;
    extern const String undo;
    extern const String redo;
    extern const String resetPreset;
    extern const String showDeviceSelector;
    extern const String revertHardwareSettings;
    extern const String resetKMeterClips;
} // namespace QvCommandIds

class CommandListener
{
public:
    virtual ~CommandListener() = default;

    /** Returns true to take the command; delivery of that command then stops. */
    virtual bool handleCommand (const QvCommand& command) = 0;
};

/** A queue of commands delivered on the message thread, one per asynchronous callback, in posting
    order. Each command is offered to the listeners from the most recently registered to the first;
    a command nobody takes goes to commandFallback.

    Thread contract: message thread only, posting included. The queue and the listener list have
    no lock.
*/
class CommandManager
{
public:
    CommandManager();
    /** Deletes the commands still queued without delivering them. */
    virtual ~CommandManager();

    /** The owning pointer is passed by reference so an override may keep the command; whatever is
        still owned afterwards is deleted. The base does nothing. */
    virtual void commandFallback (std::unique_ptr<QvCommand>& command);

    /** Takes ownership and queues the command at the tail; delivery happens later. */
    void postCommand (std::unique_ptr<QvCommand> command);

    /** Adds unless already registered; not owned. */
    void addCommandListener (CommandListener* listener);
    void removeCommandListener (CommandListener* listener);

    int getNumQueuedCommands() const noexcept { return queue.size(); }

private:
    class CommandAsyncCallback : public AsyncUpdater
    {
    public:
        explicit CommandAsyncCallback (CommandManager& m) : manager (m) {}
        void handleAsyncUpdate() override { manager.deliverOldestCommand(); }

    private:
        CommandManager& manager;
    };

    void deliverOldestCommand();

    CommandAsyncCallback asyncCallback { *this };
    Array<CommandListener*> listeners;
    OwnedArray<QvCommand> queue; // oldest first

    JUCE_DECLARE_NON_COPYABLE (CommandManager)
};

} // namespace juce
