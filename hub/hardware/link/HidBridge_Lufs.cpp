/*
 * Turns the loudness records of one screen's pipeline into that screen's loudness-frame
 * parameters, and drives the screen's two text lines. Parameter changes arrive on the message
 * thread in parameterChanged. Anything that clears values is OR-ed into the requests bitmask
 * instead of being written there, because updateMeasurement on the device thread is the only
 * writer of the values. Each update carries out the pending requests, reads the record and makes
 * it finite, then writes only the fields that differ from the copy kept in written. After a
 * restart request nothing is written until the record's restart count moves past the snapshot.
 * Line A's time crosses to the message thread through messageA.
 */
#include "HidBridge_Lufs.h"

#include "dsp_meter/MeterSettingCodes.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/LoudnessPlayState.h"

#include <cmath>
#include <cstdio>

namespace
{
namespace Id = Drak_ParamId;
using juce::qv::LoudnessPlayState;
using juce::qv::toInt;

// Field k of a screen's loudness frame parameters.
enum Field
{
    // The order of the enumerators gives the k passed to Id::lufsData, so moving one changes which
    // parameter its id names.
    range = 0,
    truePeak,
    momentary,
    shortTerm,
    integrated,
    minIntegrated,
    maxIntegrated,
    over,
    under,
    momentaryPeak,
    truePeakPeak
};

// Cleared and non-finite levels take the record's floor; ceilingLevel replaces +inf and is where a
// cleared minimum integrated value starts.
constexpr float floorLevel = juce::qv::dsp_meter::MData_LUFS::floorLevel;
constexpr float ceilingLevel = 120.0f;

// finiteOr gets the floor as the value for a non-finite level and ceilingLevel as the value for
// +inf.
float level (float value) noexcept { return HidBridgeValues::finiteOr (value, floorLevel, ceilingLevel); }

/** A record fit to compare and write: no NaN or infinity reaches a parameter. */
void makeFinite (juce::qv::dsp_meter::MData_LUFS& r) noexcept
{
    // truePeak is a double in the record, so it is narrowed to float for the shared helper and
    // widened back.
    r.truePeak = (double) level ((float) r.truePeak);
    r.momentary = level (r.momentary);
    r.shortTerm = level (r.shortTerm);
    r.integrated = level (r.integrated);
    // A range is not a level with a floor in dB, so a non-finite range becomes 0, the same value
    // writeClearedValues shows.
    r.loudnessRange = HidBridgeValues::finiteOr (r.loudnessRange, 0.0f, ceilingLevel);
    r.maxTruePeak = level (r.maxTruePeak);
    r.maxMomentary = level (r.maxMomentary);
    // Both fallbacks are ceilingLevel, so a running minimum with no value yet sits at the top, as
    // writeClearedValues writes it.
    r.minIntegrated = HidBridgeValues::finiteOr (r.minIntegrated, ceilingLevel, ceilingLevel);
    r.maxIntegrated = level (r.maxIntegrated);
    // A non-finite time becomes 0, which the tenths conversion in updateMeasurement turns into
    // 00:00:00.0.
    if (! std::isfinite (r.measuredMs))
        r.measuredMs = 0.0;
}

/** Copies the field over and says whether it changed. */
template <typename T>
bool take (T& written, T current) noexcept
{
    // Exact comparison works because makeFinite has removed NaN; a NaN would compare unequal to
    // itself and rewrite the parameter on every update.
    if (written == current)
        return false;
    written = current;
    return true;
}
} // namespace

