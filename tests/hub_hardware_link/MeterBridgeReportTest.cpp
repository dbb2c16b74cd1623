// The scheduler runs the real bridges: a node-fed K-meter reaches the unit's data report once the
// bridge has set its values.

#include "BridgeTestSupport.h"

#include "hub/hardware/frames/HidNaPrms_Kmtr.h"
#include "hub/node_link/ShmPipelines.h"

namespace qvtest
{
namespace
{
    class MeterBridgeReportTest : public WrapperFixture
    {
    };

    TEST_F (MeterBridgeReportTest, ANodeFedKMeterReachesTheDataReportByteForByte)
    {
        auto& updater = hub.getNodesManager().getKMeterPipeline (0).getTypedUpdater();
        juce::qv::dsp_meter::MData_KMTR<2> record;
        for (int c = 0; c < 2; ++c)
        {
            record.peak[c] = -10.0f;
            record.rms[c] = -20.0f;
            record.peakHold[c] = -8.0f;
            record.rmsHold[c] = -18.0f;
        }
        {
            auto scope = updater.getPublishBuffer().write();
            ASSERT_TRUE (scope);
            scope.record() = record;
            scope.setTime (juce::qv::dsp_meter::MClock::system().now());
        }

        show (typeOf (ScreenType::kMeter), typeOf (ScreenType::intro));
        startStreaming();
        runConfiguration();

        // the K-meter configuration goes first, then the data the bridge set
        Answer data;
        for (int i = 0; i < 8 && data.id() != 196; ++i)
            data = pollAgreeing();
        ASSERT_EQ (data.id(), 196);
        EXPECT_EQ ((double) params.getNonAutomatableValue (ParamId::kMeterData.left.at (4)), -10.0);
        EXPECT_EQ ((double) params.getNonAutomatableValue (ParamId::kMeterData.left.at (6)), -20.0);
        EXPECT_EQ (data.bytes, wholeReport<HidNaPrms_KmtrData> (params));

        // unchanged measurements send nothing more
        for (int i = 0; i < 4; ++i)
            EXPECT_NE (pollAgreeing().id(), 196);
    }
} // namespace
} // namespace qvtest
