#pragma once

#include "QVTL_BandRullers.h"
#include "QvMeterDataSource.h"
#include "QvMeterRefresh.h"

#include "dsp_meter/MClock.h"
#include "dsp_meter/MData_FFT.h"
#include "framework/core/QvParamsManager.h"

#include <array>

class Drak_NodesManager;
class Drak_PluginInstance;

/** The spectrum of one screen (0 left, 1 right): 30 third-octave bands from 25 Hz to 20 kHz as
    vertical bars with a peak marker each, over the spectrum ruler.

    Once per display frame while visible it reads its record from the hub's own spectrum or the
    node bound to its slot (QvMeterDataSource), smooths each band half way toward the reading,
    draws the bar from the smoothed level to the bottom of the bar area and moves the markers: a
    marker the level reaches is held for the hold time (summed frame times, on the meter's clock),
    then falls 1/32 of its distance to the bottom per frame. A click releases every hold.

    The dB scale comes from a 9-byte block (maximum in byte 0, minimum in byte 8, signed): it is
    outside input, so a block whose minimum is not below 0 dB and below the maximum is ignored.
    Readings pass the non-finite gate; bands a record does not hold read as the floor.

    Thread contract: message thread only; it reads its sources as a registered reader (the editor
    registers the message thread) and never blocks their writers.
*/
class QVTL_RtaComponent
    : public juce::Component
    , private juce::QvParamsManager::NonAutomatableParamListener
{
public:
    using Record = juce::qv::dsp_meter::MData_FFT;
    using Source = juce::qv::QvMeterDataSource<Record>;

    static constexpr int numBands = Record::numBands;
    static constexpr float floorDb = -240.0f;
    /** Highest level taken from a source: far above the top of any scale. */
    static constexpr float ceilingDb = 60.0f;
    static constexpr float markerHeight = 4.0f;

    QVTL_RtaComponent (Drak_PluginInstance& processor, int screen);
    ~QVTL_RtaComponent() override;

    /** The display-frame step: read, smooth, move bars and markers, repaint. The refresh
        attachment calls it while the meter is visible; tests call it directly. */
    void refresh();

    /** The clock of the frame times (seconds); the system's monotonic clock by default. It must
        outlive the component. */
    void setClock (const juce::qv::dsp_meter::MClock& clockToUse);

    void visibilityChanged() override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    //==============================================================================
    // State, for the screen and for tests.
    Source& getDataSource() noexcept { return source; }
    const Record& getRecord() const noexcept { return record; }
    QVTL_RtaRuller& getRuler() noexcept { return ruler; }
    juce::Rectangle<float> getBarArea() const noexcept { return barArea; }
    float getSmoothedLevel (int band) const noexcept { return smoothed[(size_t) band]; }
    float getBarTop (int band) const noexcept { return barTops[(size_t) band]; }
    float getPeakPosition (int band) const noexcept { return peaks[(size_t) band]; }
    const juce::Path& getBarsPath() const noexcept { return barsPath; }
    const juce::Path& getPeaksPath() const noexcept { return peaksPath; }
    bool showsPeaks() const noexcept { return showPeaks; }
    bool usesGradient() const noexcept { return gradientColours; }
    bool isRefreshAttached() const noexcept { return refreshAttachment.isAttached(); }

    float holdTimeMs = 2000.0f;

private:
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;
    void applyScale (const juce::var& value);
    juce::Rectangle<float> bandBox (int band, float top, float height) const noexcept;
    double nowMs() const noexcept;

    juce::QvParamsManager& params;
    Drak_NodesManager& registry;
    const int screen;
    const int slotId, colourId, showPeaksId, scaleId;

    Record record;
    Source source;
    const juce::qv::dsp_meter::MClock* clock = &juce::qv::dsp_meter::MClock::system();
    double lastRefreshMs = 0.0;

    juce::Rectangle<float> barArea { 40.0f, 8.0f, 0.0f, 0.0f };
    QVTL_RtaRuller ruler;
    QVTL_BandRuller::Pictures pictures;
    juce::Path backgroundsPath, barsPath, peaksPath;
    std::array<float, numBands> smoothed {}, barTops {}, peaks {}, holdElapsedMs {};
    bool showPeaks = true, gradientColours = true;
    juce::ColourGradient barGradient;
    bool laidOutOnce = false;

    juce::qv::QvMeterRefresh refreshAttachment { *this, [this] { refresh(); } };
    std::array<juce::QvParamsManager::NonAutomatableListenerHandle, 4> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_RtaComponent)
};
