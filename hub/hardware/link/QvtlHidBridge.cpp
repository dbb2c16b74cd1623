/*
 * Builds the single data report that answers each report from the unit, and keeps the VU screens'
 * routing. buildReport stores the two screen types from bytes 1 and 2 and then takes one of two
 * paths. One path sends each configuration group once, one per turn, through sendConfiguration.
 * The other tries the changed spectrum and levels configuration first, then alternates screens in
 * serveScreen, which updates that screen's bridges and sends its data group only when a field
 * changed. setVuVariant, on the message thread, packs each screen's routing into one atomic word
 * and swaps the single-needle bridges, which updateVuBridges reads between two increments of
 * vuUpdateCount.
 */
#include "QvtlHidBridge.h"

#include "HidBridge_VU.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace
{
using juce::qv::ScreenType;

// Integer form of a screen type, for comparing against the raw mode bytes the unit sends.
constexpr int typeOf (ScreenType type) noexcept { return juce::qv::toInt (type); }

/** Marks a report build in progress for as long as it exists. */
struct BuildScope
{
    // The flag is raised on entry and lowered in the destructor, so every return of buildReport
    // after the scope starts, the early ones included, clears it.
    explicit BuildScope (std::atomic<bool>& flagToUse) noexcept : flag (flagToUse) { flag.store (true); }
    ~BuildScope() { flag.store (false); }

    std::atomic<bool>& flag;
};

/** The label's first two bytes equal the prefix. */
bool startsWith (const std::uint8_t* label, size_t length, const char* prefix) noexcept
{
    // Needs at least two bytes and compares only those; the prefixes passed here are all two
    // characters, e.g. label "L-Kick" of length 6 matches "L-".
    return length >= 2 && label[0] == (std::uint8_t) prefix[0] && label[1] == (std::uint8_t) prefix[1];
}

// vuLabelMono and every other role, vuLabelNone included, fall to "M-"; vuStep calls this only
// when the role is not vuLabelNone.
const char* prefixOf (int labelRole) noexcept
{
    switch (labelRole)
    {
        case QvtlHidBridge::vuLabelLeft:
            return "L-";
        case QvtlHidBridge::vuLabelRight:
            return "R-";
        default:
            return "M-";
    }
}
} // namespace

// configurationGroups is filled in the body, once every group member exists, because it holds
// their addresses; its order is the order sendConfiguration sends them in.
QvtlHidBridge::QvtlHidBridge (Drak_PluginInstance& processorToUse)
    : processor (processorToUse)
    , params (processorToUse.getDrakParamsManager())
    , clock (params)
    , kMeterConfig (params)
    , kMeterData (params)
    , levelsConfig { { { params, 0 }, { params, 1 }, { params, 2 }, { params, 3 } } }
    , levelsData { { { params, 0 }, { params, 1 } } }
    , loudness { { { params, 0 }, { params, 1 } } }
    , spectrumConfig (params)
    , spectrumData { { { params, 0 }, { params, 1 }, { params, 2 }, { params, 3 } } }
    , correlation { { { params, 0 }, { params, 1 } } }
    , vuConfig { { { params, 0 }, { params, 1 } } }
    , vuData (params)
    , ledBarConfig (params)
    , ledBarData (params)
{
    configurationGroups = { &levelsConfig[0], &levelsConfig[1], &levelsConfig[2], &levelsConfig[3],
                            &vuConfig[0],     &vuConfig[1],     &loudness[0],     &loudness[1],
                            &levelsData[0],   &levelsData[1] };

    // pack of a default VuRouting (mono label, rotation 0, source screen 0) is 0.
    for (auto& routing : vuRouting)
        routing.store (pack ({}));

    for (int screen = 0; screen < 2; ++screen)
        meterBridges[(size_t) screen].build (processor, screen);
}

QvtlHidBridge::~QvtlHidBridge() = default;

