/*
 * Implements the engine base shared by every meter: it builds the engine at a floor record, makes
 * a pass-through response on first use, and publishes the held record through the publish buffer.
 * On each pass the worker copies into a claimed slot and decays the held record inside one write
 * scope, then stamps the time and runs the callbacks. Reset paths publish the held record directly
 * and restart the readers' blend at the clock's current time. All members are compiled here for
 * the nine listed two-channel record types.
 */
#include "MEngine.h"

#include "MData_Correl_WMB.h"
#include "MData_Dorr.h"
#include "MData_FFT.h"
#include "MData_KMTR.h"
#include "MData_LEVEL.h"
#include "MData_LUFS.h"
#include "MData_RMS_CF.h"
#include "MData_RTA.h"
#include "MData_VU_dbfs.h"

namespace juce::qv::dsp_meter
{
template <int NumChannels, typename Record>
MEngine<NumChannels, Record>::MEngine (const Record& floorRecord, const MClock& clockToUse)
    : clock (&clockToUse)
    , publishTime (clockToUse.now())
    , blockRecord (floorRecord)
    , heldRecord (floorRecord)
    , publishBuffer (floorRecord, clockToUse.now())
{
}

template <int NumChannels, typename Record>
MEngine<NumChannels, Record>::~MEngine()
{
    // Holds a pointer only when the base getResponse made a response; otherwise it is null and the
    // delete does nothing.
    delete baseResponse.load();
}

template <int NumChannels, typename Record>
typename MEngine<NumChannels, Record>::ResponseType& MEngine<NumChannels, Record>::getResponse()
{
    if (auto* existing = baseResponse.load (std::memory_order_acquire))
        return *existing;

    auto* created = new ResponseType();
    ResponseType* expected = nullptr;
    // When another thread installed a response first, the exchange fails and writes that pointer
    // into expected. The spare one is deleted and the installed one returned, so every caller gets
    // the same object.
    if (baseResponse.compare_exchange_strong (expected, created))
        return *created;

    delete created;
    return *expected;
}

template <int NumChannels, typename Record>
void MEngine<NumChannels, Record>::prepare (int, int, double)
{
}

template <int NumChannels, typename Record>
void MEngine<NumChannels, Record>::copyResults (Record& out, double)
{
    out = heldRecord;
}

template <int NumChannels, typename Record>
void MEngine<NumChannels, Record>::publish (double elapsedSeconds)
{
    auto scope = publishBuffer.write();
    if (! scope)
        return;

    // The slot receives the held record before this pass's decay. The decay then changes
    // heldRecord only, so its effect shows at the next publish.
    auto& out = scope.record();
    copyResults (out, elapsedSeconds);
    getResponse().decay (heldRecord, elapsedSeconds);

    const double t = clock->now();
    publishTime = t;
    scope.setTime (t);

    // Both callbacks run after the time stamp is set and before the write scope releases the slot.
    if (blockCallback)
        blockCallback (blockRecord, t);
    if (publishCallback)
        publishCallback (out, t);
}

template <int NumChannels, typename Record>
void MEngine<NumChannels, Record>::restartPublishState() noexcept
{
    const double t = clock->now();
    publishTime = t;
    publishBuffer.restartReaders (t);
}

template <int NumChannels, typename Record>
void MEngine<NumChannels, Record>::publishHeldAndRestartReaders() noexcept
{
    const double t = clock->now();
    publishBuffer.publishRecord (heldRecord, t);
    publishBuffer.restartReaders (t);
}

template <int NumChannels, typename Record>
void MEngine<NumChannels, Record>::readResponse (Record& out) noexcept
{
    publishBuffer.readThrough (getResponse(), out, clock->now());
}

// All members are defined only in this file, so other files can use the base only with these
// record types.
template class MEngine<2, MData_LUFS>;
template class MEngine<2, MData_KMTR<2>>;
template class MEngine<2, MData_FFT>;
template class MEngine<2, MData_Correl_WMB>;
template class MEngine<2, MData_VU_dbfs<2>>;
template class MEngine<2, MData_Dorr<2>>;
template class MEngine<2, MData_LEVEL>;
template class MEngine<2, MData_RTA>;
template class MEngine<2, MData_RMS_CF>;
} // namespace juce::qv::dsp_meter
