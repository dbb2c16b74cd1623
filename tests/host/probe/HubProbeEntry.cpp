// A test build of the hub: the shipped processor plus a vendor-specific VST2 call through which the
// host test routes the hub's own meters and reads their responses. Never installed or shipped.

#include "HubProbeProtocol.h"
#include "hub/node_link/NodeEntry.h"
#include "hub/node_link/ShmPipelines.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/MeterTypeBits.h"
#include "shared_names/ScreenType.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The hub's processor with one vendor-specific VST2 call added: the host passes qvprobe::opcode as
// the index and a request as the value. Requests that change parameters run on the message thread
// while the caller waits; requests that read meters run on the caller's own thread.
class HubProbe
    : public Drak_PluginInstance
    , public juce::VSTCallbackHandler
{
public:
    // Returns 0 for any other index and any unknown request. readLeftMask and readCaptureFreeSpace
    // return a number, and the remaining requests return 1 for success.
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index,
                                                           juce::pointer_sized_int value,
                                                           void* ptr,
                                                           float) override
    {
        if (index != qvprobe::opcode)
            return 0;

        switch (value)
        {
            case qvprobe::showLevelsAndLoudness:
                // Blocks the caller for up to 10 s until the message thread has made the change; 0
                // tells the host that it did not run in that time.
                return runOnMessageThread ([this] { showLevelsAndLoudness(); }) ? 1 : 0;

            case qvprobe::readLeftMask:
                return getInternalMeterMask (0);

            case qvprobe::readCaptureFreeSpace:
                // The smaller free space of the two captures, so the host sees the fuller of the
                // level and loudness pipelines: 100 and 40 give 40.
                return juce::jmin (getLevelPipeline().getCapture().getFreeSpace(),
                                   getLufsPipeline().getCapture().getFreeSpace());

            case qvprobe::bindNodeMeter:
                // A null binding returns 0 before anything is posted to the message thread.
                if (ptr == nullptr)
                    return 0;
                // The binding is copied into the lambda before the call is posted, so the message
                // thread reads its own copy.
                return runOnMessageThread ([this, b = *static_cast<qvprobe::NodeBinding*> (ptr)]
                                           { bindNodeMeter (b); })
                           ? 1
                           : 0;

            case qvprobe::readNodeMeter:
                // Readings fill the caller's struct on the calling thread; the call still returns
                // 1 when ptr is null.
                if (ptr != nullptr)
                    readNodeMeter (*static_cast<qvprobe::NodeReading*> (ptr));
                return 1;

            case qvprobe::readOwnMeters:
                if (ptr != nullptr)
                    readOwnMeters (*static_cast<qvprobe::Readings*> (ptr));
                return 1;

            default:
                return 0;
        }
    }

    // Answers 0 to every canDo query.
    juce::pointer_sized_int handleVstPluginCanDo (juce::int32, juce::pointer_sized_int, void*, float) override
    {
        return 0;
    }