//==============================================================================
void QvtlHidBridge::buildReport (const std::uint8_t* report, std::uint8_t* reply, int& replyLength)
{
    // Without either buffer nothing is read or written and replyLength keeps its value.
    if (report == nullptr || reply == nullptr)
        return;

    // Stored before the pause check, so even a paused turn updates the types that the spectrum,
    // levels and screen checks read.
    screenMode[0] = report[1];
    screenMode[1] = report[2];

    // Raised before the pause flag is read: a pauseReports that finds no build in progress knows
    // that every build from then on sees its flag.
    const BuildScope build (buildInProgress);

    if (reportsPaused.load())
        return;

    // Cleared each turn so bytes a group does not write read as zero rather than as the previous
    // report's.
    output.fill (0);

    // exchange clears the request in the step that sees it, so a request arriving later in this
    // build is seen on the next one.
    if (configurationRequested.exchange (false))
    {
        sentOnce.fill (false);
        configSent.store (false);
    }

    bool produced = false;

    if (! configSent.load())
    {
        produced = sendConfiguration();

        if (! produced)
        {
            // Every group went out: this turn carries nothing, the next starts the regular scheme.
            sentOnce.fill (false);
            configSent.store (true);
            // Zero marks this turn's deliberately empty answer, unlike the paused or unchanged
            // cases, which leave replyLength untouched.
            replyLength = 0;
            return;
        }
    }
    else
    {
        const auto shows = [this] (ScreenType type)
        { return screenMode[0] == typeOf (type) || screenMode[1] == typeOf (type); };

        // The spectrum configuration has priority; && skips it when neither screen shows the
        // spectrum.
        produced = shows (ScreenType::spectrum) && sendIfChanged (spectrumConfig);

        // Screen s owns levelsConfig[2s] and [2s+1], e.g. screen 1 checks 2 and 3; || stops at the
        // first that changed, so at most one goes out per turn.
        for (int s = 0; s < 2 && ! produced; ++s)
            if (screenMode[(size_t) s] == typeOf (ScreenType::levels))
                produced = sendIfChanged (levelsConfig[(size_t) (2 * s)])
                           || sendIfChanged (levelsConfig[(size_t) (2 * s + 1)]);

        if (! produced)
        {
            // nextSide flips only on data turns; starting at 1, the first flip serves screen 0.
            nextSide = 1 - nextSide;
            produced = serveScreen (nextSide);
        }
    }

    // When nothing was produced, reply and replyLength stay as they were.
    if (produced)
    {
        std::copy (output.begin(), output.end(), reply);
        replyLength = reportSize;
    }
}

bool QvtlHidBridge::sendConfiguration() noexcept
{
    // Sends the first group of this round not yet marked, in configurationGroups order, one per
    // call; false once all are marked.
    for (size_t i = 0; i < configurationGroups.size(); ++i)
        if (sendOnce (sentOnce[i], *configurationGroups[i]))
            return true;

    return false;
}

// updateHidFrameAll rewrites every field whether or not it changed, so the unit gets the whole
// group.
bool QvtlHidBridge::sendOnce (bool& sent, HidNaPrm& group) noexcept
{
    if (sent)
        return false;

    sent = true;
    group.updateHidFrameAll();
    group.writeReport (output);
    return true;
}

// With no changed field nothing is written, letting the caller try its next candidate.
bool QvtlHidBridge::sendIfChanged (HidNaPrm& group) noexcept
{
    if (! group.updateHidFrameIfChanged())
        return false;

    group.writeReport (output);
    return true;
}

