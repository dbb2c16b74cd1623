// The registry's requests to nodes: the per-screen mirrors of the settings a request carries, and
// the parameter callback's configuration cases that keep them and resend a shown meter's request.
// The callback's binding, screen-type and VU-variant cases are in _Binding.cpp and
// _ScreenTypes.cpp.

#include "Drak_NodesManager.h"

#include "dsp_meter/MeterSettingCodes.h"

#include "hub/params/Drak_ParamIds.h"
#include "shared_names/ScreenType.h"

#include <cstring>

namespace
{
namespace ParamId = Drak_ParamId;
namespace MeterType = juce::qv::MeterType;
using Field = Drak_NodeMeterConfig::Field;
using juce::qv::ScreenType;

/** A setting that each screen has once, the mirror field it fills and the meter it configures. */
struct ConfigParam
{
    // One parameter id per screen; ParamId::screenOf matches a changed id against this pair and
    // gives the screen it belongs to, or a negative number when neither id matches.
    ParamId::Pair ids;
    // The mirror field in that screen's Drak_NodeMeterConfig that the new value is stored in.
    Field field;
    juce::uint16 meter; // MeterType::correlation30 stands for all three resolutions
};

// clang-format off
constexpr ConfigParam configParams[] = {
    { ParamId::kMeterMode,             Field::kMeterMode,             MeterType::kMeter },
    { ParamId::kMeterScaleColour,      Field::kMeterScaleColour,      MeterType::kMeter },
    { ParamId::kMeterShowOvers,        Field::kMeterShowOvers,        MeterType::kMeter },
    { ParamId::kMeterShowPeaks,        Field::kMeterShowPeaks,        MeterType::kMeter },
    { ParamId::kMeterShowDbfs,         Field::kMeterShowDbfs,         MeterType::kMeter },
    { ParamId::kMeterItur,             Field::kMeterItur,             MeterType::kMeter },

    { ParamId::lufsMessageA,           Field::lufsMessageA,           MeterType::loudness },
    { ParamId::lufsMessageB,           Field::lufsMessageB,           MeterType::loudness },
    { ParamId::lufsNumbersColour,      Field::lufsNumbersColour,      MeterType::loudness },
    { ParamId::lufsWarningColour,      Field::lufsWarningColour,      MeterType::loudness },
    { ParamId::lufsIntegralWarning,    Field::lufsIntegralWarning,    MeterType::loudness },
    { ParamId::lufsUnit,               Field::lufsUnit,               MeterType::loudness },
    { ParamId::lufsEbuScale,           Field::lufsEbuScale,           MeterType::loudness },
    { ParamId::lufsShowRelative,       Field::lufsShowRelative,       MeterType::loudness },
    { ParamId::lufsTruePeakWarning,    Field::lufsTruePeakWarning,    MeterType::loudness },
    { ParamId::lufsShowLra,            Field::lufsShowLra,            MeterType::loudness },
    { ParamId::lufsEnableWarnMessage,  Field::lufsEnableWarnMessage,  MeterType::loudness },
    { ParamId::lufsHoldAllWarnings,    Field::lufsHoldAllWarnings,    MeterType::loudness },
    { ParamId::lufsIntegrationTime,    Field::lufsIntegrationTime,    MeterType::loudness },
    { ParamId::lufsPropertyButton,     Field::lufsPropertyButton,     MeterType::loudness },
    { ParamId::lufsPlay,               Field::lufsPlay,               MeterType::loudness },
    { ParamId::lufsAutoPlay,           Field::lufsAutoPlay,           MeterType::loudness },
    { ParamId::lufsTarget,             Field::lufsTarget,             MeterType::loudness },
    { ParamId::lufsShortMin,           Field::lufsShortMin,           MeterType::loudness },
    { ParamId::lufsShortMax,           Field::lufsShortMax,           MeterType::loudness },
    { ParamId::lufsTruePeakLimit,      Field::lufsTruePeakLimit,      MeterType::loudness },
    { ParamId::resetLufs,              Field::lufsReset,              MeterType::loudness },
    { ParamId::resetLufsTruePeak,      Field::lufsResetTruePeak,      MeterType::loudness },
    { ParamId::resetLufsMomentary,     Field::lufsResetMomentary,     MeterType::loudness },

    { ParamId::spectrumScaleColour,    Field::spectrumScaleColour,    MeterType::spectrum },
    { ParamId::spectrumShowPeaks,      Field::spectrumShowPeaks,      MeterType::spectrum },
    { ParamId::spectrumMode,           Field::spectrumMode,           MeterType::spectrum },

    { ParamId::correlationShowPhase,   Field::correlationShowPhase,   MeterType::correlation30 },
    { ParamId::correlationScaleColour, Field::correlationScaleColour, MeterType::correlation30 },
};
// clang-format on

constexpr bool isCorrelation (juce::uint16 bit) noexcept
{
    // Any of the three correlation resolutions counts, so a setting tagged correlation30 reaches
    // whichever correlation pipeline the screen shows.
    return bit == MeterType::correlation30 || bit == MeterType::correlation10
           || bit == MeterType::correlation3;
}

} // namespace

