// What the hub does with each host block: which captures it feeds, how the host transport starts
// and stops the loudness meter, and that a sine through processBlock comes out of the hub's own
// meters with the right values.

#include "HubProcessorTestAccess.h"
#include "QvMessagePump.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Hub = Drak_PluginInstance;
using Access = Drak_PluginInstanceTestAccess;

constexpr int blockSize = 64;
// Play states as the integers that the lufsPlay parameters hold.
constexpr int stopped = toInt (LoudnessPlayState::stopped);
constexpr int playing = toInt (LoudnessPlayState::playing);
constexpr int paused = toInt (LoudnessPlayState::paused);

class TestPlayHead : public juce::AudioPlayHead
{
public:
    // With hasPosition false no position is returned, which the hub must treat like having no play
    // head.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }

    bool playing = false;
    bool hasPosition = true;
};

// Channel c is filled with value*(c+1), 0.25 and 0.5 by default, so the channels differ and a swap
// or a mix would show.
juce::AudioBuffer<float> makeBlock (int numChannels, int numSamples, float value = 0.25f)
{
    juce::AudioBuffer<float> block (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), value * (float) (c + 1), numSamples);
    return block;
}

class HubAudioPath : public testing::Test
{
protected:
    void SetUp() override
    {
        hub.prepareToPlay (48000.0, blockSize);
        hub.setPlayHead (&playHead);
    }

    void TearDown() override
    {
        hub.setPlayHead (nullptr);
        hub.releaseResources();
    }

    // Each block is built fresh, so in-place changes made by an earlier processBlock do not carry
    // over.
    void process (int numBlocks = 1)
    {
        for (int i = 0; i < numBlocks; ++i)
        {
            auto block = makeBlock (2, blockSize);
            hub.processBlock (block, midi);
        }
    }

    void setParameter (int id, const juce::var& value)
    {
        hub.getDrakParamsManager().setNonAutomatableValue (nullptr, id, value);
    }
    int parameter (int id) { return (int) hub.getDrakParamsManager().getNonAutomatableValue (id); }
    // True while a screen's play-state change has not yet been taken up by the message thread.
    bool handOverPending (int screen) { return Access::lufsPlayBarrier (hub, screen).isUpdatePending(); }

    struct Capture
    {
        std::uint16_t bit;
        juce::qv::dsp_meter::AudioCapture* capture;
    };

    // Pairs each meter type bit with the capture it should feed, one pipeline per type; the
    // correlation and VU pipelines are picked by index.
    std::vector<Capture> captures()
    {
        return { { MeterType::kMeter, &hub.getKmtrPipeline().getCapture() },
                 { MeterType::levels, &hub.getLevelPipeline().getCapture() },
                 { MeterType::loudness, &hub.getLufsPipeline().getCapture() },
                 { MeterType::spectrum, &hub.getFftPipeline().getCapture() },
                 { MeterType::correlation30, &hub.getCorrelPipeline (0).getCapture() },
                 { MeterType::correlation10, &hub.getCorrelPipeline (1).getCapture() },
                 { MeterType::correlation3, &hub.getCorrelPipeline (2).getCapture() },
                 { MeterType::vu, &hub.getVuPipeline (0).getCapture() },
                 { MeterType::ledBar, &hub.getDorrPipeline().getCapture() } };
    }

    Hub hub;
    TestPlayHead playHead;
    juce::MidiBuffer midi;
};

TEST_F (HubAudioPath, MasksWithoutOwnTypesFeedNothingAndTheAudioPassesUnchanged)
{
    // By the test's premise these masks hold no own meter type, so no capture may take samples and
    // the block must come out byte for byte as it went in.
    for (const std::uint16_t mask : { 0x0000, 0x0001, 0x0008, 0x0800, 0x8000 })
    {
        Access::setMask (hub, 0, mask);
        Access::setMask (hub, 1, mask);

        auto block = makeBlock (2, blockSize);
        // original is built the same way as block, so memcmp compares against the exact input
        // bytes.
        const auto original = makeBlock (2, blockSize);
        hub.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (block.getReadPointer (c),
                                    original.getReadPointer (c),
                                    sizeof (float) * blockSize),
                       0);
        for (const auto& c : captures())
            EXPECT_EQ (c.capture->getNumReady(), 0) << "mask " << mask << ", bit " << c.bit;
    }
}

