// What validators do to a plug-in's state, through the built binaries in every format, with the
// plug-in's own message thread running throughout: random host parameter values (ENGAGE among
// them), processing, a save, other values, the instance made anew, the saved state restored and
// everything read back. What a host sets, then reads, must be what the restored instance gives
// back, and a save of it must be the state it was given.

#include "HostedPlugins.h"
#include "QvMessagePump.h"

#include <functional>
#include <thread>

namespace
{
using namespace qvtest;

enum class Kind
{
    vst2,
    vst3,
    lv2
};

/** One instance of a plug-in in one format, as the round drives it. */
class Instance
{
public:
    virtual ~Instance() = default;

    virtual int getNumParameters() = 0;
    virtual float getParameter (int index) = 0;
    virtual void setParameter (int index, float value) = 0;
    virtual void processBlock() = 0;
    virtual juce::MemoryBlock save() = 0;
    virtual void restore (const juce::MemoryBlock& state) = 0;
};

class JuceInstance final : public Instance
{
public:
    JuceInstance (const PluginUnderTest& plugin, Format format) : hosted (loadJuceHosted (plugin, format))
    {
        if (hosted.instance == nullptr)
            return;

        // LV2 leaves the ports of a disabled bus unconnected
        hosted.instance->enableAllBuses();
        hosted.instance->prepareToPlay (48000.0, blockSize);
        buffer.setSize (juce::jmax (hosted.instance->getTotalNumInputChannels(),
                                    hosted.instance->getTotalNumOutputChannels()),
                        blockSize);

        // the plug-in's own parameters: the bypass that the VST3 and LV2 wrappers add is the host's
        for (auto* parameter : hosted.instance->getParameters())
            if (parameter != hosted.instance->getBypassParameter())
                parameters.push_back (parameter);
    }

    ~JuceInstance() override
    {
        if (hosted.instance != nullptr)
            hosted.instance->releaseResources();
    }

    bool isLoaded() const { return hosted.instance != nullptr; }

    int getNumParameters() override { return (int) parameters.size(); }
    float getParameter (int index) override { return parameters[(size_t) index]->getValue(); }
    void setParameter (int index, float value) override { parameters[(size_t) index]->setValue (value); }

    void processBlock() override
    {
        buffer.clear();
        juce::MidiBuffer midi;
        hosted.instance->processBlock (buffer, midi);
    }

    juce::MemoryBlock save() override
    {
        juce::MemoryBlock state;
        hosted.instance->getStateInformation (state);
        return state;
    }

    void restore (const juce::MemoryBlock& state) override
    {
        hosted.instance->setStateInformation (state.getData(), (int) state.getSize());
    }

private:
    static constexpr int blockSize = 256;
    JuceHosted hosted;
    std::vector<juce::AudioProcessorParameter*> parameters;
    juce::AudioBuffer<float> buffer;
};

class Vst2Instance final : public Instance
{
public:
    explicit Vst2Instance (const PluginUnderTest& underTest) : plugin (loadVst2 (underTest))
    {
        if (plugin == nullptr)
            return;

        plugin->setSpeakerArrangement (2, 2);
        plugin->prepare (48000.0, blockSize);
    }

    bool isLoaded() const { return plugin != nullptr; }

    int getNumParameters() override { return plugin->getNumParameters(); }
    float getParameter (int index) override { return plugin->getParameter (index); }
    void setParameter (int index, float value) override { plugin->setParameter (index, value); }

    void processBlock() override
    {
        std::vector<float> left (blockSize), right (blockSize), outLeft (blockSize), outRight (blockSize);
        float* inputs[] = { left.data(), right.data() };
        float* outputs[] = { outLeft.data(), outRight.data() };
        plugin->processReplacing (inputs, 2, outputs, 2, blockSize);
    }

    juce::MemoryBlock save() override
    {
        const auto chunk = plugin->getChunk (false);
        return chunk.empty() ? juce::MemoryBlock() : juce::MemoryBlock (chunk.data(), chunk.size());
    }

