/*
 * Checks CommandManager's delivery of posted commands, driven by pumping the message loop. A post
 * queues the command; each later callback takes exactly one command off the queue and offers it to
 * listeners, most recently added first, until one returns true. A command no listener takes goes
 * to commandFallback, which may move it out and keep it; otherwise the command is deleted.
 * CountedCommand keeps a live count, so leaked or doubly deleted commands show up in the live == 0
 * checks, including when the manager is destroyed with commands still queued.
 */
#include "framework/core/CommandManager.h"
#include "QvMessagePump.h"

#include <gtest/gtest.h>

#include <vector>

using namespace juce;

namespace
{
// Counts how many commands are alive, so ownership mistakes show as leaks or double deletes.
struct CountedCommand : QvCommand
{
    // The count rises here and falls in the destructor, so live is the number of commands not yet
    // destroyed.
    explicit CountedCommand (const String& id, int* liveCounter) : QvCommand (id), live (liveCounter)
    {
        ++*live;
    }
    ~CountedCommand() override { --*live; }

    int* live;
};

struct Log
{
    std::vector<String> entries;
};

struct NamedListener : CommandListener
{
    // takes lists the identifiers this listener claims.
    NamedListener (String n, Log& l, StringArray takes = {})
        : name (std::move (n)), log (l), taken (std::move (takes))
    {
    }

    // The offer is logged before the decision, so the log shows every listener a command passed
    // through, not only its taker. Returning true for a claimed id ends delivery.
    bool handleCommand (const QvCommand& command) override
    {
        log.entries.push_back (name + ":" + command.identifier);
        if (onCommand)
            onCommand (command);
        return taken.contains (command.identifier);
    }

    String name;
    Log& log;
    StringArray taken;
    std::function<void (const QvCommand&)> onCommand;
};

struct RecordingManager : CommandManager
{
    explicit RecordingManager (Log& l) : log (l) {}

    // The command arrives as a reference to its unique_ptr. Moving it into kept keeps it alive;
    // leaving it in place lets the manager delete it, which the live checks observe.
    void commandFallback (std::unique_ptr<QvCommand>& command) override
    {
        log.entries.push_back ("fallback:" + command->identifier);
        if (keepCommands)
            kept.push_back (std::move (command));
    }

    Log& log;
    bool keepCommands = false;
    std::vector<std::unique_ptr<QvCommand>> kept;
};

struct CommandManagerTest : ::testing::Test
{
    void post (const String& id) { manager.postCommand (std::make_unique<CountedCommand> (id, &live)); }

    // Drained means the queue is empty and every command not kept has been destroyed. The && waits
    // for the second condition only after the first holds.
    bool pumpUntilDrained()
    {
        return qvtest::pumpUntil ([this] { return manager.getNumQueuedCommands() == 0; })
               && qvtest::pumpUntil ([this] { return live == (int) manager.kept.size(); });
    }

    int live = 0;
    Log log;
    // Declared after live and log, so the manager is destroyed first and the commands it deletes
    // in its destructor still find their counter.
    RecordingManager manager { log };
};
} // namespace

TEST_F (CommandManagerTest, CommandsAreDeliveredInPostingOrderOnePerCallback)
{
    NamedListener listener ("L", log, { QvCommandIds::undo, QvCommandIds::redo, QvCommandIds::copy });
    std::vector<int> queuedWhenHandled;
    listener.onCommand = [&] (const QvCommand&)
    { queuedWhenHandled.push_back (manager.getNumQueuedCommands()); };
    manager.addCommandListener (&listener);

    post (QvCommandIds::undo);
    post (QvCommandIds::redo);
    post (QvCommandIds::copy);
    EXPECT_TRUE (log.entries.empty()) << "nothing is delivered inside postCommand";

    ASSERT_TRUE (pumpUntilDrained());
    EXPECT_EQ (log.entries, (std::vector<String> { "L:undo", "L:redo", "L:copy" }));
    // each callback takes exactly one command out of the queue
    EXPECT_EQ (queuedWhenHandled, (std::vector<int> { 2, 1, 0 }));
    EXPECT_EQ (live, 0);
}