//==============================================================================
void Drak_NodesManager::nonAutomatableParamValueChanged (int paramId, const juce::var& value)
{
    // The registry's state is the message thread's. The newest value is applied rather than the
    // one handed over, so a set the message thread made meanwhile is not overwritten by an older one.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        mm != nullptr && ! mm->isThisTheMessageThread())
    {
        // The handed-over value is dropped here. The weak reference makes the call do nothing when
        // the registry is destroyed before it runs.
        juce::MessageManager::callAsync (
            [weak = weakSelf, paramId]
            {
                if (auto* registry = weak.get())
                    registry->applyParameter (paramId, registry->params.getNonAutomatableValue (paramId));
            });
        return;
    }

    // On the message thread, or when no MessageManager exists at all, the value is applied at once
    // on the calling thread.
    applyParameter (paramId, value);
}

// The cases are tried in order and the first match wins. Meter slots, screen node entries, screen
// types and VU variants go to their own handlers; every other id falls to applyConfigParam, whose
// false result for an unknown id is ignored.
void Drak_NodesManager::applyParameter (int paramId, const juce::var& value)
{
    // Called for every id before any handling, including ids that no case turns out to own.
    if (onParameterDelivered)
        onParameterDelivered (paramId);

    if (ParamId::isMeterSlot (paramId))
        applyMeterSlot (paramId, value);
    else if (const auto s = ParamId::screenOf (ParamId::screenNodeEntry, paramId); s >= 0)
        propagateScreenNode (s, -1, juce::NodeEntry::fromVar (value), 0);
    else if (const auto t = ParamId::screenOf (ParamId::screenMeterType, paramId); t >= 0)
        applyScreenType (t, value);
    else if (const auto v = ParamId::screenOf (ParamId::vuVariant, paramId); v >= 0)
        applyVuVariant (v, value);
    else
        applyConfigParam (paramId, value);
}

//==============================================================================
void Drak_NodesManager::buildNodeRequest (Shm_RequestData& out,
                                          int slot,
                                          int screen,
                                          juce::uint16 meterTypeBit,
                                          bool on,
                                          int index)
{
    // Resets every field, so nothing from an earlier request on this object leaks into this one.
    out = {};
    out.requesterId = currentInstanceId.load();

    // The config is packed for the given meter bit and index. The index is a level bar's slot
    // within its screen, or -1 for the other meters.
    const auto config = meterConfigs[screenIndex (screen)].pack (meterTypeBit, index);
    // Copies exactly the size of out.config, so the packed data must hold at least that many
    // bytes.
    std::memcpy (out.config, config.data(), sizeof (out.config));

    // the screen's own type as the parameter holds it, which may be ahead of the mirror
    const auto shown = (int) params.getNonAutomatableValue (ParamId::screenMeterType.of (screen));
    const juce::uint32 screenBit = juce::qv::meterTypeOf (juce::qv::toScreenType (shown));

    // The upper 16 bits of a slot's stored word are the set of meter kinds wanted from that slot.
    // Only a meter kind changes the set. For example, a word wanting kMeter plus an "on" for
    // spectrum keeps both bits, while an "off" for kMeter leaves only spectrum.
    auto wanted = getSlotRequestWord (slot) >> 16;
    if (MeterType::isMeterKind (meterTypeBit))
        wanted = on ? (wanted | meterTypeBit) : (wanted & ~(juce::uint32) meterTypeBit);

    // While any meter is still wanted, the set is stored with the screen's shown-type bit in the
    // low half and sent. When the set is empty, the entry is erased, so getSlotRequestWord gives 0
    // for that slot, and only the screen bit is sent.
    if (wanted != 0)
    {
        slotRequestWords[slot] = (wanted << 16) | screenBit;
        out.requestWord = slotRequestWords[slot];
    }
    else
    {
        slotRequestWords.erase (slot);
        out.requestWord = screenBit;
    }

    out.reservedWord = 0;
}