TEST_F (HubAudioPath, EachTypeFeedsOnlyItsOwnCaptureOnceWhicheverScreensAskForIt)
{
    // Nothing drains the captures: the masks are forced, so no pipeline is in the worker's list.
    const auto all = captures();

    for (const auto& wanted : all)
    {
        for (const auto& [maskLeft, maskRight] : { std::pair<std::uint16_t, std::uint16_t> { wanted.bit, 0 },
                                                   { 0, wanted.bit },
                                                   { wanted.bit, wanted.bit } })
        {
            SCOPED_TRACE (testing::Message() << "left " << maskLeft << ", right " << maskRight);
            // Preparing again empties the captures, and removing the play head keeps the transport
            // out of this test.
            hub.prepareToPlay (48000.0, blockSize); // empties every capture
            hub.setPlayHead (nullptr);
            Access::setMask (hub, 0, maskLeft);
            Access::setMask (hub, 1, maskRight);
            process();

            // The wanted capture holds exactly one block of samples even when both screens ask for
            // it, and every other capture stays empty.
            for (const auto& c : all)
                EXPECT_EQ (c.capture->getNumReady(), c.bit == wanted.bit ? blockSize : 0) << "bit " << c.bit;
        }
    }
}

TEST_F (HubAudioPath, TheTransportStartsAndPausesTheLoudnessMeterOncePerChange)
{
    // Auto-play on the left and the loudness type shown there make the left screen follow the
    // transport.
    setParameter (ParamId::lufsAutoPlay.left, true);
    Access::setMask (hub, 0, MeterType::loudness);

    playHead.playing = true;
    // The play state changes within processBlock; the parameter follows only once the message
    // thread is pumped.
    process();
    EXPECT_TRUE (hub.isHostPlaying());
    EXPECT_EQ (hub.getLufsPlayState (0), playing);
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return parameter (ParamId::lufsPlay.left) == playing; }));

    process (10);
    // Ten more playing blocks leave nothing pending, so the start was handed over once.
    EXPECT_FALSE (handOverPending (0));
    EXPECT_TRUE (hub.isHostPlaying());

    playHead.playing = false;
    // Stopping the transport pauses the meter rather than stopping it.
    process();
    EXPECT_FALSE (hub.isHostPlaying());
    EXPECT_EQ (hub.getLufsPlayState (0), paused);
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return parameter (ParamId::lufsPlay.left) == paused; }));

    process (10);
    EXPECT_FALSE (handOverPending (0));

    // Playing again hands over a second change, because the state moved to paused in between.
    playHead.playing = true;
    process();
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return parameter (ParamId::lufsPlay.left) == playing; }));
    // the right screen does not follow
    EXPECT_EQ (parameter (ParamId::lufsPlay.right), toInt (LoudnessPlayState::ready));
}

TEST_F (HubAudioPath, WithoutAutoPlayOrAPositionTheTransportIsIgnored)
{
    struct Case
    {
        const char* what;
        bool autoPlay, hasPlayHead, hasPosition;
    };

    // Each case leaves out one condition: auto-play, the play head, or a position from it. In all
    // three, three playing blocks must leave the state stopped and nothing pending.
    for (const auto& c : { Case { "auto-play off", false, true, true },
                           Case { "no play head", true, false, true },
                           Case { "no position", true, true, false } })
    {
        SCOPED_TRACE (c.what);
        setParameter (ParamId::lufsAutoPlay.left, c.autoPlay);
        // The left play state is reset in each case so an earlier case cannot leave it changed.
        setParameter (ParamId::lufsPlay.left, stopped);
        Access::setMask (hub, 0, MeterType::loudness);
        hub.setPlayHead (c.hasPlayHead ? &playHead : nullptr);
        playHead.hasPosition = c.hasPosition;
        playHead.playing = true;

        process (3);
        EXPECT_FALSE (hub.isHostPlaying());
        EXPECT_EQ (hub.getLufsPlayState (0), stopped);
        EXPECT_FALSE (handOverPending (0));
    }
}