TEST_F (CommandManagerTest, MostRecentlyRegisteredListenerSeesTheCommandFirstAndATakerEndsDelivery)
{
    NamedListener first ("first", log, { QvCommandIds::paste });
    NamedListener second ("second", log, { QvCommandIds::undo });
    NamedListener third ("third", log);
    manager.addCommandListener (&first);
    manager.addCommandListener (&second);
    manager.addCommandListener (&third);
    manager.addCommandListener (&third); // no duplicate

    post (QvCommandIds::undo);
    post (QvCommandIds::paste);
    ASSERT_TRUE (pumpUntilDrained());

    // undo stops at second, so first never sees it. paste passes third and second and is taken by
    // first, the earliest registered.
    EXPECT_EQ (
        log.entries,
        (std::vector<String> { "third:undo", "second:undo", "third:paste", "second:paste", "first:paste" }));
    EXPECT_EQ (live, 0);
}

TEST_F (CommandManagerTest, UntakenCommandReachesTheFallbackOnceAndIsDeleted)
{
    NamedListener a ("a", log), b ("b", log);
    manager.addCommandListener (&a);
    manager.addCommandListener (&b);

    // a name outside the known set travels exactly like a known one
    for (auto* id : { "resetPreset", "Save hidden preset" })
    {
        log.entries.clear();
        post (id);
        ASSERT_TRUE (pumpUntilDrained());
        EXPECT_EQ (
            log.entries,
            (std::vector<String> { String ("b:") + id, String ("a:") + id, String ("fallback:") + id }));
        EXPECT_EQ (live, 0);
    }
}

TEST_F (CommandManagerTest, FallbackMayKeepTheCommand)
{
    manager.keepCommands = true;
    post (QvCommandIds::showDeviceSelector);
    ASSERT_TRUE (pumpUntilDrained());

    ASSERT_EQ (manager.kept.size(), 1u);
    EXPECT_EQ (manager.kept[0]->identifier, "showDeviceSelector");
    EXPECT_EQ (live, 1);
    // Clearing kept destroys the kept command, which takes live back to 0.
    manager.kept.clear();
    EXPECT_EQ (live, 0);
}

TEST_F (CommandManagerTest, RemovedListenerIsNotOffered)
{
    NamedListener a ("a", log, { QvCommandIds::copy });
    manager.addCommandListener (&a);
    manager.removeCommandListener (&a);
    post (QvCommandIds::copy);
    ASSERT_TRUE (pumpUntilDrained());
    EXPECT_EQ (log.entries, std::vector<String> { "fallback:copy" });
}

TEST_F (CommandManagerTest, ListenerRemovingAnotherDuringDeliveryIsSafe)
{
    NamedListener a ("a", log), b ("b", log), c ("c", log);
    // c is offered first and removes b, which has not been offered yet. The log shows that b is
    // then skipped and a is still reached.
    c.onCommand = [&] (const QvCommand&) { manager.removeCommandListener (&b); };
    for (auto* l : { &a, &b, &c })
        manager.addCommandListener (l);

    post (QvCommandIds::redo);
    ASSERT_TRUE (pumpUntilDrained());
    EXPECT_EQ (log.entries, (std::vector<String> { "c:redo", "a:redo", "fallback:redo" }));
}

TEST (CommandManager, DestroyingTheManagerDeletesQueuedCommandsUndelivered)
{
    int live = 0;
    Log log;
    {
        // The manager goes out of scope while three commands are still queued.
        RecordingManager manager (log);
        NamedListener listener ("L", log);
        manager.addCommandListener (&listener);
        for (auto* id : { "undo", "redo", "paste" })
            manager.postCommand (std::make_unique<CountedCommand> (id, &live));
        EXPECT_EQ (live, 3);
    }
    EXPECT_EQ (live, 0);
    // Pumping after destruction shows that no leftover callback delivers anything.
    qvtest::pumpPending();
    EXPECT_TRUE (log.entries.empty());
}

TEST (CommandManager, KnownCommandNamesAreTheProcessWideTexts)
{
    // Pairs each shared identifier constant with the text it must equal.
    const std::pair<const String*, const char*> names[] = {
        { &QvCommandIds::copy, "copy" },
        { &QvCommandIds::paste, "paste" },
        { &QvCommandIds::pasteToAll, "pasteToAll" },
        { &QvCommandIds::undo, "undo" },
        { &QvCommandIds::redo, "redo" },
        { &QvCommandIds::resetPreset, "resetPreset" },
        { &QvCommandIds::showDeviceSelector, "showDeviceSelector" },
        { &QvCommandIds::revertHardwareSettings, "revertHardwareSettings" },
        { &QvCommandIds::resetKMeterClips, "resetKMeterClips" },
    };
    for (auto [constant, text] : names)
        EXPECT_EQ (*constant, text);
}
