#pragma once

#include "QvListenerHandle.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace juce
{
// Only pointed to here: what includes the manager (the node links, the hardware frames) needs
// neither the audio processors nor the GUI modules they bring in.
class AudioProcessorParameter;
class QvPluginInstance;

/** The parameter store of a plug-in: automatable parameters (one float each, mirrored to a
    host-visible parameter, with nested change gestures) and non-automatable parameters (one var
    each, with its own listener list), both addressed by a dense index.

    Thread contract: message thread only, construction included, except getNonAutomatableValue,
    which any thread may call (hosts save the state on threads of their own). Callbacks run
    synchronously inside the setting call. Other threads hand values over through
    ThreadBarierNonAutomatableParameter, and the host reaches automatable parameters through
    QvDawParameter, which defers to the message thread.

    Parameters are only added while the plug-in is built, before any listener registers; the
    record arrays never change afterwards, so a record's address stays valid for the manager's life.
    A listener stays registered exactly as long as the handle its registration returned: keep the
    handle beside the listener (as a member), and nothing has to be removed by hand.
*/
class QvParamsManager
{
public:
    //==============================================================================
    class AutomatableParamListener
    {
    public:
        virtual ~AutomatableParamListener() = default;

        /** Forwards to onAutomatableParamValueChanged unless this listener made the change. */
        virtual void
            automatableParamValueChanged (AutomatableParamListener* source, int paramId, float value);
        virtual void onAutomatableParamValueChanged (int paramId, float value) = 0;

        /** Forwards to onAutomatableParamGestureChanged unless this listener made the change. */
        virtual void
            automatableParamGestureChanged (AutomatableParamListener* source, int paramId, bool starting);
        virtual void onAutomatableParamGestureChanged (int paramId, bool starting) = 0;
    };

    class NonAutomatableParamListener
    {
    public:
        virtual ~NonAutomatableParamListener() = default;

        /** Called on the thread that set the value, also when it equals the previous one. */
        virtual void nonAutomatableParamValueChanged (int index, const var& value) = 0;
    };

    //==============================================================================
    template <typename ListenerType>
    using ListenerRegistry = QvListenerRegistry<ListenerType>;

    //==============================================================================
    /** One automatable parameter. Its timer, when someone starts it, closes a gesture that was
        opened earlier. */
    class AutomatableParameter : public Timer
    {
    public:
        AutomatableParameter (QvParamsManager& owner, AudioProcessorParameter* hostParameter, int index);
        ~AutomatableParameter() override;

        void timerCallback() override;

        AudioProcessorParameter* parameter = nullptr; // owned by the processor's parameter list
        ListenerRegistry<AutomatableParamListener> listeners;
        QvParamsManager* manager = nullptr;
        int paramId = 0;
        float value = 0.0f; // plain units, not normalised
        int gestureDepth = 0;
        bool gestureEndPending = false;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (AutomatableParameter)
        JUCE_DECLARE_NON_COPYABLE (AutomatableParameter)
    };

    struct NonAutomatableParameter;
    using NonAutomatableListenerHandle =
        QvListenerHandle<NonAutomatableParamListener, NonAutomatableParameter>;
    using AutomatableListenerHandle = QvListenerHandle<AutomatableParamListener, AutomatableParameter>;

    struct NonAutomatableParameter
    {
        NonAutomatableParameter() = default;

        /** Registers the listener (null gives an empty handle); unless skipInitialCall is set,
            calls it at once with the current value (as parameter index), also when it was already
            registered. */
        NonAutomatableListenerHandle
            addListener (NonAutomatableParamListener* listener, int index, bool skipInitialCall);

        var value;
        ListenerRegistry<NonAutomatableParamListener> listeners;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (NonAutomatableParameter)
        JUCE_DECLARE_NON_COPYABLE (NonAutomatableParameter)
    };

    //==============================================================================
    /** The owner may be left null here; the processor base fills it in when it takes the manager. */
    explicit QvParamsManager (QvPluginInstance* owner = nullptr);
    virtual ~QvParamsManager();

    /** Ignored unless 0 <= index < automatable count. Stores the value, then tells every listener
        of the parameter in registration order; source is passed on so it can skip its own change. */
    virtual void setValue (AutomatableParamListener* source, int index, float value);

    /** Only the outermost begin and end of nested gestures are reported. */
    virtual void beginChangeGesture (AutomatableParamListener* source, int index);
    virtual void endChangeGesture (AutomatableParamListener* source, int index);

    /** Ignored unless 0 <= index < non-automatable count. Always notifies, with no comparison to the
        old value; every listener except the excluded one gets a fresh copy of the value as it is at
        the moment of its call, so a re-entrant set makes later listeners see the newer value. */
    virtual void setNonAutomatableValue (NonAutomatableParamListener* excluded, int index, const var& value);

    //==============================================================================
    /** Null does nothing. A QvDawParameter starts the record at its current plain value; a
        parameter that is also an AutomatableParamListener becomes the record's first listener. */
    void addAutomatableParameter (AudioProcessorParameter* parameter);

    /** Appends a record; its index is the previous count. */
    void addNonAutomatableParameter (const var& initialValue);

    /** A copy of the value, or the integer -1 for an index outside the table. Also safe on a host
        thread that saves the state while the message thread sets values: the copy and the
        replacement of a value are both taken under a short lock. */
    var getNonAutomatableValue (int index) const;

    /** The automatable parameter's current plain value, or 0 for an index outside the table. */
    float getValue (int index) const;

    /** Registers the listener on the parameter until the returned handle goes or is reset. The
        listener is in the parameter's list once, however often it is registered, and leaves it
        with its last registration. Unless skipInitialCall is set, calls it at once with the
        current value, also when it was already registered. A null listener or an index outside
        the table registers nothing and gives an empty handle. */
    [[nodiscard]] NonAutomatableListenerHandle
        addNonAutomatableParamListener (NonAutomatableParamListener* listener,
                                        int index,
                                        bool skipInitialCall = false);

    /** The same for an automatable parameter, without an initial call. */
    [[nodiscard]] AutomatableListenerHandle addAutomatableParamListener (AutomatableParamListener* listener,
                                                                         int index);

    /** Registrations on every parameter that no handle has released yet. */
    int countListenerRegistrations() const noexcept;

    /** Registrations that managers of this process still held when they were destroyed, summed.
        A plug-in whose listeners all belong to its processor leaves it unchanged. */
    static int getRegistrationsLeftAtDestruction() noexcept;

    int getNumAutomatableParameters() const noexcept { return automatableParameters.size(); }
    int getNumNonAutomatableParameters() const noexcept { return nonAutomatableParameters.size(); }

    /** The record of an automatable parameter, or null for an index outside the table. */
    AutomatableParameter* getAutomatableParameter (int index) const noexcept
    {
        return automatableParameters[index];
    }

    QvPluginInstance* getOwner() const noexcept { return owner; }

    /** Calls every listener of the list except the excluded one, in list order, re-reading the list
        before each step so that callbacks may set, add and remove listeners. A listener that
        removes itself (or an earlier one) from inside its callback does not make the next one miss
        its call. */
    template <typename ListenerType, typename Callback>
    static void callListeners (const ListenerRegistry<ListenerType>& registry,
                               const ListenerType* excluded,
                               Callback&& call)
    {
        callListeners (registry.getListeners(), excluded, std::forward<Callback> (call));
    }

    template <typename ListenerType, typename Callback>
    static void
        callListeners (const Array<ListenerType*>& list, const ListenerType* excluded, Callback&& call)
    {
        for (int i = 0; i < list.size();)
        {
            auto* listener = list.getUnchecked (i);
            if (listener != excluded)
                call (*listener);

            if (i < list.size() && list.getUnchecked (i) == listener)
                ++i;
        }
    }

protected:
    QvPluginInstance* owner = nullptr;
    OwnedArray<AutomatableParameter> automatableParameters;
    OwnedArray<NonAutomatableParameter> nonAutomatableParameters;

private:
    friend class QvPluginInstance;
    friend class AutomatableParameter;

    // Guards only the replacement of a non-automatable value against copies made on other threads.
    mutable SpinLock valueLock;

    void closeGesture (AutomatableParameter& record, AutomatableParamListener* source);

    JUCE_DECLARE_NON_COPYABLE (QvParamsManager)
};

} // namespace juce
