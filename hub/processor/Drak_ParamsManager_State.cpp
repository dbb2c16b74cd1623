#include "Drak_HubState.h"
#include "Drak_ParamsManager.h"
#include "Drak_PluginInstance.h"
#include "framework/core/QvDawParameter.h"
#include "hub/node_link/NodeEntry.h"
#include "shared_names/ScreenType.h"

#include <cmath>

namespace
{
namespace ParamId = Drak_ParamId;
using juce::qv::ScreenType;

/** Transient controls that a restored state never starts with. */
bool restoresToDefault (int id) noexcept
{
    return ParamId::screenOf (ParamId::clockStopperStart, id) >= 0 || id == ParamId::windowWidgetRmsIn
           || id == ParamId::windowWidgetCrestFactorIn || id == ParamId::meterChooserPanelOpened;
}

/** A snapshot value from a state: a finite number, made a legal value of "ENGAGE". */
std::optional<float> snapshotValueOf (const juce::var& value, const juce::QvDawParameter* engage)
{
    if (! (value.isInt() || value.isInt64() || value.isBool() || value.isDouble()))
        return std::nullopt;

    const auto d = (double) value;
    if (! std::isfinite (d))
        return std::nullopt;

    if (engage == nullptr)
        return (float) juce::jlimit (0.0, 1.0, d);

    return (float) engage->toLegalPlainValue (d);
}
} // namespace

//==============================================================================
juce::int32 Drak_ParamsManager::getInstanceId() const
{
    return registryHooks.getInstanceId ? registryHooks.getInstanceId() : instanceIdWithoutRegistry.load();
}

juce::int32 Drak_ParamsManager::getSavedInstanceId() const
{
    return registryHooks.getSavedInstanceId ? registryHooks.getSavedInstanceId()
                                            : instanceIdWithoutRegistry.load();
}

juce::QvDawParameter* Drak_ParamsManager::getEngageParameter() const
{
    auto* record = getAutomatableParameter (ParamId::engage);
    return record != nullptr ? dynamic_cast<juce::QvDawParameter*> (record->parameter) : nullptr;
}

juce::var Drak_ParamsManager::getValueForSaving (int id) const
{
    juce::var value;

    if (auto* barrier = getBarrier (id))
        if (barrier->copyPendingValue (value))
            return value;

    return getNonAutomatableValue (id);
}

float Drak_ParamsManager::getSnapshotValueForSaving (int n) const
{
    // While a snapshot's application waits, "ENGAGE" still shows the one before it.
    if (n == snapshots.getCurrent() && ! isUpdatePending())
        if (auto* engage = getEngageParameter())
            return engage->getPlainValue();

    return snapshots.get (n);
}