bool QvtlHidBridge::serveScreen (int screen)
{
    const auto s = (size_t) screen;
    const auto& bridges = meterBridges[s];
    const int type = screenMode[s];

    switch (juce::qv::toScreenType (type))
    {
        case ScreenType::clock:
            return sendIfChanged (clock);

        case ScreenType::kMeter:
            // A changed configuration takes this turn; the data follow on the screen's next turn.
            if (sendIfChanged (kMeterConfig))
                return true;
            QvtlHidMeterBridges::update (bridges.kMeter);
            return sendIfChanged (kMeterData);

        case ScreenType::levels:
            // The scale floor comes from the screen's second levels configuration, 2s+1, and is
            // refreshed before the bars are updated.
            levelsData[s].refreshScaleFloor (levelsConfig[2 * s + 1]);
            for (const auto& bar : bridges.levels)
                QvtlHidMeterBridges::update (bar);
            return sendIfChanged (levelsData[s]);

        case ScreenType::loudnessVariant0:
        case ScreenType::loudnessVariant1:
        case ScreenType::loudnessVariant2:
        case ScreenType::loudnessVariant3:
            QvtlHidMeterBridges::update (bridges.loudness);
            return sendIfChanged (loudness[s]);

        case ScreenType::spectrum:
            // The two halves alternate, starting with the second.
            spectrumHalf[s] = (spectrumHalf[s] + 1) % 2;
            QvtlHidMeterBridges::update (bridges.spectrum);
            return sendIfChanged (spectrumData[2 * s + (size_t) spectrumHalf[s]]);

        case ScreenType::correlation30:
        case ScreenType::correlation10:
        case ScreenType::correlation3:
            // The bridge is picked by the type's distance from correlation30.
            QvtlHidMeterBridges::update (
                bridges.correlation[(size_t) (type - typeOf (ScreenType::correlation30))]);
            return sendIfChanged (correlation[s]);

        case ScreenType::singleVu:
        case ScreenType::quadVu:
            return vuStep (screen, type);

        case ScreenType::ledBar:
            if (sendIfChanged (ledBarConfig))
                return true;
            QvtlHidMeterBridges::update (bridges.ledBar);
            return sendIfChanged (ledBarData);

        // These modes have no data group, so their turn sends nothing.
        case ScreenType::intro:
        case ScreenType::metronome:
        case ScreenType::message:
        case ScreenType::service:
            return false;
    }

    // a mode the unit reported that is no screen type sends nothing
    return false;
}

bool QvtlHidBridge::vuStep (int screen, int screenType)
{
    const auto s = (size_t) screen;

    // Both asked, so the group's fields are written and the flag is cleared in the same turn.
    const bool configChanged = vuConfig[s].updateHidFrameIfChanged();
    const bool configDirty = vuConfigDirty[s].exchange (false);

    // With no configuration to resend, the data group follows the screen's type and the style of
    // its written configuration frame, and the bridges are updated before the change test.
    if (! (configChanged || configDirty))
    {
        vuData.followScreen (screen, screenType, vuConfig[s].getWrittenFrame().style);
        updateVuBridges (screen);
        return sendIfChanged (vuData);
    }

    // A configuration turn sends the frame of the routing's source screen, which for a left/right
    // pair is the screen that set the variant.
    const auto routing = unpack (vuRouting[s].load());
    auto& source = vuConfig[(size_t) routing.sourceScreen];
    auto& sent = source.getSentFrame();
    const auto& written = source.getWrittenFrame();

    // Sent slot k takes written channel (rotation + k) % 4; e.g. rotation 2 gives channels 2, 3,
    // 0, 1, putting the chosen cell in slot 0, whose name is the label.
    for (int k = 0; k < 4; ++k)
        sent.channels[k] = written.channels[(routing.rotation + k) % 4];

    const auto* label = sent.channels[0].name;
    // strnlen is bounded by the field size, so a name filling the field without a terminator is
    // still measured.
    const auto labelLength =
        ::strnlen (reinterpret_cast<const char*> (label), sizeof (sent.channels[0].name));

    // On leaving a pair, a label this screen had prefixed with "L-" or "R-" is rewritten from the
    // name of the channel at the routing's rotation; vuLabelPrefixed keeps a name that starts with
    // a prefix on its own from being rewritten.
    if (routing.labelRole == vuLabelNone)
    {
        if (vuLabelPrefixed[s]
            && (startsWith (label, labelLength, "L-") || startsWith (label, labelLength, "R-")))
            source.writeFrameName (source.getChannelName (routing.rotation));

        vuLabelPrefixed[s] = false;
    }
    else
    {
        // The prefix is added only when the label lacks it, so repeated configuration turns do not
        // stack it: "Kick" becomes "L-Kick" once.
        const auto* prefix = prefixOf (routing.labelRole);

        if (! startsWith (label, labelLength, prefix))
        {
            vuLabelPrefixed[s] = true;
            source.writeFrameName (
                juce::String (prefix)
                + juce::String::fromUTF8 (reinterpret_cast<const char*> (label), (int) labelLength));
        }
    }

    // The screen's own identifier, with the frame of the screen it takes its channels from.
    output.fill (0);
    output[0] = (std::uint8_t) vuConfig[s].reportId;
    // The frame is copied raw after the identifier byte, so sizeof (sent) has to fit in reportSize
    // - 1.
    std::memcpy (output.data() + 1, &sent, sizeof (sent));
    return true;
}

