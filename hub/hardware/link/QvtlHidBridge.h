#pragma once

#include "QvtlHidMeterBridges.h"
#include "hub/hardware/frames/HidNaPrms_ClockData.h"
#include "hub/hardware/frames/HidNaPrms_Corr.h"
#include "hub/hardware/frames/HidNaPrms_Dorrough.h"
#include "hub/hardware/frames/HidNaPrms_Kmtr.h"
#include "hub/hardware/frames/HidNaPrms_Levels.h"
#include "hub/hardware/frames/HidNaPrms_LufsData.h"
#include "hub/hardware/frames/HidNaPrms_Rta.h"
#include "hub/hardware/frames/HidNaPrms_VuCfg.h"
#include "hub/hardware/frames/HidNaPrms_VuData.h"

#include <array>
#include <atomic>
#include <cstdint>

class Drak_PluginInstance;
class HidBridge_VU;

/** The report scheduler: owns every frame group and the meter bridges, and decides for each
    report of the unit which single data report answers it.

    After the unit attaches (and whenever the configuration is requested again), each answer
    carries one of the ten configuration groups in a fixed order (197 to 200, 212, 213, 203, 204,
    201, 202), rewritten whole; the turn after them carries nothing. From then on a changed
    spectrum configuration (205) goes first, then, for a screen showing levels, its changed
    levels configuration; otherwise the screens take turns, and the screen whose turn it is has
    its meter bridges updated and its data group sent when a field changed. The screen types are
    the ones the unit reports (bytes 1 and 2 of the report being answered).

    While reports are paused nothing is built. Pausing waits, for a bounded time, for a build in
    progress to end, so a batch of parameter changes never lands in the middle of one.

    Threads: buildReport on the device thread only, where it waits for nothing; in its steady
    state it allocates only for the values the bridges set as blocks or texts (the analyser's
    band halves, the loudness time); setVuVariant on the message thread (its roles and sources
    reach the device thread as one atomic word per screen); pauseReports, resumeReports and
    requestConfiguration from any thread but the device thread. Construction and destruction on
    the message thread while the scheduler is not attached to a unit.
*/
class QvtlHidBridge
{
public:
    static constexpr int reportSize = HidNaPrm::reportSize;
    static constexpr int numConfigurationGroups = 10;

    /** How long pauseReports waits at most for a build in progress. */
    static constexpr double maxPauseWaitMs = 250.0;

    /** How a single VU shows its channel in its label (first channel name of the screen). */
    enum VuLabelRole
    {
        vuLabelMono = 0, // "M-"
        vuLabelLeft = 1, // "L-"
        vuLabelRight = 2, // "R-"
        vuLabelNone = 3 // the four-needle screen: the name as it is
    };

    /** The channel role of a single VU's source ("NODE ENTRY OF SINGLE VU"). */
    enum VuChannel
    {
        vuChannelMono = 0,
        vuChannelBoth = 1,
        vuChannelLeft = 2,
        vuChannelRight = 3
    };

    static constexpr int quadVuVariant = 4;

    /** What the VU step of a screen takes: which screen's configuration, rotated by how many
        channels, labelled how. */
    struct VuRouting
    {
        int labelRole = vuLabelMono;
        int rotation = 0; // 0-3
        int sourceScreen = 0;

        bool operator== (const VuRouting& other) const noexcept
        {
            return labelRole == other.labelRole && rotation == other.rotation
                   && sourceScreen == other.sourceScreen;
        }
    };

    explicit QvtlHidBridge (Drak_PluginInstance& processor);
    ~QvtlHidBridge();

    //==============================================================================
    // Device thread

    /** Writes at most one data report for the report being answered: into `reply` (room for 64
        bytes) with replyLength 64, or replyLength 0 on the turn that completes the
        configuration; otherwise (paused, nothing changed) replyLength stays as it is. */
    void buildReport (const std::uint8_t* report, std::uint8_t* reply, int& replyLength);

    /** The device thread becomes (or stops being) a reader of the hub's own pipelines and of
        every meter bridge's source. */
    void registerReaderThread (juce::qv::dsp_meter::ReaderThreadId thread) noexcept;
    void unregisterReaderThread (juce::qv::dsp_meter::ReaderThreadId thread) noexcept;

    //==============================================================================
    // Any thread but the device thread

    /** No report is built from now on; returns once a build in progress has ended, or after
        maxPauseWaitMs at most. */
    void pauseReports() noexcept;
    void resumeReports() noexcept;
    bool areReportsPaused() const noexcept { return reportsPaused.load(); }