bool Drak_ParamsManager::loadStateFromData (const void* data, size_t sizeInBytes)
{
    const auto tree = Drak_HubState::readTree (data, sizeInBytes);

    if (! tree.isValid() || ! tree.hasType (Drak_HubState::rootType))
        return false;

    ++loadsInFlight;
    stateLoading = true;

    // The values reach their parameters later, on the message thread: the hardware batch stays
    // open until the completion timer sees all of them delivered.
    if (onHardwareBatchBegin)
        onHardwareBatchBegin();

    const auto instanceId = Drak_HubState::toInt32 (tree[Drak_HubState::instanceIdProperty]).value_or (0);
    const auto& labelValue = tree[Drak_HubState::instanceLabelProperty];
    const auto label = labelValue.isString() ? labelValue.toString() : juce::String();
    const auto colour =
        (juce::uint32) Drak_HubState::toInt32 (tree[Drak_HubState::instanceColourProperty]).value_or (0)
        | 0xff000000u;

    if (processor != nullptr)
        processor->restoreInstanceIdentity (label, colour);

    if (instanceId != getSavedInstanceId())
    {
        instanceIdWithoutRegistry = instanceId;

        if (registryHooks.restoreSavedInstance)
            registryHooks.restoreSavedInstance (instanceId, label, colour);
    }

    auto* engage = getEngageParameter();
    MessageThreadPart part;
    part.engage = snapshots.get (0);

    for (const auto& child : tree)
    {
        if (child.hasType (Drak_HubState::snapshotType))
        {
            const auto n =
                Drak_HubState::toInt32 (child[Drak_HubState::snapshotNumberProperty]).value_or (-1);
            if (n < 0 || n >= numSnapshots)
                continue;

            for (int k = 0; k < child.getNumChildren(); ++k)
            {
                const auto param = child.getChild (k);
                const auto& name = param[Drak_HubState::nameProperty];

                if (! param.hasType (Drak_HubState::paramType) || ! name.isString()
                    || name.toString() != "ENGAGE")
                    continue;

                std::optional<float> loaded;

                if (const auto* stored = param.getPropertyPointer (Drak_HubState::valueProperty))
                    loaded = snapshotValueOf (*stored, engage); // no finite number: left as it is
                else
                    loaded = k == 0 ? 1.0f : 0.0f;

                if (loaded)
                {
                    snapshots.set (n, *loaded);

                    // kept aside: a host change still on its way to the message thread may land
                    // in the store meanwhile
                    if (n == 0)
                        part.engage = *loaded;
                }
            }
        }
        else if (child.hasType (Drak_HubState::settingsType))
        {
            for (const auto& entry : child)
            {
                if (! entry.hasType (Drak_HubState::savedParamType))
                    continue;

                const auto id = Drak_HubState::savedIdOf (entry);
                if (id < 0)
                    continue;

                const auto* stored = entry.getPropertyPointer (Drak_HubState::valueProperty);
                applySavedParameter (id, stored != nullptr ? *stored : getNonAutomatableValue (id), part);
            }
        }
    }

    // "ENGAGE" follows snapshot 0, which is the current one from now on.
    snapshots.setCurrent (0);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // an earlier load from another thread still waiting must not land after this one
        stateLoadFinisher.handleUpdateNowIfNeeded();
        finishStateLoad (part);
    }
    else
    {
        // The host reads "ENGAGE" right after the call: its parameter takes the value now. The
        // manager's listeners (undo history, editor) hear it on the message thread.
        if (engage != nullptr)
            engage->setValueFromManager (part.engage);

        part.engageFromHostParameter = true;
        stateLoadFinisher.post (std::move (part));
    }

    return true;
}

void Drak_ParamsManager::applySavedParameter (int id, const juce::var& value, MessageThreadPart& part)
{
    if (restoresToDefault (id))
    {
        if (auto* barrier = getBarrier (id))
            barrier->setValue (getDefaultValue (id));
        return;
    }

    if (! isSavedInState (id))
        return;

    if (isSettingsFileParameter (id) && settingsFile != nullptr)
        return;

    if (ParamId::isMeterSlot (id))
    {
        part.bindings.emplace_back (id, juce::NodeEntry::fromVar (value).toVar());
        return;
    }

    auto conformed = conformToParameter (id, value);

    if (ParamId::screenOf (ParamId::screenMeterTypes, id) >= 0)
    {
        // a restored screen shows the quad VU, never the single one
        juce::Array<juce::var> types (*conformed.getArray());
        for (auto& type : types)
            if (type.isInt() && (int) type == toInt (ScreenType::singleVu))
                type = toInt (ScreenType::quadVu);

        conformed = juce::var (types);
    }

    if (auto* barrier = getBarrier (id))
        barrier->setValue (conformed);
}

void Drak_ParamsManager::finishStateLoad (const MessageThreadPart& part)
{
    if (registryHooks.restoreSavedNodeIdConnection)
        for (const auto& [id, entryValue] : part.bindings)
            registryHooks.restoreSavedNodeIdConnection (id, juce::NodeEntry::fromVar (entryValue));

    // A load made elsewhere set the host's parameter already, and whatever the host set since is
    // newer: the manager follows the host's parameter and leaves it alone (it is the source).
    auto value = part.engage;
    juce::QvParamsManager::AutomatableParamListener* source = nullptr;

    if (part.engageFromHostParameter)
    {
        if (auto* engage = getEngageParameter())
        {
            value = engage->getPlainValue();
            source = engage;
        }
    }

    applyingSnapshotZero = true;
    beginChangeGesture (source, ParamId::engage);
    setValue (source, ParamId::engage, value);
    endChangeGesture (source, ParamId::engage);
    applyingSnapshotZero = false;

    --loadsInFlight;
    ++hardwareBatchesOfLoads;
    startTimer (stateLoadPollMs);
}

//==============================================================================
void Drak_ParamsManager::StateLoadFinisher::post (MessageThreadPart part)
{
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        pending.push_back (std::move (part));
    }

    triggerAsyncUpdate();
}

void Drak_ParamsManager::StateLoadFinisher::handleAsyncUpdate()
{
    std::vector<MessageThreadPart> parts;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        parts.swap (pending);
    }

    for (const auto& part : parts)
        manager.finishStateLoad (part);
}
