// Registrations that undo themselves: each way a handle can end takes its listener off the
// parameter exactly once, and a handle that outlives its manager does nothing.

#include "FrameworkTestListeners.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace juce;
using qvtest::RecordingAutomatableListener;
using qvtest::RecordingValueListener;

namespace
{
using Handle = QvParamsManager::NonAutomatableListenerHandle;

// Only non-automatable parameter 0 exists; index 1 stays unregistered and is used to test a
// registration outside the parameters.
struct ListenerHandleTest : ::testing::Test
{
    ListenerHandleTest() { manager.addNonAutomatableParameter (0); }

    /** Whether the listener hears a set of parameter 0. */
    bool hears (RecordingValueListener& listener)
    {
        // A listener counts as hearing only if its call count rose across the set. Repeated sets
        // of the same value 1 still notify, as the later checks rely on.
        const auto before = listener.calls.size();
        manager.setNonAutomatableValue (nullptr, 0, 1);
        return listener.calls.size() > before;
    }

    QvParamsManager manager;
};
} // namespace

TEST_F (ListenerHandleTest, EveryWayOfEndingARegistrationRemovesItsListener)
{
    struct Case
    {
        const char* what;
        std::function<void (std::optional<Handle>&)> end;
    };

    // Each lambda ends the handle's registration in a different way.
    const Case cases[] = {
        { "destroyed", [] (std::optional<Handle>& h) { h.reset(); } },
        { "reset, twice",
          [] (std::optional<Handle>& h)
          {
              h->reset();
              // The second reset finds an empty handle and changes nothing.
              h->reset();
          } },
        { "replaced by an empty handle", [] (std::optional<Handle>& h) { *h = Handle(); } },
        { "moved into a handle that then goes",
          [] (std::optional<Handle>& h)
          {
              // Move construction transfers the registration; target then ends with the lambda and
              // removes it.
              Handle target (std::move (*h));
              EXPECT_FALSE (h->isRegistered()) << "the moved-from handle is empty";
              EXPECT_TRUE (target.isRegistered());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecordingValueListener listener, other;
        // The optional lets the "destroyed" case end the handle while the loop iteration is still
        // running.
        std::optional<Handle> handle (manager.addNonAutomatableParamListener (&listener, 0, true));
        const auto otherHandle = manager.addNonAutomatableParamListener (&other, 0, true);
        ASSERT_TRUE (handle->isRegistered());
        ASSERT_TRUE (hears (listener));

        c.end (handle);

        EXPECT_FALSE (hears (listener));
        EXPECT_TRUE (hears (other)) << "only its own registration goes";
        // Only other remains registered. otherHandle goes at the end of the iteration, so each
        // case starts with no registrations.
        EXPECT_EQ (manager.countListenerRegistrations(), 1);
    }
}

TEST_F (ListenerHandleTest, MoveAssignmentReleasesTheRegistrationItReplaces)
{
    RecordingValueListener first, second;
    auto handle = manager.addNonAutomatableParamListener (&first, 0, true);
    // Move assignment releases first's registration before taking over second's.
    handle = manager.addNonAutomatableParamListener (&second, 0, true);

    EXPECT_FALSE (hears (first));
    EXPECT_TRUE (hears (second));
    EXPECT_EQ (manager.countListenerRegistrations(), 1);

    auto& same = handle;
    // Self move-assignment keeps the registration.
    handle = std::move (same); // onto itself: nothing changes
    EXPECT_TRUE (hears (second));
}

TEST_F (ListenerHandleTest, NothingToRegisterGivesAnEmptyHandle)
{
    RecordingValueListener listener;
    Handle fresh;
    EXPECT_FALSE (fresh.isRegistered());
    fresh.reset();

    // A null listener and an unregistered index both give empty handles and add no registration.
    const auto nullListener = manager.addNonAutomatableParamListener (nullptr, 0);
    const auto outside = manager.addNonAutomatableParamListener (&listener, 1);
    EXPECT_FALSE (nullListener.isRegistered());
    EXPECT_FALSE (outside.isRegistered());
    EXPECT_EQ (manager.countListenerRegistrations(), 0);
}

TEST (ListenerHandleLifetime, AHandleThatOutlivesItsManagerDoesNothing)
{
    qvtest::PlainHostParameter hostParameter;

    RecordingValueListener valueListener;
    RecordingAutomatableListener automatableListener;

    auto manager = std::make_unique<QvParamsManager>();
    manager->addNonAutomatableParameter (0);
    manager->addAutomatableParameter (&hostParameter);

    auto value = manager->addNonAutomatableParamListener (&valueListener, 0, true);
    auto automatable = manager->addAutomatableParamListener (&automatableListener, 0);
    ASSERT_TRUE (value.isRegistered());
    ASSERT_TRUE (automatable.isRegistered());

    // The manager is destroyed while both handles still hold registrations.
    manager.reset();

    // Under the address sanitizer a handle that still reached into the records would fail here.
    EXPECT_FALSE (value.isRegistered());
    EXPECT_FALSE (automatable.isRegistered());
    value.reset();
}

TEST (ListenerHandleLifetime, AManagerCountsTheRegistrationsItStillHoldsWhenItGoes)
{
    // The processor tests rely on this count to see a listener left behind.
    RecordingValueListener listener;
    // The count is read through a static function and compared with its earlier value, so
    // registrations left by other tests do not matter.
    const auto before = QvParamsManager::getRegistrationsLeftAtDestruction();

    {
        QvParamsManager manager;
        manager.addNonAutomatableParameter (0);
        // released is declared after the manager, so it is destroyed first and removes its
        // registration before the manager goes, leaving the count unchanged.
        const auto released = manager.addNonAutomatableParamListener (&listener, 0, true);
    }
    EXPECT_EQ (QvParamsManager::getRegistrationsLeftAtDestruction(), before);

    Handle outliving;
    {
        QvParamsManager manager;
        manager.addNonAutomatableParameter (0);
        // outliving is declared outside this scope, so the manager is destroyed while the
        // registration is still held, which adds one to the count.
        outliving = manager.addNonAutomatableParamListener (&listener, 0, true);
    }
    EXPECT_EQ (QvParamsManager::getRegistrationsLeftAtDestruction(), before + 1);
}