TEST_F (HubAudioPath, BothScreensHandTheirPlayStateOverBeforeTheBlockIsPushed)
{
    setParameter (ParamId::lufsAutoPlay.left, true);
    setParameter (ParamId::lufsAutoPlay.right, true);
    Access::setMask (hub, 0, MeterType::loudness);
    Access::setMask (hub, 1, MeterType::loudness);
    playHead.playing = true;

    process();
    // The block reaches the loudness capture once, and both screens' parameters turn to playing.
    EXPECT_EQ (hub.getLufsPipeline().getCapture().getNumReady(), blockSize);
    EXPECT_TRUE (qvtest::pumpUntil (
        [&] {
            return parameter (ParamId::lufsPlay.left) == playing
                   && parameter (ParamId::lufsPlay.right) == playing;
        }));
    EXPECT_EQ (hub.getLufsPlayState (1), playing);
}

TEST_F (HubAudioPath, AnEditorPlayIsNotHandedOverAgain)
{
    // The parameter callback keeps the play state, so the transport does not repeat it.
    setParameter (ParamId::lufsAutoPlay.left, true);
    // The editor has already set playing, so the first playing block finds nothing to change and
    // queues no hand-over, yet the hub still records the host as playing.
    setParameter (ParamId::lufsPlay.left, playing);
    Access::setMask (hub, 0, MeterType::loudness);
    playHead.playing = true;

    process();
    EXPECT_FALSE (handOverPending (0));
    EXPECT_TRUE (hub.isHostPlaying());
}

// The hub's own meters read a sine fed through processBlock, the way a host plays into the
// plug-in: levels on the left screen, loudness on the right, both bound to the hub itself.
TEST (HubOwnMeasurement, ASineThroughTheAudioPathReadsOnTheOwnMeters)
{
    Hub hub;
    // The mask read back after prepareToPlay must hold both types.
    qvtest::showOwnMeters (hub,
                           ScreenType::levels,
                           MeterType::levels,
                           ScreenType::loudnessVariant0,
                           MeterType::loudness);

    constexpr double sampleRate = 48000.0;
    constexpr int hostBlock = 480;
    hub.prepareToPlay (sampleRate, hostBlock);
    ASSERT_EQ (hub.getInternalMeterMask (0), MeterType::levels | MeterType::loudness);

    // 997 Hz at half scale in both channels: -6.02 dBFS peak, -6.02 LUFS.
    const double amplitude = 0.5, hz = 997.0;
    juce::AudioBuffer<float> block (2, hostBlock);
    juce::MidiBuffer midi;
    auto& lufsCapture = hub.getLufsPipeline().getCapture();
    long long sample = 0;

    // 4.5 s at 48 kHz is 216000 samples, or 450 blocks of 480, long enough for the short-term
    // loudness to cover the sine alone.
    for (int b = 0; b < (int) (4.5 * sampleRate) / hostBlock; ++b)
    {
        // Feed no faster than the worker drains, so no block is dropped.
        ASSERT_TRUE (qvtest::pumpUntil ([&] { return lufsCapture.getFreeSpace() >= hostBlock; }));

        for (int i = 0; i < hostBlock; ++i, ++sample)
        {
            // The sample counter runs on across blocks, so the sine continues without a phase jump
            // at block edges.
            const auto v = (float) (amplitude
                                    * std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) sample
                                                / sampleRate));
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }
        hub.processBlock (block, midi);
    }

    juce::qv::dsp_meter::MData_LUFS loudness;
    juce::qv::dsp_meter::MData_LEVEL levels;
    // 20*log10(0.5) is about -6.02, the value expected for both the peak and the loudness.
    const double expectedDb = 20.0 * std::log10 (amplitude);

    // The worker drains the captures on its own thread, so the latest readings are polled until
    // both are within 0.1 dB; the checks after it then report each value on its own.
    EXPECT_TRUE (qvtest::pumpUntil (
        [&]
        {
            hub.getLufsPipeline().getEngine().readLatest (loudness);
            hub.getLevelPipeline().getEngine().readLatest (levels);
            return std::abs (loudness.momentary - expectedDb) < 0.1
                   && std::abs (levels.peakMax[0] - expectedDb) < 0.1;
        }))
        << "momentary " << loudness.momentary << " LUFS, peak " << levels.peakMax[0] << " dBFS";

    EXPECT_NEAR (loudness.momentary, expectedDb, 0.1);
    EXPECT_NEAR (loudness.shortTerm, expectedDb, 0.1);
    // Both channels carry the same sine, so both peak maxima must match.
    EXPECT_NEAR (levels.peakMax[0], expectedDb, 0.1);
    EXPECT_NEAR (levels.peakMax[1], expectedDb, 0.1);
    hub.releaseResources();
}
} // namespace
