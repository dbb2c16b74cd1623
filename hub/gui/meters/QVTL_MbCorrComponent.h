#pragma once

#include "QVTL_BandRullers.h"

#include "dsp_meter/MData_Correl_WMB.h"
#include "framework/core/QvParamsManager.h"

#include <array>

class Drak_PluginInstance;

/** The multiband correlation bars of one screen (0 left, 1 right): one bar per band from the
    centre line (correlation 0) up toward +1 or down toward -1, over the correlation ruler. Mode
    0, 1 and 2 show 30, 10 and 3 bands on the same 690-pixel bar area, all under the ruler's 30
    band names.

    It reads nothing itself: the correlation screen reads the record once per display frame and
    hands it to updateBands, then repaints. Each band is smoothed half way toward its reading;
    readings pass the non-finite gate (NaN reads as 0, values beyond +-1 as the end), and bands
    the record does not hold read as 0.

    Thread contract: message thread only.
*/
template <int Mode>
class QVTL_MbCorrComponent
    : public juce::Component
    , private juce::QvParamsManager::NonAutomatableParamListener
{
public:
    static_assert (Mode >= 0 && Mode <= 2, "30, 10 or 3 bands");
    static constexpr int numBars = Mode == 0 ? 30 : (Mode == 1 ? 10 : 3);
    using Record = juce::qv::dsp_meter::MData_Correl_WMB;

    QVTL_MbCorrComponent (Drak_PluginInstance& processor, int screen);
    ~QVTL_MbCorrComponent() override;

    /** The display-frame step, from the screen: smooth each band and rebuild the bars. */
    void updateBands (const Record& record);

    void resized() override;
    void paint (juce::Graphics& g) override;

    //==============================================================================
    // State, for the screen and for tests.
    float getSmoothed (int band) const noexcept { return smoothed[(size_t) band]; }
    float getBarEnd (int band) const noexcept { return barEnds[(size_t) band]; }
    juce::Rectangle<float> getBarArea() const noexcept { return barArea; }
    const juce::Path& getBarsPath() const noexcept { return barsPath; }
    bool usesGradient() const noexcept { return gradientColours; }
    QVTL_MultiBandCorrelRuller& getRuler() noexcept { return ruler; }

private:
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;
    float centreLine() const noexcept { return barArea.getCentreY(); }
    void addBar (int band, float end);

    const int screen;
    const int colourId;
    juce::QvParamsManager& params;

    juce::Rectangle<float> barArea { 40.0f, 8.0f, 0.0f, 0.0f };
    QVTL_MultiBandCorrelRuller ruler;
    QVTL_BandRuller::Pictures pictures;
    juce::Path backgroundsPath, barsPath;
    std::array<float, (size_t) numBars> barEnds {};
    bool gradientColours = false;
    juce::ColourGradient barGradient;
    bool laidOutOnce = false;
    std::array<float, (size_t) numBars> smoothed {};

    juce::QvParamsManager::NonAutomatableListenerHandle registration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_MbCorrComponent)
};

extern template class QVTL_MbCorrComponent<0>;
extern template class QVTL_MbCorrComponent<1>;
extern template class QVTL_MbCorrComponent<2>;
