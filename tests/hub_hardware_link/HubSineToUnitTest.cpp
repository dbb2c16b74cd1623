// End to end on the hub itself: a steady sine played through processBlock is measured by the
// hub's own pipelines on their worker, and the unit's polls get data reports that carry that
// sine once the bridges' smoothing has settled: K-meter and levels, analyser, correlation at
// each resolution and the LED bar.

#include "BridgeTestSupport.h"
#include "QvMessagePump.h"
#include "UnitScreenReports.h"

#include "hub/hardware/frames/HidNaPrms_Kmtr.h"
#include "hub/hardware/frames/HidNaPrms_Levels.h"
#include "hub/hardware/frames/HidValue.h"
#include "hub/node_link/NodeEntry.h"
#include "shared_names/MeterTypeBits.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace qvtest
{
namespace
{
    namespace MeterType = juce::qv::MeterType;

    constexpr double sampleRate = 48000.0;
    constexpr int hostBlock = 480;
    constexpr double sineHz = 997.0;
    constexpr double amplitude = 0.5;
    const double sinePeakDb = 20.0 * std::log10 (amplitude);

    class HubSineToUnitTest : public WrapperFixture
    {
    protected:
        void TearDown() override { hub.releaseResources(); }

        /** Binds a slot to the hub itself, as dropping the hub's own entry on it does. */
        void bindToHub (int slotId)
        {
            juce::NodeEntry entry;
            entry.nodeId = (juce::int32) hub.getNodesManager().getInstanceId();
            entry.isStereo = 1;
            set (slotId, entry.toVar());
        }

        /** Shows a screen type on one screen (intro on the other), binds its slot to the hub and
            waits until the hub runs its own pipeline for it. */
        void showOnHub (int screen, ScreenType type, int slotId)
        {
            const int intro = typeOf (ScreenType::intro);
            show (screen == 0 ? typeOf (type) : intro, screen == 0 ? intro : typeOf (type));
            bindToHub (slotId);
            const auto bit = juce::qv::meterTypeOf (type);
            ASSERT_TRUE (
                pumpUntil ([this, screen, bit] { return (hub.getInternalMeterMask (screen) & bit) != 0; }));
        }

        /** No capture of the hub's own pipelines drops what is played. */
        bool capturesHaveRoom()
        {
            juce::qv::dsp_meter::AudioCapture* captures[] = {
                &hub.getKmtrPipeline().getCapture(),     &hub.getLevelPipeline().getCapture(),
                &hub.getFftPipeline().getCapture(),      &hub.getCorrelPipeline (0).getCapture(),
                &hub.getCorrelPipeline (1).getCapture(), &hub.getCorrelPipeline (2).getCapture(),
                &hub.getDorrPipeline().getCapture()
            };
            return std::all_of (std::begin (captures),
                                std::end (captures),
                                [] (auto* c) { return c->getFreeSpace() >= hostBlock; });
        }

        /** Plays the next block of the sine, no faster than the worker drains the captures. */
        void playBlock()
        {
            ASSERT_TRUE (pumpUntil ([this] { return capturesHaveRoom(); }));

            for (int i = 0; i < hostBlock; ++i, ++sample)
            {
                const auto v =
                    std::sin (2.0 * juce::MathConstants<double>::pi * sineHz * (double) sample / sampleRate);
                block.setSample (0, i, (float) (leftAmplitude * v));
                block.setSample (1, i, (float) (rightAmplitude * v));
            }
            hub.processBlock (block, midi);
        }

        /** One poll of the unit; a data report it gets is kept as the latest of its id. */
        void pollAndKeep()
        {
            const auto answer = pollAgreeing();
            if (answer.length > 0)
                latest[answer.id()] = answer.bytes;
        }

        /** Starts the stream, then plays and polls until the latest reports show no mismatch,
            and on for another half second, after which they must still show none. */
        void playUntilSettled (const std::function<std::string (const LatestReports&)>& mismatches)
        {
            hub.prepareToPlay (sampleRate, hostBlock);
            startStreaming();
            runConfiguration();

            const auto step = [this]
            {
                if (capturesHaveRoom())
                    playBlock();
                pollAndKeep();
            };
            ASSERT_TRUE (pumpUntil (
                [&]
                {
                    step();
                    return mismatches (latest).empty();
                },
                20000))
                << mismatches (latest);

            for (int b = 0; b < (int) (0.5 * sampleRate) / hostBlock; ++b)
            {
                playBlock();
                pollAndKeep();
            }
            EXPECT_EQ (mismatches (latest), "");
        }

        double value (int id) { return (double) params.getNonAutomatableValue (id); }

        double leftAmplitude = amplitude, rightAmplitude = amplitude;
        juce::AudioBuffer<float> block { 2, hostBlock };
        juce::MidiBuffer midi;
        long long sample = 0;
        LatestReports latest;
    };

    TEST_F (HubSineToUnitTest, ASineOnTheHubReachesTheKMeterAndLevelsReports)
    {
        show (typeOf (ScreenType::kMeter), typeOf (ScreenType::levels));
        bindToHub (ParamId::kMeterSlot.left);
        bindToHub (ParamId::levelsSlots.right.first);
        ASSERT_TRUE (pumpUntil (
            [this]
            {
                return (hub.getInternalMeterMask (0) & MeterType::kMeter) != 0
                       && (hub.getInternalMeterMask (1) & MeterType::levels) != 0;
            }));

        hub.prepareToPlay (sampleRate, hostBlock);
        startStreaming();
        runConfiguration();

        // Two seconds of the sine, the unit polling once per block as it would at its own pace.
        for (int b = 0; b < (int) (2.0 * sampleRate) / hostBlock; ++b)
        {
            playBlock();
            pollAndKeep();
        }

        const int kPeakLeft = ParamId::kMeterData.left.at (4);
        const int kRmsLeft = ParamId::kMeterData.left.at (6);
        const int levelBar = ParamId::levelData.right.first;
        const int peakHoldBar = levelBar + ParamId::levelDataRun;
        const int clipBar = levelBar + 2 * ParamId::levelDataRun;

        // The sine goes on (a meter left without signal falls); the smoothing reaches its level.
        const auto settled = [&]
        {
            return std::abs (value (kPeakLeft) - (sinePeakDb + 12.0)) < 0.1
                   && std::abs (value (levelBar) - sinePeakDb) < 0.1
                   && std::abs (value (levelBar + 1) - sinePeakDb) < 0.1;
        };
        EXPECT_TRUE (pumpUntil (
            [&]
            {
                if (capturesHaveRoom())
                    playBlock();
                pollAndKeep();
                return settled();
            }))
            << "K peak " << value (kPeakLeft) << ", K rms " << value (kRmsLeft) << ", level "
            << value (levelBar) << " / " << value (levelBar + 1) << ", peak hold " << value (peakHoldBar);

        // Settled values change no more, so the data reports sent last carry them as they are.
        for (int i = 0; i < 4; ++i)
            pollAndKeep();

        // K-meter: peak and RMS on the default K 12 scale, the RMS a sine's 3.01 dB below.
        EXPECT_NEAR (value (kPeakLeft), sinePeakDb + 12.0, 0.1);
        EXPECT_NEAR (value (kPeakLeft) - value (kRmsLeft), 3.01, 0.05);
        ASSERT_EQ (latest.count (196), 1u);
        EXPECT_EQ (latest[196], wholeReport<HidNaPrms_KmtrData> (params));

        // Levels: the codes are taken on the floor the screen's scale label sets (the label of its
        // eighth meter), as the unit draws them; the other bars stay empty.
        HidNaPrms_LevelsCfg scaleConfig (params, 3);
        scaleConfig.updateHidFrameAll();
        HidNaPrms_LevelsData expected (params, 1);
        expected.refreshScaleFloor (scaleConfig);
        expected.updateHidFrameAll();
        Bytes expectedReport {};
        expected.writeReport (expectedReport);
        EXPECT_EQ (expected.getScaleFloorDb(),
                   (float) (int) params.getNonAutomatableValue (ParamId::levelConfigScaleLabel (15)));

        ASSERT_EQ (latest.count (202), 1u);
        EXPECT_TRUE (std::equal (latest[202].begin() + 7, latest[202].end(), expectedReport.begin() + 7));

        const int expectedCode = HidValue::toLevelCode (sinePeakDb, expected.getScaleFloorDb());
        ASSERT_GT (expectedCode, 0);
        ASSERT_LT (expectedCode, 399);
        for (int bar = 0; bar < 2; ++bar)
        {
            const auto* word = latest[202].data() + 1 + 3 * bar;
            const int packed = word[0] | (word[1] << 8) | (word[2] << 16);
            EXPECT_EQ (packed & 0x1ff, expectedCode) << "level, bar " << bar;
            EXPECT_EQ ((packed >> 9) & 0x1ff, expectedCode) << "peak hold, bar " << bar;
            EXPECT_EQ ((packed >> 18) & 1, 0) << "clip, bar " << bar;
        }
        EXPECT_FALSE ((bool) params.getNonAutomatableValue (clipBar));
    }
    TEST_F (HubSineToUnitTest, ASineOnTheHubReachesTheAnalyserReports)
    {
        showOnHub (1, ScreenType::spectrum, ParamId::spectrumSlot.right);
        playUntilSettled ([] (const LatestReports& reports)
                          { return analyser::mismatches (reports, 1, sineHz, sinePeakDb); });
    }

    TEST_F (HubSineToUnitTest, ASineOnTheHubReachesBothBarsOfTheLedBarReport)
    {
        set (ParamId::ledBarType.left, 3); // two bars, one per channel
        showOnHub (0, ScreenType::ledBar, ParamId::ledBarSlot.left);
        rightAmplitude = amplitude / 2.0;
        playUntilSettled ([] (const LatestReports& reports)
                          { return ledBar::mismatchesForType3 (reports, 0); });
    }

    //==============================================================================
    struct CorrelationCase
    {
        ScreenType type;
        int screen;
        int polarity; // the right channel is the left times this
    };

    std::string nameOf (const CorrelationCase& c)
    {
        return std::to_string (correlation::bandCountOf (c.type)) + "Bands"
               + (c.screen == 0 ? "Left" : "Right") + (c.polarity > 0 ? "InPhase" : "OutOfPhase");
    }

    void PrintTo (const CorrelationCase& c, std::ostream* os) { *os << nameOf (c); }

    class HubCorrelationToUnitTest
        : public HubSineToUnitTest
        , public ::testing::WithParamInterface<CorrelationCase>
    {
    };

    TEST_P (HubCorrelationToUnitTest, ASineOnTheHubReachesTheCorrelationReport)
    {
        const auto c = GetParam();
        constexpr ParamId::Pair slots[] = { ParamId::correlation30Slot,
                                            ParamId::correlation10Slot,
                                            ParamId::correlation3Slot };
        showOnHub (c.screen,
                   c.type,
                   slots[typeOf (c.type) - typeOf (ScreenType::correlation30)].of (c.screen));
        rightAmplitude = c.polarity * amplitude;
        playUntilSettled ([c] (const LatestReports& reports)
                          { return correlation::mismatches (reports, c.screen, c.type, c.polarity); });
    }

    INSTANTIATE_TEST_SUITE_P (Resolutions,
                              HubCorrelationToUnitTest,
                              ::testing::Values (CorrelationCase { ScreenType::correlation30, 0, 1 },
                                                 CorrelationCase { ScreenType::correlation30, 1, -1 },
                                                 CorrelationCase { ScreenType::correlation10, 1, 1 },
                                                 CorrelationCase { ScreenType::correlation3, 0, -1 }),
                              [] (const ::testing::TestParamInfo<CorrelationCase>& c)
                              { return nameOf (c.param); });
} // namespace
} // namespace qvtest