// Any nonzero screen becomes 1. screen is declared before the ids, so it is already set when they
// are computed from it.
HidBridge_Lufs::HidBridge_Lufs (Drak_PluginInstance& processorToUse, int screenToUse)
    : HidBridge_MeterOf (
        processorToUse,
        processorToUse.getLufsPipeline(),
        processorToUse.getNodesManager().getLoudnessPipeline (screenToUse != 0 ? 1 : 0).getTypedUpdater())
    , screen (screenToUse != 0 ? 1 : 0)
    , slotId (Id::lufsSlotA.of (screen))
    , playId (Id::lufsPlay.of (screen))
    , autoPlayId (Id::lufsAutoPlay.of (screen))
    , integrationId (Id::lufsIntegrationTime.of (screen))
    , targetId (Id::lufsTarget.of (screen))
    , shortMinId (Id::lufsShortMin.of (screen))
    , shortMaxId (Id::lufsShortMax.of (screen))
    , truePeakLimitId (Id::lufsTruePeakLimit.of (screen))
    , propertyId (Id::lufsPropertyButton.of (screen))
    , relativeId (Id::lufsShowRelative.of (screen))
    , resetAllId (Id::resetLufs.of (screen))
    , resetTruePeakId (Id::resetLufsTruePeak.of (screen))
    , resetMomentaryId (Id::resetLufsMomentary.of (screen))
    , messageAId (Id::lufsMessageA.of (screen))
    , messageBId (Id::lufsMessageB.of (screen))
    , rangeId (Id::lufsData (screen, range))
    , truePeakId (Id::lufsData (screen, truePeak))
    , momentaryId (Id::lufsData (screen, momentary))
    , shortTermId (Id::lufsData (screen, shortTerm))
    , integratedId (Id::lufsData (screen, integrated))
    , minIntegratedId (Id::lufsData (screen, minIntegrated))
    , maxIntegratedId (Id::lufsData (screen, maxIntegrated))
    , overId (Id::lufsData (screen, over))
    , underId (Id::lufsData (screen, under))
    , momentaryPeakId (Id::lufsData (screen, momentaryPeak))
    , truePeakPeakId (Id::lufsData (screen, truePeakPeak))
    , warningColourId (Id::lufsWarningColour.of (screen))
    , integralWarningId (Id::lufsIntegralWarning.of (screen))
    , completeId (Id::lufsShowLra.of (screen))
    , messageA (&params, messageAId)
{
    // listenTo calls parameterChanged at once with the current value, so the slot comes first and
    // binds the source before anything else runs. autoPlayId is only written, never followed.
    for (const int id : { slotId,
                          playId,
                          integrationId,
                          targetId,
                          shortMinId,
                          shortMaxId,
                          truePeakLimitId,
                          propertyId,
                          relativeId,
                          resetAllId,
                          resetTruePeakId,
                          resetMomentaryId })
        listenTo (id);

    // Set only after every registration, so the immediate calls for the three reset ids fall
    // through parameterChanged without resetting anything.
    listening = true;
}

// Ending the registrations first keeps a late callback from reaching this object's members while
// they are destroyed.
HidBridge_Lufs::~HidBridge_Lufs() { stopListening(); }

//==============================================================================
juce::String HidBridge_Lufs::timeText (std::int64_t t)
{
    // t counts tenths of a second, and 3600000 tenths is 100 hours, so the largest formatted value
    // is 99:59:59.9. For example, 37234 gives hours 37234/36000 = 1, minutes 62 % 60 = 2, seconds
    // 3723 % 60 = 3 and tenths 4, so 01:02:03.4. Zero and negative counts, including the initial
    // -1 of shownTenths, give the zero text.
    if (t <= 0)
        return "00:00:00.0";
    if (t >= 3600000)
        return "t > 99 h";

    char text[32];
    std::snprintf (text,
                   sizeof (text),
                   "%02lld:%02lld:%02lld.%lld",
                   (long long) (t / 36000),
                   (long long) ((t / 600) % 60),
                   (long long) ((t / 10) % 60),
                   (long long) (t % 10));
    return text;
}

// For example, -23 gives -23.0.
juce::String HidBridge_Lufs::propertyText (double value) { return juce::String (value, 1); }

//==============================================================================
void HidBridge_Lufs::parameterChanged (int index, const juce::var& value)
{
    // Settings are handled first and act even during registration; the reset ids come last, behind
    // the listening check.
    if (index == slotId)
        bindSource (value);
    else if (index == playId)
        transportChanged ((int) value);
    else if (index == integrationId)
        integrationTimeChanged ((int) value);
    else if (index == propertyId)
        propertyChanged ((int) value);
    else if (index == relativeId)
    {
        relative = (bool) value;
        updateRelativeOffset();
    }
    else if (index == targetId || index == shortMinId || index == shortMaxId || index == truePeakLimitId)
    {
        // A target change also moves the relative offset, which the next momentary write adds.
        if (index == targetId)
            updateRelativeOffset();

        // Line A follows a limit only while the property selector shows that limit; in the time
        // view (property 0) a limit change leaves the text alone.
        const int shownId = property == 1   ? targetId
                            : property == 2 ? shortMinId
                            : property == 3 ? shortMaxId
                            : property == 4 ? truePeakLimitId
                                            : -1;
        if (index == shownId)
            setText (messageAId, propertyText ((double) value));
    }
    else if (! listening)
        return; // the reset triggers act on changes only, not on the call that registers them
    else if (index == resetAllId)
        resetAll();
    else if (index == resetTruePeakId)
        request (clearTruePeak);
    else if (index == resetMomentaryId)
        request (clearMomentary);
}