void Drak_NodesManager::sendNodeRequest (int slot, int screen, juce::uint16 meterTypeBit, bool on, int index)
{
    // A pipeline bound to no slot reports -1. Nothing is sent and the slot's stored request word
    // stays as it is.
    if (slot == -1)
        return;

    Shm_RequestData request;
    buildNodeRequest (request, slot, screen, meterTypeBit, on, index);
    reader.setRequest (slot, request);
}

// A slot with no stored word gives 0, which buildNodeRequest reads as an empty set of wanted
// meters.
juce::uint32 Drak_NodesManager::getSlotRequestWord (int slot) const
{
    const auto found = slotRequestWords.find (slot);
    return found != slotRequestWords.end() ? found->second : 0u;
}

void Drak_NodesManager::sendForPipeline (Shm_Pipeline& pipeline, int screen, int index)
{
    // This is always an "on" request for the screen's current mask, so it keeps the shown meter in
    // the slot's set and resends its current config.
    sendNodeRequest (pipeline.getBoundSlot(), screen, currentScreenMask[screenIndex (screen)], true, index);
}

//==============================================================================
juce::qv::ScreenType Drak_NodesManager::shownScreenType (int screen) const
{
    // This reads the registry's mirror of the screen type, not the parameter, so it can lag behind
    // a value not yet applied.
    return juce::qv::toScreenType (currentScreenType[(size_t) screen]);
}

// Gives the pipeline that feeds `meter` only while the screen shows that meter; otherwise it gives
// null. Levels and VU match no case below and also give null, because their requests go through
// their own handlers.
Shm_Pipeline* Drak_NodesManager::shownPipeline (int screen, juce::uint16 meter)
{
    const auto shownBit = juce::qv::meterTypeOf (shownScreenType (screen));

    // The offset of the shown bit's number from correlation30's bit number selects the correlation
    // pipeline, so correlation30 itself selects pipeline 0.
    if (meter == MeterType::correlation30 && isCorrelation (shownBit))
        return &getCorrelationPipeline (screen,
                                        MeterType::bitNumber (shownBit)
                                            - MeterType::bitNumber (MeterType::correlation30));
    if (shownBit != meter)
        return nullptr;
    if (meter == MeterType::kMeter)
        return &getKMeterPipeline (screen);
    if (meter == MeterType::loudness)
        return &getLoudnessPipeline (screen);
    if (meter == MeterType::spectrum)
        return &getSpectrumPipeline (screen);
    if (meter == MeterType::ledBar)
        return &getLedBarPipeline (screen);
    return nullptr;
}

void Drak_NodesManager::sendIfShown (int screen, juce::uint16 meter)
{
    if (auto* pipeline = shownPipeline (screen, meter))
        sendForPipeline (*pipeline, screen, -1);
}

// Returns true when some case owns the id. The mirror is updated even when the meter is not shown,
// so showing it later sends the stored value.
bool Drak_NodesManager::applyConfigParam (int paramId, const juce::var& value)
{
    // the node-fed K-meter's response caps levels at the full scale of the screen's mode
    if (const auto s = ParamId::screenOf (ParamId::kMeterMode, paramId); s >= 0)
        getKMeterPipeline (s).getTypedUpdater().setScale (Drak_NodeMeterConfig::toInt32 (value));

    // kMeterMode also has a row here, so it gets both the scale above and the mirror update. A row
    // stores the value for its screen only, and the request is resent only if that meter is shown.
    for (const auto& c : configParams)
    {
        if (const auto s = ParamId::screenOf (c.ids, paramId); s >= 0)
        {
            meterConfigs[(size_t) s].set (c.field, value);
            sendIfShown (s, c.meter);
            return true;
        }
    }

    // The peak hold time is a single parameter for both screens. Every mirror is set first, then
    // each screen that shows a K-meter resends.
    if (paramId == ParamId::kMeterPeakHoldTime)
    {
        for (int s = 0; s < numScreens; ++s)
            meterConfigs[(size_t) s].set (Field::kMeterPeakHoldTime, value);
        for (int s = 0; s < numScreens; ++s)
            sendIfShown (s, MeterType::kMeter);
        return true;
    }

    // Each helper returns false for ids it does not own, so the checks can be chained.
    if (applyLevelRmsMode (paramId, value) || applyLevelReset (paramId, value))
        return true;

    if (paramId == ParamId::vuStyle)
    {
        // The VU style is one parameter shared by every screen and VU cell.
        applyVuStyle (value);
        return true;
    }

    if (const auto s = ParamId::screenOf (ParamId::ledBarType, paramId); s >= 0)
    {
        // The LED bar pipeline's updater and the mirror both change before the resend, so the
        // resend carries the new type.
        getLedBarPipeline (s).getTypedUpdater().setMeterType (
            (juce::uint32) Drak_NodeMeterConfig::toInt32 (value));
        meterConfigs[(size_t) s].setLedBarType (value);
        sendIfShown (s, MeterType::ledBar);
        return true;
    }

    if (const auto s = ParamId::screenOf (ParamId::spectrumScale, paramId); s >= 0)
    {
        // A block that applySpectrumScale refuses sends nothing, but the id still counts as
        // handled.
        if (applySpectrumScale (s, value))
            sendIfShown (s, MeterType::spectrum);
        return true;
    }

    // No case owns the id, so nothing was changed.
    return false;
}

