// A test build of the hub: the shipped processor plus a vendor-specific VST2 call through which the
// host test routes the hub's own meters and reads their responses. Never installed or shipped.

#include "HubProbeProtocol.h"
#include "hub/processor/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/MeterTypeBits.h"
#include "shared_names/ScreenType.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
class HubProbe
    : public Drak_PluginInstance
    , public juce::VSTCallbackHandler
{
public:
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
                return runOnMessageThread ([this] { showLevelsAndLoudness(); }) ? 1 : 0;

            case qvprobe::readLeftMask:
                return getInternalMeterMask (0);

            case qvprobe::readCaptureFreeSpace:
                return juce::jmin (getLevelPipeline().getCapture().getFreeSpace(),
                                   getLufsPipeline().getCapture().getFreeSpace());

            case qvprobe::readOwnMeters:
                if (ptr != nullptr)
                    readOwnMeters (*static_cast<qvprobe::Readings*> (ptr));
                return 1;

            default:
                return 0;
        }
    }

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
        setInternalMeterRequest (juce::qv::MeterType::levels, 0, 0, true);
        setInternalMeterRequest (juce::qv::MeterType::loudness, 1, 0, true);
    }

    void readOwnMeters (qvprobe::Readings& out)
    {
        juce::qv::dsp_meter::MData_LEVEL levels;
        juce::qv::dsp_meter::MData_LUFS loudness;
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

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new HubProbe(); }