void QvtlHidBridge::updateVuBridges (int screen) noexcept
{
    // Any nonzero screen is treated as screen 1.
    const auto s = (size_t) (screen != 0 ? 1 : 0);

    // Odd while an update runs; moved on before the bridge is looked up, so setVuVariant, which
    // publishes its bridges before it reads the count, frees a replaced bridge only once no
    // update can still hold it.
    vuUpdateCount.fetch_add (1);

    // vuSingle and singleVu are both read inside the odd window, so a bridge found here is one
    // that replaceSingleVuBridges waits for before freeing.
    if (vuSingle[s].load())
    {
        if (auto* single = singleVu[s].load())
            single->updateMeasurement();
    }
    else
        for (const auto& cell : meterBridges[s].quadVu)
            QvtlHidMeterBridges::update (cell);

    // The count is even again: nothing from this update is still in use.
    vuUpdateCount.fetch_add (1);
}

//==============================================================================
void QvtlHidBridge::registerReaderThread (juce::qv::dsp_meter::ReaderThreadId thread) noexcept
{
    // The hub's own pipelines are registered once through the processor, then each bridge of both
    // screens registers for its own source.
    processor.registerReaderThreadOnOwnPipelines (thread);

    for (const auto& bridges : meterBridges)
        bridges.forEach ([thread] (HidBridge_iMeter& bridge) { bridge.registerReaderThread (thread); });
}

void QvtlHidBridge::unregisterReaderThread (juce::qv::dsp_meter::ReaderThreadId thread) noexcept
{
    processor.unregisterReaderThreadOnOwnPipelines (thread);

    for (const auto& bridges : meterBridges)
        bridges.forEach ([thread] (HidBridge_iMeter& bridge) { bridge.unregisterReaderThread (thread); });
}

//==============================================================================
void QvtlHidBridge::pauseReports() noexcept
{
    // Set before the wait: a build starting after this sees it and returns right after raising
    // buildInProgress.
    reportsPaused.store (true);

    // A build takes microseconds; the bound only keeps a stalled device thread from holding the
    // caller.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + maxPauseWaitMs;

    // Returns at the deadline even if a build is still running, so the caller cannot count on no
    // build being in progress.
    while (buildInProgress.load() && juce::Time::getMillisecondCounterHiRes() < deadline)
        std::this_thread::yield();
}

void QvtlHidBridge::resumeReports() noexcept { reportsPaused.store (false); }

//==============================================================================
void QvtlHidBridge::setVuVariant (int screen, int variant, int channel)
{
    // Any screen above 0 is screen 1; o is the other screen.
    const int s = screen > 0 ? 1 : 0;
    const int o = 1 - s;
    auto mine = getVuRouting (s);
    auto other = getVuRouting (o);

    // A single needle of the other screen that showed one channel of a pair shows its name plain.
    const auto releaseOther = [&other]
    {
        if (other.labelRole == vuLabelLeft || other.labelRole == vuLabelRight)
            other.labelRole = vuLabelNone;
    };

    const int rotation = rotationOf (variant);

    // Four needles: each screen shows its own configuration, unrotated, with plain names.
    if (variant == quadVuVariant)
    {
        mine.labelRole = vuLabelNone;
        releaseOther();
        mine.rotation = other.rotation = 0;
        mine.sourceScreen = s;
        other.sourceScreen = o;
    }
    else if (channel == vuChannelMono)
    {
        // Mono single needle: each screen keeps its own configuration, both rotated to the chosen
        // cell.
        mine.labelRole = vuLabelMono;
        releaseOther();
        mine.rotation = other.rotation = rotation;
        mine.sourceScreen = s;
        other.sourceScreen = o;
    }
    else
    {
        // A pair: both screens take this screen's configuration; left or right sets this screen's
        // role, and vuChannelBoth gives left on screen 0 and right on screen 1.
        mine.labelRole = channel == vuChannelLeft    ? vuLabelLeft
                         : channel == vuChannelRight ? vuLabelRight
                         : s == 0                    ? vuLabelLeft
                                                     : vuLabelRight;
        mine.rotation = other.rotation = rotation;
        mine.sourceScreen = other.sourceScreen = s;
    }

    // Each routing is a single word store, so the device thread never sees one screen's fields
    // half updated.
    vuRouting[(size_t) s].store (pack (mine));
    vuRouting[(size_t) o].store (pack (other));

    // Both screens resend their VU configuration on their next VU step, even one whose routing
    // stayed the same.
    for (auto& dirty : vuConfigDirty)
        dirty.store (true);

    replaceSingleVuBridges (s, variant, channel);
}

