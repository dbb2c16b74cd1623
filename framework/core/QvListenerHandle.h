#pragma once

#include <juce_core/juce_core.h>

#include <utility>

namespace juce
{
/** The listener list of one parameter record. A listener is in the list once however often it
    is registered; each registration is counted, and the listener leaves the list when its last
    registration is released. Message thread only. */
template <typename ListenerType>
class QvListenerRegistry
{
public:
    /** Null does nothing and returns false. Otherwise counts one more registration; returns
        true when the listener is now in the list (also when it already was). */
    bool add (ListenerType* listener)
    {
        if (listener == nullptr)
            return false;

        if (const auto i = listeners.indexOf (listener); i >= 0)
        {
            registrations.getReference (i)++;
            return true;
        }

        listeners.add (listener);
        registrations.add (1);
        return true;
    }

    /** Undoes one registration of the listener, if it has one. */
    void release (ListenerType* listener)
    {
        const auto i = listeners.indexOf (listener);
        if (i < 0 || registrations[i] == 0)
            return;

        if (--registrations.getReference (i) == 0)
        {
            listeners.remove (i);
            registrations.remove (i);
        }
    }

    /** A listener the record holds for itself (it counts no registration and is never released). */
    void addOwn (ListenerType* listener)
    {
        listeners.add (listener);
        registrations.add (0);
    }

    bool contains (const ListenerType* listener) const
    {
        return listeners.contains (const_cast<ListenerType*> (listener));
    }

    /** Registrations not released yet, over every listener. */
    int countRegistrations() const noexcept
    {
        int n = 0;
        for (auto r : registrations)
            n += r;
        return n;
    }

    /** The list in registration order, as callListeners walks it. */
    const Array<ListenerType*>& getListeners() const noexcept { return listeners; }

private:
    Array<ListenerType*> listeners;
    Array<int> registrations; // parallel to listeners
};

/** One registration of a listener on one parameter, undone when the handle goes or is reset.
    Move-only. A default-constructed handle holds nothing.

    The handle refers to the parameter record weakly: a handle that outlives its manager (or
    editor) finds the record gone and does nothing. Created, moved, reset and destroyed on the
    message thread, like the registration itself. */
template <typename ListenerType, typename RecordType>
class [[nodiscard]] QvListenerHandle
{
public:
    QvListenerHandle() = default;
    QvListenerHandle (RecordType& recordToUse, ListenerType& listenerToUse)
        : record (&recordToUse), listener (&listenerToUse)
    {
    }

    QvListenerHandle (QvListenerHandle&& other) noexcept
        : record (std::move (other.record)), listener (std::exchange (other.listener, nullptr))
    {
    }

    QvListenerHandle& operator= (QvListenerHandle&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            record = std::move (other.record);
            listener = std::exchange (other.listener, nullptr);
        }

        return *this;
    }

    ~QvListenerHandle() { reset(); }

    /** Removes the registration now; nothing when it is already gone. */
    void reset()
    {
        if (auto* r = record.get(); r != nullptr && listener != nullptr)
            r->listeners.release (listener);

        record = nullptr;
        listener = nullptr;
    }

    /** True while the registration is in force (its record still exists). */
    bool isRegistered() const noexcept { return listener != nullptr && record.get() != nullptr; }

private:
    WeakReference<RecordType> record;
    ListenerType* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (QvListenerHandle)
};

} // namespace juce
