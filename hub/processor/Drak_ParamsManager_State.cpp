#include "Drak_HubState.h"
#include "Drak_ParamsManager.h"
#include "Drak_PluginInstance.h"
#include "framework/QvDawParameter.h"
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

/** The parameter a saved entry belongs to. Three key pairs are shared by two ids; the saved id
    tells them apart, so both screens get their own value back. Elsewhere the key decides. */
int resolveSavedId (const juce::ValueTree& entry)
{
    const auto& name = entry[Drak_HubState::nameProperty];
    if (! name.isString())
        return -1;

    const auto key = name.toString();

    if (const auto savedId = Drak_HubState::toInt32 (entry[Drak_HubState::paramIdProperty]))
        if (*savedId >= 0 && *savedId < Drak_ParamsManager::numParameters
            && Drak_ParamsManager::getKey (*savedId) == key)
            return *savedId;

    return Drak_ParamsManager::findIdForKey (key);
}

/** A snapshot value from a state: a finite number, kept within the range of "ENGAGE". */
std::optional<float> snapshotValueOf (const juce::var& value, const juce::QvParamsManager& manager)
{
    if (! (value.isInt() || value.isInt64() || value.isBool() || value.isDouble()))
        return std::nullopt;

    const auto d = (double) value;
    if (! std::isfinite (d))
        return std::nullopt;

    auto low = 0.0, high = 1.0;
    if (auto* record = manager.getAutomatableParameter (ParamId::engage))
        if (auto* dawParameter = dynamic_cast<juce::QvDawParameter*> (record->parameter))
            low = dawParameter->getRange().start, high = dawParameter->getRange().end;

    return (float) juce::jlimit (low, high, d);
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

bool Drak_ParamsManager::loadStateFromData (const void* data, size_t sizeInBytes)
{
    const auto tree = Drak_HubState::readTree (data, sizeInBytes);

    if (! tree.isValid() || ! tree.hasType (Drak_HubState::rootType))
        return false;

    ++loadsInFlight;
    stateLoading = true;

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

    MessageThreadPart part;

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

                if (const auto* stored = param.getPropertyPointer (Drak_HubState::valueProperty))
                {
                    // a value that is no finite number leaves the snapshot as it is
                    if (const auto v = snapshotValueOf (*stored, *this))
                        part.snapshotValues[(size_t) n] = *v;
                }
                else
                {
                    part.snapshotValues[(size_t) n] = k == 0 ? 1.0f : 0.0f;
                }
            }
        }
        else if (child.hasType (Drak_HubState::settingsType))
        {
            for (const auto& entry : child)
            {
                if (! entry.hasType (Drak_HubState::savedParamType))
                    continue;

                const auto id = resolveSavedId (entry);
                if (id < 0)
                    continue;

                const auto* stored = entry.getPropertyPointer (Drak_HubState::valueProperty);
                applySavedParameter (id, stored != nullptr ? *stored : getNonAutomatableValue (id), part);
            }
        }
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // an earlier load from another thread still waiting must not land after this one
        stateLoadFinisher.handleUpdateNowIfNeeded();
        finishStateLoad (part);
    }
    else
        stateLoadFinisher.post (std::move (part));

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

    // a value of the wrong kind is left out, which keeps the current one
    auto accepted = Drak_HubState::acceptSavedValue (id, value);
    if (! accepted)
        return;

    if (ParamId::screenOf (ParamId::screenMeterTypes, id) >= 0)
    {
        // a restored screen shows the quad VU, never the single one
        juce::Array<juce::var> types (*accepted->getArray());
        for (auto& type : types)
            if (type.isInt() && (int) type == toInt (ScreenType::singleVu))
                type = toInt (ScreenType::quadVu);

        accepted = juce::var (types);
    }

    if (auto* barrier = getBarrier (id))
        barrier->setValue (*accepted);
}

void Drak_ParamsManager::finishStateLoad (const MessageThreadPart& part)
{
    for (size_t n = 0; n < part.snapshotValues.size(); ++n)
        if (part.snapshotValues[n])
            snapshots.snapshotValues[n] = *part.snapshotValues[n];

    if (registryHooks.restoreSavedNodeIdConnection)
        for (const auto& [id, entryValue] : part.bindings)
            registryHooks.restoreSavedNodeIdConnection (id, juce::NodeEntry::fromVar (entryValue));

    applyingSnapshotZero = true;
    beginChangeGesture (nullptr, ParamId::engage);
    setValue (nullptr, ParamId::engage, snapshots.snapshotValues[0]);
    endChangeGesture (nullptr, ParamId::engage);
    applyingSnapshotZero = false;

    --loadsInFlight;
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
