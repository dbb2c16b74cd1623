// Time the device thread takes to answer one input report while both screens show the loudness
// or a VU screen, with the meter bridges updating from the hub's own meters: the loudness screen,
// the four-needle VU and the single VU of a stereo node (its partner on the other screen).

#include "hub/hardware/link/QvtlHidBridgeWrapper.h"
#include "hub/node_link/NodeEntry.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
namespace ParamId = Drak_ParamId;
using juce::qv::ScreenType;
using Report = std::array<std::uint8_t, 64>;

enum Screen
{
    loudness,
    quadVu,
    singleVu
};

void answerMeterBridgeScreen (benchmark::State& state)
{
    Drak_PluginInstance hub;
    auto& params = hub.getDrakParamsManager();
    QvtlHidBridgeWrapper wrapper { hub };
    const auto set = [&params] (int id, const juce::var& value)
    { params.setNonAutomatableValue (nullptr, id, value); };

    const auto screen = (Screen) state.range (0);
    const auto type = screen == loudness ? ScreenType::loudnessVariant0
                      : screen == quadVu ? ScreenType::quadVu
                                         : ScreenType::singleVu;

    juce::NodeEntry own;
    own.nodeId = (juce::int32) hub.getNodesManager().getInstanceId();
    own.isStereo = 1;
    for (int s = 0; s < 2; ++s)
    {
        set (ParamId::lufsSlotA.of (s), own.toVar());
        for (int c = 0; c < 4; ++c)
            set (ParamId::quadVuSlots.of (s).at (c), own.toVar());
    }

    set (ParamId::screenMeterType.left, juce::qv::toInt (type));
    set (ParamId::screenMeterType.right, juce::qv::toInt (type));
    if (screen == singleVu)
    {
        set (ParamId::singleVuNodeEntry, own.toVar());
        set (ParamId::vuVariant.left, 0);
    }
    set (ParamId::preparedToPlay, true);

    const auto wanted = wrapper.getWantedSettings();
    const Report poll { 192,
                        wanted.leftScreenType,
                        wanted.rightScreenType,
                        wanted.brightness,
                        wanted.systemByte };
    Report reply {};
    const auto answer = [&]
    {
        int length = -1;
        wrapper.handleInputReport (poll.data(), 64, reply.data(), 64, length);
        return length;
    };

    for (int i = 0; i < 32; ++i)
        answer();

    for (auto _ : state)
        benchmark::DoNotOptimize (answer());

    static const char* const names[] = { "loudness", "quad VU", "single VU" };
    state.SetLabel (names[state.range (0)]);
}

BENCHMARK (answerMeterBridgeScreen)->DenseRange (0, 2)->Unit (benchmark::kNanosecond);
} // namespace
