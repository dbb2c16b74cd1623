#include "Drak_ParamsManager.h"

#include "framework/QvDawParameter.h"
#include "hub/node_link/NodeEntry.h"

#include <cmath>
#include <map>
#include <vector>

namespace
{
constexpr int engageIndex = 0;
constexpr int stateLoadPollMs = 100;

bool isMeterSlotId (int id) noexcept { return id >= 405 && id <= 444; }

/** A stored settings value is used only when it is of the default's kind; anything else in the
    file (a text where a colour belongs, a non-finite size) leaves the default. */
bool isUsableSetting (const juce::var& stored, const juce::var& defaultValue)
{
    if (defaultValue.isBool())
        return stored.isBool() || stored.isInt();

    if (stored.isInt() || stored.isInt64())
        return true;

    return stored.isDouble() && std::isfinite ((double) stored);
}

/** A screen type read from a types array, or -1 when the element is not one. */
int screenTypeOf (const juce::var& element)
{
    if (element.isInt() || element.isInt64())
    {
        const auto type = (juce::int64) element;
        return type >= 0 && type <= Drak_ParamsManager::lastScreenType ? (int) type : -1;
    }

    if (element.isDouble())
    {
        const auto d = (double) element;
        return std::isfinite (d) && d >= 0.0 && d <= Drak_ParamsManager::lastScreenType && d == std::floor (d)
                   ? (int) d
                   : -1;
    }

    return -1;
}

/** The types array as it may be stored: the value itself when every element is a screen type;
    otherwise the screen types it holds, in order; void when it is not an array or holds none. */
juce::var sanitisedScreenTypes (const juce::var& value, bool& replaced)
{
    replaced = false;
    const auto* elements = value.getArray();

    if (elements == nullptr)
    {
        replaced = true;
        return {};
    }

    juce::Array<juce::var> valid;
    for (const auto& element : *elements)
        if (const auto type = screenTypeOf (element); type >= 0)
            valid.add (type);

    if (valid.isEmpty())
    {
        replaced = true;
        return {};
    }

    if (valid.size() == elements->size())
        return value;

    replaced = true;
    return valid;
}

void removeFirst (juce::Array<juce::var>& list, int type)
{
    for (int i = 0; i < list.size(); ++i)
    {
        if (screenTypeOf (list.getReference (i)) == type)
        {
            list.remove (i);
            return;
        }
    }
}
} // namespace

//==============================================================================
Drak_ParamsManager::Drak_ParamsManager (Drak_PluginInstance* owningProcessor)
    : processor (owningProcessor), undoHistory (*this)
{
    settingsFile = juce::QvSettingsFile::getInstance();

    if (settingsFile != nullptr)
        settingsFile->attach();

    addAutomatableParameter (
        new juce::QvDawParameterBool (this, engageIndex, "ENGAGE", { "OFF", "ON" }, 1, engageParameterId));
    undoHistory.setCurrentStepValue (engageIndex, 1.0f);
    addAutomatableParamListener (&undoHistory, engageIndex);

    for (int id = 0; id < numParameters; ++id)
    {
        addNonAutomatableParameter (initialValue (id));

        if (isSavedInState (id) && ! isMeterSlotId (id))
            barriers[id] = std::make_unique<juce::ThreadBarierNonAutomatableParameter> (this, id);
    }
}

Drak_ParamsManager::~Drak_ParamsManager()
{
    stopTimer();
    cancelPendingUpdate();
    removeAutomatableParamListener (&undoHistory, engageIndex);
    settingsFile = nullptr;
    barriers.clear();

    // Without a processor nobody took the host parameter over; it is ours to delete.
    if (getOwner() == nullptr)
        if (auto* record = getAutomatableParameter (engageIndex))
            delete record->parameter;
}

juce::var Drak_ParamsManager::initialValue (int id) const
{
    auto value = getDefaultValue (id);

    if (settingsFile != nullptr && isSettingsFileParameter (id))
        if (const auto* stored = settingsFile->getTree().getPropertyPointer (getSettingsPropertyName (id)))
            if (isUsableSetting (*stored, value))
                value = *stored;

    return value;
}

//==============================================================================
void Drak_ParamsManager::setNonAutomatableValue (juce::QvParamsManager::NonAutomatableParamListener* excluded,
                                                 int id,
                                                 const juce::var& value)
{
    if (id == screenMeterTypesLeftId || id == screenMeterTypesRightId)
    {
        applyScreenMeterTypes (excluded, id, value);
        return;
    }

    if (isSettingsFileParameter (id))
        writeSettingThrough (id, value);
    else if (id == vuVariantLeftId || id == vuVariantRightId)
        applyVuVariant (id, value);

    QvParamsManager::setNonAutomatableValue (excluded, id, value);
}

void Drak_ParamsManager::setValue (juce::QvParamsManager::AutomatableParamListener* source,
                                   int index,
                                   float value)
{
    QvParamsManager::setValue (source, index, value);

    // A session saved with the user's or the host's setting must reopen with it.
    if (index == engageIndex && getAutomatableParameter (index) != nullptr)
        snapshots.set (snapshots.getCurrent(), getValue (index));
}

void Drak_ParamsManager::setInternal (int id, const juce::var& value)
{
    setNonAutomatableValue (nullptr, id, value);
}

void Drak_ParamsManager::writeSettingThrough (int id, const juce::var& value)
{
    if (settingsFile == nullptr || settingsFile->getFilePath().isEmpty())
        return;

    // Only a real change of one of the nine settings is written.
    settingsFile->setSetting (getSettingsPropertyName (id), value);
}