    /** The unit gets the whole configuration again, from its first group, at the next report
        built. */
    void requestConfiguration() noexcept { configurationRequested.store (true); }

    /** True once the last configuration sequence completed and none was requested since. */
    bool isConfigurationSent() const noexcept { return configSent.load() && ! configurationRequested.load(); }

    //==============================================================================
    // Message thread

    /** Roles and sources of the two screens' VU steps for a VU screen variant: quadVuVariant
        (4) shows the four needles of each screen, 0 to 3 a single needle of that cell, whose
        source channel is `channel` (a VuChannel). Both screens' VU configuration is sent again. */
    void setVuVariant (int screen, int variant, int channel);

    VuRouting getVuRouting (int screen) const noexcept;

    /** The single-needle bridge a screen updates in a single VU variant, or null (tests). */
    HidBridge_iMeter* getSingleVuBridge (int screen) const noexcept
    {
        return singleVu[screen != 0 ? 1u : 0u].load();
    }

    /** The meter bridges of screen 0 and 1; fill them only while no unit is attached. */
    std::array<QvtlHidMeterBridges, 2>& getMeterBridges() noexcept { return meterBridges; }

private:
    using Report = std::array<std::uint8_t, reportSize>;

    /** Each writes a report into `output` and returns true, or leaves it and returns false. */
    bool sendOnce (bool& sent, HidNaPrm& group) noexcept;
    bool sendIfChanged (HidNaPrm& group) noexcept;
    bool sendConfiguration() noexcept;
    bool serveScreen (int screen);
    bool vuStep (int screen, int screenType);

    void updateVuBridges (int screen) noexcept;
    void replaceSingleVuBridges (int screen, int variant, int channel);
    static int rotationOf (int variant) noexcept;

    static std::uint32_t pack (const VuRouting& routing) noexcept;
    static VuRouting unpack (std::uint32_t word) noexcept;

    Drak_PluginInstance& processor;
    juce::QvParamsManager& params;

    // The bridges first: the groups read nothing of them, and they go after the groups.
    std::array<QvtlHidMeterBridges, 2> meterBridges;

    // The single-needle bridges, replaced by setVuVariant: the device thread reaches them
    // through singleVu inside an update that makes vuUpdateCount odd, and a replaced one is freed
    // only once that update has ended. vuSingle chooses per screen between them and the four
    // cells.
    std::array<std::unique_ptr<HidBridge_VU>, 2> singleVuOwned;
    std::array<std::atomic<HidBridge_iMeter*>, 2> singleVu {};
    std::array<std::atomic<bool>, 2> vuSingle {};
    std::atomic<std::uint32_t> vuUpdateCount { 0 };

    HidNaPrms_ClockData clock;
    HidNaPrms_KmtrCfg kMeterConfig;
    HidNaPrms_KmtrData kMeterData;
    std::array<HidNaPrms_LevelsCfg, 4> levelsConfig;
    std::array<HidNaPrms_LevelsData, 2> levelsData;
    std::array<HidNaPrms_LufsData, 2> loudness;
    HidNaPrms_RtaCfg spectrumConfig;
    std::array<HidNaPrms_RtaData, 4> spectrumData;
    std::array<HidNaPrms_Corr, 2> correlation;
    std::array<HidNaPrms_VuCfg, 2> vuConfig;
    HidNaPrms_VuData vuData;
    HidNaPrms_DorroughCfg ledBarConfig;
    HidNaPrms_DorroughData ledBarData;

    // The start-up sequence, in its order, with whether each group went out in this round.
    std::array<HidNaPrm*, numConfigurationGroups> configurationGroups {};
    std::array<bool, numConfigurationGroups> sentOnce {};

    std::atomic<bool> configSent { false };
    std::atomic<bool> configurationRequested { false };
    std::atomic<bool> reportsPaused { false };
    std::atomic<bool> buildInProgress { false };

    // Per screen. vuRouting is written on the message thread and read whole by the device
    // thread; vuConfigDirty tells it to send the screen's VU configuration again.
    std::array<std::atomic<std::uint32_t>, 2> vuRouting {};
    std::array<std::atomic<bool>, 2> vuConfigDirty {};
    std::array<bool, 2> vuLabelPrefixed {};
    std::array<int, 2> spectrumHalf {};
    std::array<std::uint8_t, 2> screenMode {};
    int nextSide = 1; // so the first data report after the configuration serves the left screen

    Report output {};

    JUCE_DECLARE_NON_COPYABLE (QvtlHidBridge)
};