void HidBridge_Lufs::transportChanged (int state)
{
    // The side effects below depend on the previous state, so it is read before transport is
    // overwritten.
    const int previous = transport;

    switch (state)
    {
        case toInt (LoudnessPlayState::ready):
            transport = state;
            // READY clears the values without the hold that a restart adds.
            request (clearValues);
            setText (messageBId, "READY");
            break;
        case toInt (LoudnessPlayState::stopped):
            transport = state;
            // Auto play is switched off only when STOPPED follows PLAYING.
            if (previous == toInt (LoudnessPlayState::playing))
                setBool (autoPlayId, false);
            setText (messageBId, "STOPPED");
            break;
        case toInt (LoudnessPlayState::playing):
            transport = state;
            // Entering PLAYING from any state but PAUSED starts a new measurement; resuming from
            // PAUSED keeps the running one.
            if (previous != toInt (LoudnessPlayState::paused))
                resetAll();
            // Playing and pausing both put the property selector back to 0, the time view.
            setInt (propertyId, 0);
            setText (messageBId, "PLAYING");
            break;
        case toInt (LoudnessPlayState::paused):
            transport = state;
            // A pause while the host is playing switches auto play off.
            if (processor.isHostPlaying())
                setBool (autoPlayId, false);
            setInt (propertyId, 0);
            setText (messageBId, "PAUSED");
            break;
        default:
            // An unknown state is stored without touching the text lines.
            transport = state;
            break;
    }
}

void HidBridge_Lufs::propertyChanged (int p)
{
    property = p;

    // Selectors 1 to 4 show the matching limit in line A; any other value shows the measuring time
    // from shownTenths.
    const int limitId = p == 1   ? targetId
                        : p == 2 ? shortMinId
                        : p == 3 ? shortMaxId
                        : p == 4 ? truePeakLimitId
                                 : -1;

    if (limitId >= 0)
        setText (messageAId, propertyText ((double) getValue (limitId)));
    else
        setText (messageAId, timeText (shownTenths.load()));
}

void HidBridge_Lufs::integrationTimeChanged (int selector)
{
    // the engine's times; a selector it does not know shows the longest
    const int known = juce::qv::dsp_meter::setting_codes::loudnessIntegrationTimeMsFor (selector);
    // A selector the table does not know gives 0 or less, and 45000 ms is used instead.
    const int ms = known > 0 ? known : 45000;

    // Sending the same time again does nothing, so a first call from listenTo whose selector maps
    // to the initial 5000 ms restarts nothing.
    if (ms == integrationMs)
        return;

    integrationMs = ms;

    // The shown time is restarted here only in the time view.
    if (property == 0)
        restartTime();

    // A transport at or beyond playing in the state order is set to stopped, because the
    // measurement restarts under it.
    if (transport >= toInt (LoudnessPlayState::playing))
        setInt (playId, toInt (LoudnessPlayState::stopped));

    request (restart);
}

void HidBridge_Lufs::updateRelativeOffset()
{
    // Relative to the target the window shows; the default target of -23 gives 23.
    relativeOffset = relative ? -(float) (double) getValue (targetId) : 0.0f;
}

void HidBridge_Lufs::resetAll()
{
    // A restart plus a zeroed time. Requests merge into the bitmask, so repeated resets before the
    // next update count once.
    request (restart);
    restartTime();
}

void HidBridge_Lufs::restartTime()
{
    // Stored here as well, so a property change before the next update shows the new time.
    shownTenths = 0;
    // zeroTime also zeroes shownTenths on the device thread, in case an update stored a newer
    // count before the request is carried out.
    request (zeroTime);
    setText (messageAId, timeText (0));
}

void HidBridge_Lufs::setText (int index, const juce::String& text)
{
    // The parameter is set on the calling thread, which is the message thread for every text
    // written in this file.
    params.setNonAutomatableValue (nullptr, index, juce::var (text));

    // A time the device thread handed over is delivered later: it must not replace this text.
    if (index == messageAId)
        messageA.setValue (text);
}