void Drak_ParamsManager::applyVuVariant (int id, const juce::var& value)
{
    const auto variant = (int) value;
    const auto singleVuEmpty = ! juce::NodeEntry::holdsNode (getNonAutomatableValue (singleVuNodeEntryId));

    if (variant == quadVuVariant)
    {
        if (! singleVuEmpty)
            setInternal (singleVuNodeEntryId, juce::NodeEntry::defaultVar());

        return;
    }

    if (singleVuEmpty)
    {
        const auto firstSlot = id == vuVariantLeftId ? firstQuadVuSlotLeftId : firstQuadVuSlotRightId;
        setInternal (singleVuNodeEntryId,
                     variant >= 0 && variant < 4 ? getNonAutomatableValue (firstSlot + variant)
                                                 : juce::var (-1));
    }

    // Only one screen shows a single VU.
    const auto otherId = id == vuVariantLeftId ? vuVariantRightId : vuVariantLeftId;
    if ((int) getNonAutomatableValue (otherId) != quadVuVariant)
        setInternal (otherId, quadVuVariant);
}

void Drak_ParamsManager::applyScreenMeterTypes (juce::QvParamsManager::NonAutomatableParamListener* excluded,
                                                int id,
                                                const juce::var& value)
{
    // The list arrives from host state and presets too. What is not a non-empty list of screen
    // types is replaced before anybody sees it; the caller then hears the replacement as well.
    bool replaced = false;
    auto types = sanitisedScreenTypes (value, replaced);

    if (types.isVoid())
        types = getDefaultValue (id);

    QvParamsManager::setNonAutomatableValue (replaced ? nullptr : excluded, id, types);

    const auto screenTypeId = id == screenMeterTypesLeftId ? screenMeterTypeLeftId : screenMeterTypeRightId;
    const auto last = types.getArray()->getLast();
    const auto current = (int) getNonAutomatableValue (screenTypeId);

    if (current == singleVuScreenType && (int) last != singleVuScreenType)
    {
        // Leaving the single VU: the views that follow the variants choose the screen type.
        auto leftChanged = false;

        if ((int) getNonAutomatableValue (vuVariantLeftId) != quadVuVariant)
        {
            setInternal (vuVariantLeftId, quadVuVariant);
            leftChanged = true;
        }

        if ((int) getNonAutomatableValue (vuVariantRightId) != quadVuVariant)
        {
            setInternal (vuVariantRightId, quadVuVariant);
            return;
        }

        if (leftChanged)
            return;
    }

    setInternal (screenTypeId, last);
}

void Drak_ParamsManager::pushScreenMeterType (int paramId, int type)
{
    if (paramId != screenMeterTypesLeftId && paramId != screenMeterTypesRightId)
        return;

    const auto current = getNonAutomatableValue (paramId);
    const auto* elements = current.getArray();

    if (elements == nullptr)
    {
        setInternal (paramId, getDefaultValue (paramId));
        return;
    }

    // a copy: the stored array object is shared with the parameter's value
    juce::Array<juce::var> list (*elements);

    static const std::map<int, std::vector<int>> familyVariants {
        { 5, { 6, 7, 8 } }, { 6, { 5, 7, 8 } }, { 7, { 5, 6, 8 } }, { 8, { 5, 6, 7 } },
        { 10, { 11, 12 } }, { 11, { 10, 12 } }, { 12, { 10, 11 } },
    };

    if (const auto family = familyVariants.find (type); family != familyVariants.end())
        for (auto variant : family->second)
            removeFirst (list, variant);

    if (type != singleVuScreenType)
        removeFirst (list, singleVuScreenType);

    removeFirst (list, type);
    list.add (type);

    setInternal (paramId, list);
}

//==============================================================================
bool Drak_ParamsManager::handleCommand (const juce::QvCommand& command)
{
    if (command.identifier == juce::QvCommandIds::copy)
    {
        snapshots.clipboardValue = getValue (engageIndex);
        snapshots.clipboardValid = true;
        setInternal (canPasteId, true);
        return true;
    }

    if (command.identifier == juce::QvCommandIds::undo)
    {
        undoHistory.undo();
        return true;
    }

    if (command.identifier == juce::QvCommandIds::redo)
    {
        undoHistory.redo();
        return true;
    }

    return false;
}

void Drak_ParamsManager::selectSnapshot (int index)
{
    snapshots.setCurrent (index);
    triggerAsyncUpdate();
}

void Drak_ParamsManager::handleAsyncUpdate() { applySnapshot(); }

void Drak_ParamsManager::applySnapshot()
{
    if (onHardwareBatchBegin)
        onHardwareBatchBegin();

    const auto index = snapshots.getCurrent();

    if (index >= 0 && index < numSnapshots)
    {
        beginChangeGesture (nullptr, engageIndex);
        setValue (nullptr, engageIndex, snapshots.get (index));
        endChangeGesture (nullptr, engageIndex);
    }

    if (onHardwareBatchEnd)
        onHardwareBatchEnd();
}

//==============================================================================
juce::ThreadBarierNonAutomatableParameter* Drak_ParamsManager::getBarrier (int id) const
{
    const auto found = barriers.find (id);
    return found != barriers.end() ? found->second.get() : nullptr;
}

void Drak_ParamsManager::beginStateLoad()
{
    stateLoading = true;
    startTimer (stateLoadPollMs);
}

void Drak_ParamsManager::timerCallback()
{
    // a load still on its way has handed over only part of its values
    if (loadsInFlight.load() > 0)
        return;

    for (const auto& [id, barrier] : barriers)
        if (barrier->isDeliveryPending())
            return;

    stopTimer();
    stateLoading = false;
}