private:
    // Levels on the left screen, loudness on the right, each with a meter slot bound to the hub
    // itself (what the node registry does when the hub's own entry is dropped on a slot).
    void showLevelsAndLoudness()
    {
        using juce::qv::ScreenType;
        getDrakParamsManager().setNonAutomatableValue (nullptr,
                                                       Drak_ParamId::screenMeterType.left,
                                                       toInt (ScreenType::levels));
        getDrakParamsManager().setNonAutomatableValue (nullptr,
                                                       Drak_ParamId::screenMeterType.right,
                                                       toInt (ScreenType::loudnessVariant0));
        // These come after the screen types are set, so each meter request meets a screen that
        // already shows its type.
        setInternalMeterRequest (juce::qv::MeterType::levels, 0, 0, true);
        setInternalMeterRequest (juce::qv::MeterType::loudness, 1, 0, true);
    }

    // A screen type that shows a meter, and the parameter id of that meter's slot on the left
    // screen; a slotParam of -1 means the type has no such meter.
    struct NodeMeter
    {
        juce::qv::ScreenType screen;
        int slotParam;
    };

    // For levels and VU only the first slot of the screen's list is used. Any unknown type maps to
    // intro with -1, which bindNodeMeter ignores and readNodeMeter never reaches.
    static NodeMeter nodeMeterOf (int meterType)
    {
        using juce::qv::ScreenType;
        namespace Id = Drak_ParamId;
        namespace Type = juce::qv::MeterType;

        switch (meterType)
        {
            case Type::kMeter:
                return { ScreenType::kMeter, Id::kMeterSlot.left };
            case Type::levels:
                return { ScreenType::levels, Id::levelsSlots.left.at (0) };
            case Type::loudness:
                return { ScreenType::loudnessVariant0, Id::lufsSlotA.left };
            case Type::spectrum:
                return { ScreenType::spectrum, Id::spectrumSlot.left };
            case Type::correlation30:
                return { ScreenType::correlation30, Id::correlation30Slot.left };
            case Type::correlation10:
                return { ScreenType::correlation10, Id::correlation10Slot.left };
            case Type::correlation3:
                return { ScreenType::correlation3, Id::correlation3Slot.left };
            case Type::vu:
                return { ScreenType::quadVu, Id::quadVuSlots.left.at (0) };
            case Type::ledBar:
                return { ScreenType::ledBar, Id::ledBarSlot.left };
            default:
                return { ScreenType::intro, -1 };
        }
    }

    void bindNodeMeter (const qvprobe::NodeBinding& binding)
    {
        const auto meter = nodeMeterOf (binding.meterType);
        if (meter.slotParam < 0)
            return;

        // The node's slot is bound as a stereo entry, as a drop of a row's stereo tab would be.
        juce::NodeEntry entry;
        entry.nodeId = binding.nodeId;
        entry.slotIndex = binding.slot;
        entry.isStereo = 1;
        // through the screen's list of shown types, as the editor and the unit choose a screen,
        // so a saved state shows the meter again
        getDrakParamsManager().pushScreenMeterType (Drak_ParamId::screenMeterTypes.left,
                                                    toInt (meter.screen));
        // Binding the slot comes after the screen type is pushed, so the slot belongs to the
        // screen that now shows.
        getDrakParamsManager().setNonAutomatableValue (nullptr, meter.slotParam, entry.toVar());
    }

    template <typename Pipeline, typename Read>
    static float latest (Pipeline& pipeline, Read read)
    {
        // decay_t strips the reference and const from what getTypedUpdater returns, so RecordType
        // is looked up on the updater class itself.
        typename std::decay_t<decltype (pipeline.getTypedUpdater())>::RecordType record;
        pipeline.getTypedUpdater().readPublished (record);
        return read (record);
    }

    void readNodeMeter (qvprobe::NodeReading& out)
    {
        namespace Type = juce::qv::MeterType;
        auto& registry = getNodesManager();
        // peak reads channel 0 only; phase reads the overall correlation, not a band.
        auto peak = [] (const auto& r) { return r.peak[0]; };
        auto phase = [] (const auto& r) { return r.mainPhase; };

        switch (out.meterType)
        {
            case Type::kMeter:
                out.value = latest (registry.getKMeterPipeline (0), peak);
                break;
            case Type::levels:
                out.value =
                    latest (registry.getLevelPipeline (0, 0), [] (const auto& r) { return r.peakMax[0]; });
                break;
            case Type::loudness:
                out.value =
                    latest (registry.getLoudnessPipeline (0), [] (const auto& r) { return r.momentary; });
                break;
            case Type::spectrum:
                out.value = latest (registry.getSpectrumPipeline (0),
                                    [] (const auto& r)
                                    {
                                        // Starting from -1000 makes an empty spectrum read -1000,
                                        // the same as NodeReading's default value.
                                        float loudest = -1000.0f;
                                        for (size_t b = 0; b < r.size(); ++b)
                                            loudest = juce::jmax (loudest, r[b]);
                                        return loudest;
                                    });
                break;
            case Type::correlation30:
                // Correlation pipelines 0, 1 and 2 serve the 30-, 10- and 3-band types, in that
                // order.
                out.value = latest (registry.getCorrelationPipeline (0, 0), phase);
                break;
            case Type::correlation10:
                out.value = latest (registry.getCorrelationPipeline (0, 1), phase);
                break;
            case Type::correlation3:
                out.value = latest (registry.getCorrelationPipeline (0, 2), phase);
                break;
            case Type::vu:
                out.value = latest (registry.getVuPipeline (0, 0), peak);
                break;
            case Type::ledBar:
                out.value = latest (registry.getLedBarPipeline (0), peak);
                break;
            // An unknown type leaves value and the binding fields at the caller's defaults.
            default:
                return;
        }

        // The bound node and slot are filled in only when the registry holds a pipeline for the
        // type's slot parameter.
        if (const auto* pipeline = registry.getPipeline (nodeMeterOf (out.meterType).slotParam))
        {
            out.boundNodeId = (int) pipeline->getBoundNodeId();
            out.boundSlot = pipeline->getBoundSlot();
        }
    }

    void readOwnMeters (qvprobe::Readings& out)
    {
        juce::qv::dsp_meter::MData_LEVEL levels;
        juce::qv::dsp_meter::MData_LUFS loudness;
        // The hub's own meters are read from the pipelines' engines, whereas the node-fed readings
        // come from the published updater records. Index 0 of peakMax is the left channel and
        // index 1 the right.
        getLevelPipeline().getEngine().readLatest (levels);
        getLufsPipeline().getEngine().readLatest (loudness);
        out.peakLeftDb = levels.peakMax[0];
        out.peakRightDb = levels.peakMax[1];
        out.momentaryLufs = loudness.momentary;
        out.shortTermLufs = loudness.shortTerm;
    }

    template <typename Fn>
    static bool runOnMessageThread (Fn&& fn)
    {
        // Posts fn and waits up to 10000 ms; it returns true only when fn has run in that time.
        // Called on the message thread itself, it would wait the full time and return false,
        // because the posted call can only run after this call returns.
        juce::WaitableEvent done;
        juce::MessageManager::callAsync (
            [&]
            {
                fn();
                done.signal();
            });
        return done.wait (10000);
    }
};
} // namespace

// JUCE's plug-in entry point, so the built plug-in's processor is a HubProbe.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new HubProbe(); }
