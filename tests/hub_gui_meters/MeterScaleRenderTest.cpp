// The meters whose static parts are kept as pictures, drawn at the window scales the editor gives
// them (0.5, 1 and 2): each scale shows the same meter, sharp at its own pixels, and the pictures
// are made for the scale they are shown at (the loudness meter's is in its own tests).

#include "HubMeterFixture.h"
#include "ScaleRenderSupport.h"

#include "hub/gui/meters/QVTL_DorroughComponent.h"
#include "hub/gui/meters/QVTL_MbCorrComponent.h"
#include "hub/gui/meters/QVTL_RtaComponent.h"

#include <functional>

namespace
{
namespace ParamId = Drak_ParamId;

class MeterScales : public qvtest::HubMeterFixture
{
protected:
    static void check (juce::Component& meter, const juce::String& name)
    {
        qvtest::scales::checkScales (meter, name);
    }
};
} // namespace

TEST_F (MeterScales, LedBarMeter)
{
    for (int type : { 1, 3 })
    {
        set (ParamId::ledBarType.left, type);
        QVTL_DorroughComponent meter (hub, 0);
        meter.setBounds (0, 0, 766, 296);
        meter.getDataSource().mUpdateCallback = [] (QVTL_DorroughComponent::Record& r)
        {
            r.peak[0] = -4.0f;
            r.peak[1] = -9.0f;
        };
        for (int i = 0; i < 30; ++i)
            meter.refresh();
        check (meter, "ledbar_type" + juce::String (type));
    }
}

TEST_F (MeterScales, SpectrumAndCorrelation)
{
    QVTL_RtaComponent rta (hub, 0);
    rta.setBounds (0, 0, 770, 450);
    rta.getDataSource().mUpdateCallback = [] (QVTL_RtaComponent::Record& r)
    {
        for (size_t b = 0; b < r.size(); ++b)
            r[b] = -6.0f - 2.0f * (float) b;
    };
    for (int i = 0; i < 20; ++i)
        rta.refresh();
    check (rta, "spectrum");

    QVTL_MbCorrComponent<0> bars (hub, 0);
    bars.setBounds (0, 0, 770, 370);
    juce::qv::dsp_meter::MData_Correl_WMB record (30);
    for (size_t b = 0; b < record.bands.size(); ++b)
        record.bands[b] = 0.9f - 0.06f * (float) b;
    for (int i = 0; i < 20; ++i)
        bars.updateBands (record);
    check (bars, "correlation");
}