//==============================================================================
void HidBridge_Lufs::carryOutRequests()
{
    // exchange takes every pending bit at once and leaves 0, so a request made after this point is
    // kept for the next update.
    const auto pending = requests.exchange (0);
    if (pending == 0)
        return;

    if ((pending & restart) != 0)
    {
        // current still holds the last record read, so its count is the one the engine must move
        // past before values show again.
        restartSnapshot = current.restartCount;
        waiting = true;
    }

    if ((pending & zeroTime) != 0)
        shownTenths = 0;

    if ((pending & (restart | clearValues)) != 0)
    {
        // Restart counts survive in both records, so the comparison against restartSnapshot still
        // works after the clear.
        current.setToFloorKeepingRestarts();
        written.setToFloorKeepingRestarts();
        writeClearedValues();
        return; // what the other requests clear is clear already
    }

    if ((pending & clearTruePeak) != 0)
    {
        // Clearing written as well as current makes the next real value differ from written, so
        // writeFields sends it even if it equals what was shown before the clear.
        current.truePeak = written.truePeak = floorLevel;
        current.maxTruePeak = written.maxTruePeak = floorLevel;
        setDouble (truePeakId, floorLevel);
        setDouble (truePeakPeakId, floorLevel);
    }

    if ((pending & clearMomentary) != 0)
    {
        current.momentary = written.momentary = floorLevel;
        current.maxMomentary = written.maxMomentary = floorLevel;
        // Momentary is the only value shown with the relative offset added.
        setDouble (momentaryId, (double) (floorLevel + relativeOffset.load()));
        setDouble (momentaryPeakId, floorLevel);
    }
}

// Cleared forms: levels at the floor, range and counts at 0, and the minimum integrated value at
// ceilingLevel so any real value is lower. Flags are off and the colour is the default.
void HidBridge_Lufs::writeClearedValues()
{
    setDouble (truePeakId, floorLevel);
    setDouble (truePeakPeakId, floorLevel);
    setBool (completeId, false);
    setBool (integralWarningId, false);
    setInt (warningColourId, (int) defaultColour);
    setDouble (shortTermId, floorLevel);
    setDouble (rangeId, 0.0);
    setDouble (integratedId, floorLevel);
    setInt (overId, 0);
    setInt (underId, 0);
    setDouble (minIntegratedId, ceilingLevel);
    setDouble (maxIntegratedId, floorLevel);
    setDouble (momentaryPeakId, floorLevel);
    setDouble (momentaryId, (double) (floorLevel + relativeOffset.load()));
}

void HidBridge_Lufs::updateMeasurement()
{
    // Requests run first, so a restart's snapshot comes from the record read before this one.
    carryOutRequests();

    source.read (current);
    makeFinite (current);

    if (waiting)
    {
        // Until the engine's restart count changes, nothing is written, not even the time, so
        // values from before the reset cannot reappear.
        if (current.restartCount == restartSnapshot)
            return;
        waiting = false;
    }

    // The conversion truncates: 12345 ms gives 123 tenths.
    const auto tenths = (std::int64_t) (current.measuredMs / 100.0);
    if (tenths != shownTenths.load())
    {
        shownTenths = tenths;
        // The time goes to line A only in the time view, and through the barrier, so it cannot
        // overwrite a newer text from the message thread.
        if (property == 0)
            messageA.setValue (timeText (tenths));
    }

    writeFields();
}

void HidBridge_Lufs::writeFields()
{
    // Each parameter is written only when its field changed since the last write.
    if (take (written.truePeak, current.truePeak))
        setDouble (truePeakId, written.truePeak);
    if (take (written.maxTruePeak, current.maxTruePeak))
        setDouble (truePeakPeakId, written.maxTruePeak);
    if (take (written.momentary, current.momentary))
        setDouble (momentaryId, (double) (written.momentary + relativeOffset.load()));
    if (take (written.maxMomentary, current.maxMomentary))
        setDouble (momentaryPeakId, written.maxMomentary);
    if (take (written.integrationTimeReached, current.integrationTimeReached))
        setBool (completeId, written.integrationTimeReached != 0);

    // Until the integration time is reached, the remaining fields are not compared, so they keep
    // what was last written: the cleared values after a restart.
    if (written.integrationTimeReached == 0)
        return;

    if (take (written.targetWarning, current.targetWarning))
        setBool (integralWarningId, written.targetWarning != 0);
    if (take (written.targetWarningHold, current.targetWarningHold))
        setInt (warningColourId, (int) (written.targetWarningHold != 0 ? warningColour : defaultColour));
    if (take (written.shortTerm, current.shortTerm))
        setDouble (shortTermId, written.shortTerm);
    if (take (written.loudnessRange, current.loudnessRange))
        setDouble (rangeId, written.loudnessRange);
    if (take (written.integrated, current.integrated))
        setDouble (integratedId, written.integrated);
    if (take (written.aboveShortMaxCount, current.aboveShortMaxCount))
        setInt (overId, (int) written.aboveShortMaxCount);
    if (take (written.belowShortMinCount, current.belowShortMinCount))
        setInt (underId, (int) written.belowShortMinCount);
    if (take (written.minIntegrated, current.minIntegrated))
        setDouble (minIntegratedId, written.minIntegrated);
    if (take (written.maxIntegrated, current.maxIntegrated))
        setDouble (maxIntegratedId, written.maxIntegrated);
}
