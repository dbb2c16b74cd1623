// Time the device thread takes to answer one input report of the meter unit, per screen type
// (both screens showing it): an agreeing status poll after one field of each screen's data group
// changed, so the answer serialises a group whenever the type has one. Also the settings reply and
// one part of a three-part message. The counter "answered" is the share of polls that got a
// data report.

#include "hub/hardware/link/QvtlHidBridgeWrapper.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"
#include "tests/support/QvIsolatedHubProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
namespace ParamId = Drak_ParamId;
using juce::qv::ScreenType;
using Report = std::array<std::uint8_t, 64>;

int dataFieldOf (ScreenType type, int screen);

/** The data fields changed before each poll: one of each screen's data group for this type
    (both halves of a spectrum screen); none for a type without data. */
std::vector<int> dataFieldsOf (ScreenType type)
{
    std::vector<int> fields;
    for (int screen = 0; screen < 2; ++screen)
    {
        if (type == ScreenType::spectrum)
            fields.push_back (ParamId::spectrumBands.at (2 * screen + 1));
        if (const auto field = dataFieldOf (type, screen); field >= 0)
            fields.push_back (field);
    }
    return fields;
}

/** A data field of the screen's group for this type, or -1 for a type without data. */
int dataFieldOf (ScreenType type, int screen)
{
    switch (type)
    {
        case ScreenType::clock:
            return ParamId::clockCounter.of (screen);
        case ScreenType::kMeter:
            return ParamId::kMeterData.of (screen).at (ParamId::kMeterDataRun);
        case ScreenType::levels:
            return ParamId::levelData.of (screen).first;
        case ScreenType::loudnessVariant0:
        case ScreenType::loudnessVariant1:
        case ScreenType::loudnessVariant2:
        case ScreenType::loudnessVariant3:
            return ParamId::lufsData (screen, 0);
        case ScreenType::spectrum:
            return ParamId::spectrumBands.at (2 * screen);
        case ScreenType::correlation30:
        case ScreenType::correlation10:
        case ScreenType::correlation3:
            return ParamId::correlationData.of (screen).first;
        case ScreenType::singleVu:
        case ScreenType::quadVu:
            return ParamId::vuLevels.of (screen).first;
        case ScreenType::ledBar:
            return ParamId::ledBarLevels.of (screen).first;
        default:
            return -1;
    }
}

struct StreamingBridge
{
    explicit StreamingBridge (int type)
    {
        set (ParamId::screenMeterType.left, type);
        set (ParamId::screenMeterType.right, type);
        set (ParamId::preparedToPlay, true);

        const auto wanted = wrapper.getWantedSettings();
        poll = { 192, wanted.leftScreenType, wanted.rightScreenType, wanted.brightness, wanted.systemByte };

        // Through the start-up configuration and the first changes.
        for (int i = 0; i < 32; ++i)
            answer (poll);
    }

    void set (int id, const juce::var& value) { params.setNonAutomatableValue (nullptr, id, value); }

    int answer (const Report& report)
    {
        int length = -1;
        wrapper.handleInputReport (report.data(), 64, reply.data(), 64, length);
        return length;
    }

    Drak_PluginInstance hub;
    Drak_ParamsManager& params = hub.getDrakParamsManager();
    QvtlHidBridgeWrapper wrapper { hub };
    Report poll {};
    Report reply {};
};

void answerPerScreenType (benchmark::State& state)
{
    const auto type = juce::qv::toScreenType ((int) state.range (0));
    StreamingBridge bridge ((int) state.range (0));
    const auto fields = dataFieldsOf (type);
    std::int64_t answered = 0, polls = 0;
    int value = 0;

    // Timed by hand around the answer alone: the parameter changes are the message thread's.
    for (auto _ : state)
    {
        ++value;
        for (const auto field : fields)
            bridge.set (field, value % 8);

        const auto start = std::chrono::steady_clock::now();
        const auto length = bridge.answer (bridge.poll);
        const auto end = std::chrono::steady_clock::now();

        state.SetIterationTime (std::chrono::duration<double> (end - start).count());
        answered += length == 64 ? 1 : 0;
        ++polls;
    }

    static const char* const names[] = { "intro",      "clock",      "metronome",  "K-meter",    "levels",
                                         "loudness 0", "loudness 1", "loudness 2", "loudness 3", "spectrum",
                                         "correl. 30", "correl. 10", "correl. 3",  "single VU",  "quad VU",
                                         "LED bar",    "message",    "service" };
    state.SetLabel (names[state.range (0)]);
    state.counters["answered"] = (double) answered / (double) std::max<std::int64_t> (polls, 1);
}

void answerSettingsReply (benchmark::State& state)
{
    StreamingBridge bridge (juce::qv::toInt (ScreenType::kMeter));
    auto disagreeing = bridge.poll;
    disagreeing[1] ^= 1;

    for (auto _ : state)
        benchmark::DoNotOptimize (bridge.answer (disagreeing));
}

void answerMessagePart (benchmark::State& state)
{
    StreamingBridge bridge (juce::qv::toInt (ScreenType::kMeter));
    Report parts[3] {};
    for (int k = 0; k < 3; ++k)
        parts[k][0] = (std::uint8_t) (112 + k);
    int k = 0;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (bridge.answer (parts[k]));
        k = (k + 1) % 3;
    }
}

BENCHMARK (answerPerScreenType)->DenseRange (0, 17)->UseManualTime()->Unit (benchmark::kNanosecond);
BENCHMARK (answerSettingsReply)->Unit (benchmark::kNanosecond);
BENCHMARK (answerMessagePart)->Unit (benchmark::kNanosecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const qvtest::IsolatedHubProcess isolation ("bench");

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