    void restore (const juce::MemoryBlock& state) override
    {
        const auto* bytes = static_cast<const char*> (state.getData());
        plugin->setChunk (std::vector<char> (bytes, bytes + state.getSize()), false);
    }

private:
    static constexpr int blockSize = 256;
    std::unique_ptr<Vst2Plugin> plugin;
};

std::unique_ptr<Instance> open (const PluginUnderTest& plugin, Kind kind)
{
    if (kind == Kind::vst2)
    {
        auto instance = std::make_unique<Vst2Instance> (plugin);
        return instance->isLoaded() ? std::move (instance) : nullptr;
    }

    auto instance = std::make_unique<JuceInstance> (plugin, kind == Kind::vst3 ? Format::vst3 : Format::lv2);
    return instance->isLoaded() ? std::move (instance) : nullptr;
}

/** Processes and lets the host's message thread run until the condition holds: hosts learn what a
    plug-in holds through their own queues (VST3) or the next processing (LV2). */
bool processUntil (Instance& instance, const std::function<bool()>& done)
{
    return pumpUntil (
        [&]
        {
            instance.processBlock();
            return done();
        },
        5000);
}

struct RoundCase
{
    const PluginUnderTest* plugin;
    Kind kind;
};

std::string roundCaseName (const testing::TestParamInfo<RoundCase>& info)
{
    const char* kinds[] = { "Vst2", "Vst3", "Lv2" };
    return std::string (info.param.plugin->label) + kinds[(int) info.param.kind];
}

class StateRestoreRounds : public testing::TestWithParam<RoundCase>
{
};

TEST_P (StateRestoreRounds, WhatAHostSetsReadsBackAfterTheInstanceIsMadeAnewAndRestored)
{
    const auto& plugin = *GetParam().plugin;
    const auto kind = GetParam().kind;

    for (int seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        juce::Random random (seed);
        random.nextInt(); // the first draws of a small seed all lie near 0
        random.nextInt();

        auto first = open (plugin, kind);
        ASSERT_NE (first, nullptr);
        const auto numParameters = first->getNumParameters();
        ASSERT_EQ (numParameters, plugin.hasEngage ? 1 : 0);

        // any value a host may send is what it reads back, at once
        std::vector<float> held;
        for (int i = 0; i < numParameters; ++i)
        {
            held.push_back (random.nextFloat());
            first->setParameter (i, held.back());
            EXPECT_EQ (first->getParameter (i), held.back());
        }
        first->processBlock(); // LV2 hosts send parameters with the next run

        const auto state = first->save();
        ASSERT_GT (state.getSize(), 0u);

        for (int i = 0; i < numParameters; ++i)
            first->setParameter (i, 1.0f - held[(size_t) i]);
        for (int block = 0; block < 4; ++block) // some processing with the other values
            first->processBlock();
        pumpPending();
        first.reset();

        auto second = open (plugin, kind);
        ASSERT_NE (second, nullptr);
        second->restore (state);

        for (int i = 0; i < numParameters; ++i)
            EXPECT_TRUE (processUntil (*second, [&] { return second->getParameter (i) == held[(size_t) i]; }))
                << "parameter " << i << " reads " << second->getParameter (i) << ", saved "
                << held[(size_t) i];

        EXPECT_EQ (second->save(), state) << "saved again after the restore, other bytes";
    }
}

// What validators do around a restore: a host thread sets the parameters right up to it, and the
// host reads them back at once, with no message of the plug-in's or the host's in between. The
// restore wins over every earlier set, whatever of it is still on its way inside the plug-in.
class RestoreAfterHostSets : public StateRestoreRounds
{
};

TEST_P (RestoreAfterHostSets, TheRestoreWinsAndReadsBackAtOnce)
{
    const auto& plugin = *GetParam().plugin;
    const auto kind = GetParam().kind;
    ASSERT_TRUE (plugin.hasEngage);

    auto instance = open (plugin, kind);
    ASSERT_NE (instance, nullptr);

    for (int seed = 1; seed <= 100; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        juce::Random random (seed);
        random.nextInt();

        const auto saved = random.nextFloat();
        instance->setParameter (0, saved);
        instance->processBlock();
        const auto state = instance->save();

        std::vector<float> later (1 + (size_t) random.nextInt (3));
        for (auto& value : later)
            value = random.nextFloat();
        std::thread hostThread (
            [&]
            {
                for (auto value : later)
                    instance->setParameter (0, value);
            });
        hostThread.join();

        // An LV2 host sends what it set with its next run, and learns a restored value from the
        // run after the restore: those two runs are the host's, the rest is the plug-in's.
        if (kind == Kind::lv2)
            instance->processBlock();
        instance->restore (state);
        if (kind == Kind::lv2)
            instance->processBlock();

        EXPECT_EQ (instance->getParameter (0), saved) << "set later: " << later.back();
        EXPECT_EQ (instance->save(), state) << "saved again at once, other bytes";
    }
}

INSTANTIATE_TEST_SUITE_P (Artefacts,
                          StateRestoreRounds,
                          testing::Values (RoundCase { &hubPlugin, Kind::vst2 },
                                           RoundCase { &hubPlugin, Kind::vst3 },
                                           RoundCase { &hubPlugin, Kind::lv2 },
                                           RoundCase { &nodePlugin, Kind::vst2 },
                                           RoundCase { &nodePlugin, Kind::vst3 },
                                           RoundCase { &nodePlugin, Kind::lv2 }),
                          roundCaseName);
// the plug-ins with a host parameter
INSTANTIATE_TEST_SUITE_P (Artefacts,
                          RestoreAfterHostSets,
                          testing::Values (RoundCase { &hubPlugin, Kind::vst2 },
                                           RoundCase { &hubPlugin, Kind::vst3 },
                                           RoundCase { &hubPlugin, Kind::lv2 }),
                          roundCaseName);
} // namespace
