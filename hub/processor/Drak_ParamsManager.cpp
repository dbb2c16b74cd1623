#include "Drak_ParamsManager.h"

#include "framework/core/QvDawParameter.h"
#include "hub/node_link/NodeEntry.h"
#include "shared_names/ScreenType.h"

#include <cmath>

namespace
{
namespace ParamId = Drak_ParamId;
using juce::qv::ScreenType;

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
    constexpr auto count = juce::qv::numScreenTypes;

    if (element.isInt() || element.isInt64())
    {
        const auto type = (juce::int64) element;
        return type >= 0 && type < count ? (int) type : -1;
    }

    if (element.isDouble())
    {
        const auto d = (double) element;
        return std::isfinite (d) && d >= 0.0 && d < count && d == std::floor (d) ? (int) d : -1;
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

void removeFirst (juce::Array<juce::var>& list, ScreenType type)
{
    for (int i = 0; i < list.size(); ++i)
    {
        if (screenTypeOf (list.getReference (i)) == toInt (type))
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

    addAutomatableParameter (new juce::QvDawParameterBool (this,
                                                           ParamId::engage,
                                                           "ENGAGE",
                                                           { "OFF", "ON" },
                                                           1,
                                                           engageParameterId));
    undoHistory.setCurrentStepValue (ParamId::engage, 1.0f);
    undoHistoryRegistration = addAutomatableParamListener (&undoHistory, ParamId::engage);

    for (int id = 0; id < numParameters; ++id)
    {
        addNonAutomatableParameter (initialValue (id));

        if (isSavedInState (id) && ! ParamId::isMeterSlot (id))
            barriers[id] = std::make_unique<juce::ThreadBarierNonAutomatableParameter> (this, id);
    }
}

Drak_ParamsManager::~Drak_ParamsManager()
{
    stopTimer();
    cancelPendingUpdate();
    undoHistoryRegistration.reset();
    settingsFile = nullptr;
    barriers.clear();

    // Without a processor nobody took the host parameter over; it is ours to delete.
    if (getOwner() == nullptr)
        if (auto* record = getAutomatableParameter (ParamId::engage))
            delete record->parameter;
}

juce::var Drak_ParamsManager::initialValue (int id) const
{
    auto value = getDefaultValue (id);

    // the file comes from outside: its value is limited as a state's would be (a colour of 1e300)
    if (settingsFile != nullptr && isSettingsFileParameter (id))
        if (const auto* stored = settingsFile->getTree().getPropertyPointer (getSettingsPropertyName (id)))
            if (isUsableSetting (*stored, value))
                value = conformToParameter (id, *stored);

    return value;
}

//==============================================================================
void Drak_ParamsManager::setNonAutomatableValue (juce::QvParamsManager::NonAutomatableParamListener* excluded,
                                                 int id,
                                                 const juce::var& value)
{
    if (ParamId::screenOf (ParamId::screenMeterTypes, id) >= 0)
    {
        applyScreenMeterTypes (excluded, id, value);
        return;
    }

    if (isSettingsFileParameter (id))
        writeSettingThrough (id, value);
    else if (ParamId::screenOf (ParamId::vuVariant, id) >= 0)
        applyVuVariant (id, value);

    QvParamsManager::setNonAutomatableValue (excluded, id, value);
}

void Drak_ParamsManager::setValue (juce::QvParamsManager::AutomatableParamListener* source,
                                   int index,
                                   float value)
{
    QvParamsManager::setValue (source, index, value);

    // A session saved with the user's or the host's setting must reopen with it.
    if (index == ParamId::engage && getAutomatableParameter (index) != nullptr)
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

void Drak_ParamsManager::applyVuVariant (int variantId, const juce::var& value)
{
    const auto variant = (int) value;
    const auto screen = ParamId::screenOf (ParamId::vuVariant, variantId);
    const auto singleVuEmpty =
        ! juce::NodeEntry::holdsNode (getNonAutomatableValue (ParamId::singleVuNodeEntry));

    if (variant == ParamId::quadVuVariant)
    {
        if (! singleVuEmpty)
            setInternal (ParamId::singleVuNodeEntry, juce::NodeEntry::defaultVar());

        return;
    }

    if (singleVuEmpty)
    {
        const auto& quadSlots = ParamId::quadVuSlots.of (screen);
        setInternal (ParamId::singleVuNodeEntry,
                     juce::isPositiveAndBelow (variant, quadSlots.count)
                         ? getNonAutomatableValue (quadSlots.at (variant))
                         : juce::var (-1));
    }

    // Only one screen shows a single VU.
    const auto otherId = ParamId::vuVariant.of (1 - screen);
    if ((int) getNonAutomatableValue (otherId) != ParamId::quadVuVariant)
        setInternal (otherId, ParamId::quadVuVariant);
}

void Drak_ParamsManager::applyScreenMeterTypes (juce::QvParamsManager::NonAutomatableParamListener* excluded,
                                                int typesId,
                                                const juce::var& value)
{
    // The list arrives from host state and presets too. What is not a non-empty list of screen
    // types is replaced before anybody sees it; the caller then hears the replacement as well.
    bool replaced = false;
    auto types = sanitisedScreenTypes (value, replaced);

    if (types.isVoid())
        types = getDefaultValue (typesId);

    QvParamsManager::setNonAutomatableValue (replaced ? nullptr : excluded, typesId, types);

    const auto screenTypeId =
        ParamId::screenMeterType.of (ParamId::screenOf (ParamId::screenMeterTypes, typesId));
    const auto last = types.getArray()->getLast();
    const auto current = (int) getNonAutomatableValue (screenTypeId);
    const auto singleVu = toInt (ScreenType::singleVu);

    if (current == singleVu && (int) last != singleVu)
    {
        // Leaving the single VU: the views that follow the variants choose the screen type.
        auto leftChanged = false;

        if ((int) getNonAutomatableValue (ParamId::vuVariant.left) != ParamId::quadVuVariant)
        {
            setInternal (ParamId::vuVariant.left, ParamId::quadVuVariant);
            leftChanged = true;
        }

        if ((int) getNonAutomatableValue (ParamId::vuVariant.right) != ParamId::quadVuVariant)
        {
            setInternal (ParamId::vuVariant.right, ParamId::quadVuVariant);
            return;
        }

        if (leftChanged)
            return;
    }

    setInternal (screenTypeId, last);
}

void Drak_ParamsManager::pushScreenMeterType (int paramId, int type)
{
    if (ParamId::screenOf (ParamId::screenMeterTypes, paramId) < 0)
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
    const auto pushed = juce::qv::toScreenType (type);

    // A screen shows one variant of the loudness and of the correlation family.
    for (int other = 0; juce::qv::isScreenType (other); ++other)
    {
        const auto candidate = juce::qv::toScreenType (other);
        const auto sameFamily = (isLoudnessScreen (pushed) && isLoudnessScreen (candidate))
                                || (isCorrelationScreen (pushed) && isCorrelationScreen (candidate));

        if (sameFamily && candidate != pushed)
            removeFirst (list, candidate);
    }

    if (pushed != ScreenType::singleVu)
        removeFirst (list, ScreenType::singleVu);

    removeFirst (list, pushed);
    list.add (type);

    setInternal (paramId, list);
}

//==============================================================================
bool Drak_ParamsManager::handleCommand (const juce::QvCommand& command)
{
    if (command.identifier == juce::QvCommandIds::copy)
    {
        snapshots.clipboardValue = getValue (ParamId::engage);
        snapshots.clipboardValid = true;
        setInternal (ParamId::canPaste, true);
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
        beginChangeGesture (nullptr, ParamId::engage);
        setValue (nullptr, ParamId::engage, snapshots.get (index));
        endChangeGesture (nullptr, ParamId::engage);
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

    // Every value of the loads is in place: the unit may now get the whole configuration.
    for (; hardwareBatchesOfLoads > 0; --hardwareBatchesOfLoads)
        if (onHardwareBatchEnd)
            onHardwareBatchEnd();
}