// For the quad variant the single bridges stay in place and are only deselected; a single variant
// builds fresh ones.
void QvtlHidBridge::replaceSingleVuBridges (int s, int variant, int channel)
{
    const int o = 1 - s;

    if (variant == quadVuVariant)
    {
        vuSingle[(size_t) s].store (false);
        return;
    }

    // The old bridges stay alive in `replaced` until the device thread cannot hold them.
    auto replaced = std::move (singleVuOwned);

    // The cell is the same rotation the routing uses.
    const int cell = rotationOf (variant);
    // Screen s always gets a new bridge; for a pair screen o gets one linked to it, for mono o
    // keeps its previous bridge, which may be null.
    singleVuOwned[(size_t) s] =
        std::make_unique<HidBridge_VU> (processor, s, s, cell, nullptr, HidBridge_VU::Role::single);

    if (channel != vuChannelMono)
        singleVuOwned[(size_t) o] = std::make_unique<HidBridge_VU> (processor,
                                                                    s,
                                                                    o,
                                                                    cell,
                                                                    singleVuOwned[(size_t) s].get(),
                                                                    HidBridge_VU::Role::single);
    else
        singleVuOwned[(size_t) o] = std::move (replaced[(size_t) o]);

    // Both bridges take the cell only when both screens have one.
    if (singleVuOwned[0] != nullptr && singleVuOwned[1] != nullptr)
    {
        singleVuOwned[(size_t) s]->applyScreenVariant (cell);
        singleVuOwned[(size_t) o]->applyScreenVariant (cell);
    }

    // Pointers are published before vuSingle is set, so a screen switched to single finds its
    // bridge.
    for (size_t i = 0; i < 2; ++i)
        singleVu[i].store (singleVuOwned[i].get());

    // For mono only this screen switches to its single bridge; the other keeps its previous
    // choice.
    vuSingle[(size_t) s].store (true);
    if (channel != vuChannelMono)
        vuSingle[(size_t) o].store (true);

    // The device thread takes microseconds for an update; the replaced bridges go once it has
    // left the one it may have been running (a later update already sees the new ones).
    if (const auto count = vuUpdateCount.load(); (count & 1u) != 0)
        while (vuUpdateCount.load() == count)
            std::this_thread::yield();

    // Reached once the count was even when read, or the update running then has made its closing
    // increment; destroying the moved-out bridges here frees them.
    replaced = {};
}

// e.g. -1 gives ((-1 % 4) + 4) % 4 = 3, and 6 gives 2.
int QvtlHidBridge::rotationOf (int variant) noexcept
{
    // Variants come from saved state: any number, taken modulo 4 like the rotation it gives.
    return ((variant % 4) + 4) % 4;
}

QvtlHidBridge::VuRouting QvtlHidBridge::getVuRouting (int screen) const noexcept
{
    return unpack (vuRouting[screen != 0 ? 1u : 0u].load());
}

// Bits 0-1 hold the label role, 2-3 the rotation, 4 the source screen; e.g. role 1, rotation 2,
// screen 1 pack to 1 | 8 | 16 = 25.
std::uint32_t QvtlHidBridge::pack (const VuRouting& routing) noexcept
{
    return (std::uint32_t) (routing.labelRole & 3) | ((std::uint32_t) (routing.rotation & 3) << 2)
           | ((std::uint32_t) (routing.sourceScreen & 1) << 4);
}

// Reverses pack; fields were masked when packed, so each comes back in range.
QvtlHidBridge::VuRouting QvtlHidBridge::unpack (std::uint32_t word) noexcept
{
    return { (int) (word & 3), (int) ((word >> 2) & 3), (int) ((word >> 4) & 1) };
}