bool Drak_NodesManager::applyLevelRmsMode (int paramId, const juce::var& value)
{
    for (int bar = 0; bar < ParamId::numLevelBars; ++bar)
    {
        if (paramId != ParamId::levelConfigRms (bar))
            continue;

        // Bars are numbered across both screens, eight per screen; for example, bar 11 is screen
        // 1, slot 3.
        const int s = bar / 8, slot = bar % 8;
        auto& pipeline = getLevelPipeline (s, slot);
        pipeline.getTypedUpdater().setRmsMode (Drak_NodeMeterConfig::toInt32 (value));
        meterConfigs[(size_t) s].setLevelRmsMode (slot, value);

        // The updater and the mirror change either way; only a screen that shows levels sends the
        // request, with the bar's slot as its index.
        if (shownScreenType (s) == ScreenType::levels)
            sendForPipeline (pipeline, s, slot);
        return true;
    }

    return false;
}

bool Drak_NodesManager::applyLevelReset (int paramId, const juce::var& value)
{
    for (int s = 0; s < numScreens; ++s)
    {
        const auto& resets = ParamId::levelReset.of (s);
        // Each screen's reset ids form one contiguous range, so a bar's slot is its id's offset
        // from the first; for example, first + 2 is slot 2.
        if (! resets.contains (paramId))
            continue;

        // a reset of bars the screen does not show is not carried out
        if (shownScreenType (s) == ScreenType::levels)
        {
            const int slot = paramId - resets.first;
            auto& pipeline = getLevelPipeline (s, slot);
            pipeline.getTypedUpdater().resetLevels();
            meterConfigs[(size_t) s].setLevelReset (slot, value);
            sendForPipeline (pipeline, s, slot);
        }
        // A matching id is reported as handled even when nothing was done, so no later case sees
        // it.
        return true;
    }

    return false;
}

void Drak_NodesManager::applyVuStyle (const juce::var& value)
{
    // One style value goes to every VU pipeline and every screen's mirror.
    const auto style = (juce::uint32) Drak_NodeMeterConfig::toInt32 (value);
    for (auto& pipeline : vuPipelines)
        pipeline.getTypedUpdater().setStyle (style);

    for (auto& config : meterConfigs)
        config.setVuStyle (value);

    // a VU screen is applied again, which sends each of its bound cells the new style
    for (int s = 0; s < numScreens; ++s)
        if (juce::qv::meterTypeOf (shownScreenType (s)) == MeterType::vu)
            nonAutomatableParamValueChanged (ParamId::screenMeterType.of (s), currentScreenType[(size_t) s]);
}

bool Drak_NodesManager::applySpectrumScale (int screen, const juce::var& value)
{
    const auto* block = value.getBinaryData();
    // Data that is not binary, or a block shorter than spectrumScaleBytes, changes nothing and
    // gives false.
    if (block == nullptr || block->getSize() < (size_t) Drak_NodeMeterConfig::spectrumScaleBytes)
        return false;

    const auto* bytes = static_cast<const std::uint8_t*> (block->getData());
    // The return rate is taken from the whole value for any block that is accepted.
    getSpectrumPipeline (screen).getTypedUpdater().getResponse().setReturnRate (
        juce::qv::dsp_meter::setting_codes::spectrumReturnRateFor (value));

    // a longer block sets the speed only
    if (block->getSize() == (size_t) Drak_NodeMeterConfig::spectrumScaleBytes)
        meterConfigs[screenIndex (screen)].setSpectrumScale (bytes);

    // True once the rate is set, so the caller resends even when only the speed changed.
    return true;
}
