// Screen meter types and VU variants: a screen reads the node pipelines of the meter it shows; a
// change to another meter family releases the old meter's requests and, 300 ms later, its
// pipelines (keeping their bindings), then lists and asks for the new meter's.

#include "Drak_NodesManager.h"

#include "MeterTypeMasks.h"
#include "hub/params/Drak_ParamIds.h"
#include "shared_names/ScreenType.h"

namespace
{
namespace ParamId = Drak_ParamId;
namespace MeterType = juce::qv::MeterType;
namespace node_link = juce::qv::node_link;
using juce::qv::ScreenType;

/** The family of a screen type: the loudness, correlation and VU variants each form one, every
    other type is its own; -1 for a number that is no screen type. */
int familyOf (int type) noexcept
{
    if (! juce::qv::isScreenType (type))
        return -1;

    const auto t = juce::qv::toScreenType (type);
    if (isLoudnessScreen (t))
        return toInt (ScreenType::loudnessVariant0);
    if (isCorrelationScreen (t))
        return toInt (ScreenType::correlation30);
    if (t == ScreenType::quadVu)
        return toInt (ScreenType::singleVu);
    return type;
}
} // namespace

bool Drak_NodesManager::isSameMeterFamily (int typeA, int typeB) noexcept
{
    const auto family = familyOf (typeA);
    return family >= 0 && family == familyOf (typeB);
}

std::vector<int> Drak_NodesManager::slotParamsShownBy (int screen, int screenType)
{
    const auto bit = juce::qv::meterTypeOf (juce::qv::toScreenType (screenType));
    const auto side = screenIndex (screen) == 0 ? node_link::Screen::left : node_link::Screen::right;
    std::vector<int> ids;

    if (bit == MeterType::noMeterSlot)
        return ids;

    for (const auto& row : node_link::meterSlots)
        if (row.screen == side && row.mask == bit)
            ids.push_back (row.paramId);

    return ids;
}

int Drak_NodesManager::collectSlotNodeIds (int (&out)[16], int screen, int screenType) const
{
    int count = 0;
    for (const auto id : slotParamsShownBy (screen, screenType))
        out[count++] = entryOfParam (id).nodeId;

    return count;
}

//==============================================================================
void Drak_NodesManager::applyScreenType (int screen, const juce::var& value)
{
    const auto s = screenIndex (screen);
    const auto type = (int) value;
    const auto newBit = juce::qv::meterTypeOf (juce::qv::toScreenType (type));
    const auto old = currentScreenType[s];

    if (! isSameMeterFamily (type, old))
        releaseShownMeters ((int) s, old);

    currentScreenType[s] = type;
    currentScreenMask[s] = newBit;

    if (newBit == MeterType::vu)
    {
        if (type == toInt (ScreenType::quadVu))
            lastNonSingleVuType[s] = type;

        const auto style =
            (juce::uint32) Drak_NodeMeterConfig::toInt32 (params.getNonAutomatableValue (ParamId::vuStyle));
        for (int cell = 0; cell < 4; ++cell)
        {
            auto& pipeline = getVuPipeline ((int) s, cell);
            pipeline.getTypedUpdater().setStyle (style);
            listPipeline (pipeline);
            sendNodeRequest (pipeline.getBoundSlot(), (int) s, newBit, true, -1);
        }
        return;
    }

    // a number that is no screen type is never shown again when the VU variant returns
    if (juce::qv::isScreenType (type))
        lastNonSingleVuType[s] = type;

    if (newBit == MeterType::levels)
    {
        for (int k = 0; k < 8; ++k)
        {
            auto& pipeline = getLevelPipeline ((int) s, k);
            const auto rmsId = ParamId::levelConfigRms ((int) s * 8 + k);
            pipeline.getTypedUpdater().setRmsMode (
                Drak_NodeMeterConfig::toInt32 (params.getNonAutomatableValue (rmsId)));
            listPipeline (pipeline);
            sendNodeRequest (pipeline.getBoundSlot(), (int) s, newBit, true, k);
        }
        return;
    }

    if (newBit == MeterType::noMeterSlot)
        return;

    // the one pipeline of a single-slot meter (the loudness variants share theirs)
    auto& pipeline = *getPipeline (slotParamsShownBy ((int) s, type).front());
    listPipeline (pipeline);
    sendNodeRequest (pipeline.getBoundSlot(), (int) s, newBit, true, -1);
}

void Drak_NodesManager::releaseShownMeters (int screen, int shownType)
{
    const auto s = screenIndex (screen);
    const auto side = s == 0 ? node_link::Screen::left : node_link::Screen::right;

    int ids[16] {};
    const auto count = collectSlotNodeIds (ids, screen, shownType);

    for (int i = 0; i < count; ++i)
    {
        const auto slot = reader.findBoundSlot ((juce::uint32) ids[i]);

        // the list is changed only on this thread, so a copy walks it as it is
        for (auto* pipeline : worker.getPipelines())
        {
            const auto* info = node_link::findMeterSlot (pipeline->getParamId());
            if (info == nullptr || info->screen != side || pipeline->getBoundSlot() != slot)
                continue;

            if (pipeline->getBoundNodeId() != 0 && slot != -1)
            {
                Shm_RequestData request;
                buildNodeRequest (request, slot, screen, currentScreenMask[s], false, pipeline->getIndex());
                reader.setRequest (slot, request);
            }

            scheduleDelayedPipelineRemoval (pipeline->getParamId(), true, true);
        }
    }
}

//==============================================================================
void Drak_NodesManager::applyVuVariant (int screen, const juce::var& value)
{
    const auto s = screenIndex (screen);
    const auto variant = (int) value;
    const auto isVariant = variant >= 0 && variant <= ParamId::quadVuVariant;

    // without the hub's editor, whose views choose the screen type, the type follows the variant
    if (isVariant && ! owner.isHubEditorOpen())
    {
        const auto typesId = ParamId::screenMeterTypes.of ((int) s);
        const auto shown = (int) params.getNonAutomatableValue (ParamId::screenMeterType.of ((int) s));

        if (variant != ParamId::quadVuVariant && shown != toInt (ScreenType::singleVu))
            owner.pushScreenMeterType (typesId, toInt (ScreenType::singleVu));
        else if (variant == ParamId::quadVuVariant && shown != lastNonSingleVuType[s])
            owner.pushScreenMeterType (typesId, lastNonSingleVuType[s]);
    }

    if (variant != ParamId::quadVuVariant)
    {
        // the single VU shows one cell's pipeline with the node of the single VU's own entry
        if (const auto cell = vuSlotParamId ((int) s, variant); cell != -1)
            connectSlotPipeline (cell,
                                 (int) s,
                                 MeterType::vu,
                                 entryOfParam (ParamId::singleVuNodeEntry),
                                 true);
    }
    else if (vuVariantState[s] != ParamId::quadVuVariant)
    {
        // back to the quad VU: the cell returns to its own node
        if (const auto cell = vuSlotParamId ((int) s, vuVariantState[s]); cell != -1)
            connectSlotPipeline (cell, (int) s, MeterType::vu, entryOfParam (cell), true);
    }

    vuVariantState[s] = variant;
}
