/*
 * Sits between the unit's input reports and the scheduler. It keeps the screen types, brightness
 * and system byte the parameters want, and answers a status poll with them until the unit reports
 * the same values. Only then, with streaming enabled, does the scheduler build a data report.
 * Reports in the message-part range are gathered into one message, handed to the scheduler as a
 * report, and its answer is split into parts that leave with the next message's parts. Connection
 * changes register the device thread as a reader and make the scheduler resend its configuration.
 */
#include "QvtlHidBridgeWrapper.h"

#include "hub/hardware/frames/HidValue.h"
#include "hub/node_link/NodeEntry.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
namespace ParamId = Drak_ParamId;

// Registered in this order, each with a call at once.
constexpr int listenedIds[] = { ParamId::screenMeterType.left, ParamId::screenMeterType.right,
                                ParamId::screenBrightness,     ParamId::systemExtIo,
                                ParamId::vuVariant.left,       ParamId::vuVariant.right,
                                ParamId::preparedToPlay };

// Stored as the wanted mode of each screen a single-needle variant takes over.
constexpr int singleVuMode = juce::qv::toInt (juce::qv::ScreenType::singleVu);
} // namespace

// Listeners are registered in listenedIds order; vuVariant comes after both screen types, so its
// call can overwrite the wanted modes they just set.
QvtlHidBridgeWrapper::QvtlHidBridgeWrapper (Drak_PluginInstance& processorToUse)
    : processor (processorToUse)
    , params (processorToUse.getDrakParamsManager())
    , bridge (processorToUse)
    , connectedParameter (&params, ParamId::isConnected)
{
    registrations.reserve (std::size (listenedIds));

    for (const auto id : listenedIds)
        registrations.push_back (params.addNonAutomatableParamListener (this, id));
}

// Cleared in the body, so it happens before any member, the bridge included, is destroyed.
QvtlHidBridgeWrapper::~QvtlHidBridgeWrapper() { registrations.clear(); }

//==============================================================================
void QvtlHidBridgeWrapper::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    // Most values only update an atomic that getWantedSettings reads; vuVariant reroutes the
    // scheduler at once.
    switch (index)
    {
        case ParamId::screenMeterType.left:
            wantedModeLeft.store (HidValue::toInt (value));
            break;

        case ParamId::screenMeterType.right:
            wantedModeRight.store (HidValue::toInt (value));
            break;

        case ParamId::screenBrightness:
            wantedBrightness.store (brightnessByteFor (value));
            break;

        case ParamId::systemExtIo:
            wantedExtIo.store ((std::uint8_t) HidValue::toInt (value));
            break;

        case ParamId::vuVariant.left:
        case ParamId::vuVariant.right:
            applyVuVariant (ParamId::screenOf (ParamId::vuVariant, index), HidValue::toInt (value));
            break;

        case ParamId::preparedToPlay:
            streamingEnabled.store ((bool) value);
            break;

        default:
            break;
    }
}

// Maps percent to 1..127: 50 gives nearbyint (63) + 1 = 64, 100 gives 127, and anything at or
// below 0.3 percent gives 1.
std::uint8_t QvtlHidBridgeWrapper::brightnessByteFor (const juce::var& percent) noexcept
{
    // A value from saved state may be anything: NaN reads as dark, like a negative one.
    const auto fraction = (double) percent / 100.0;
    const auto c = std::isnan (fraction) ? 0.0 : juce::jlimit (0.0, 1.0, fraction);

    if (c <= 0.003)
        return 1;

    return (std::uint8_t) (std::nearbyint (c * 126.0) + 1.0);
}

void QvtlHidBridgeWrapper::applyVuVariant (int screen, int variant)
{
    // Four needles leave the wanted screen modes as they are; setVuVariant's quad path does not
    // use the channel.
    if (variant == QvtlHidBridge::quadVuVariant)
    {
        bridge.setVuVariant (screen, variant, QvtlHidBridge::vuChannelMono);
        return;
    }

    // A single needle shows the node the user chose for it; without one nothing changes.
    const auto entryValue = params.getNonAutomatableValue (ParamId::singleVuNodeEntry);

    if (! juce::NodeEntry::holdsNode (entryValue))
        return;

    // The entry's isStereo, as an int, is taken as the VuChannel value.
    const auto channel = (int) juce::NodeEntry::fromVar (entryValue).isStereo;

    (screen == 0 ? wantedModeLeft : wantedModeRight).store (singleVuMode);

    // Only vuChannelBoth switches the other screen to a single VU too; the other channels leave
    // its wanted mode.
    if (channel == QvtlHidBridge::vuChannelBoth)
        (screen == 0 ? wantedModeRight : wantedModeLeft).store (singleVuMode);

    bridge.setVuVariant (screen, variant, channel);
}

// The order matches bytes 1 to 4 of the status poll, as answerStatusPoll compares them.
QvtlHidBridgeWrapper::Settings QvtlHidBridgeWrapper::getWantedSettings() const noexcept
{
    return { (std::uint8_t) wantedModeLeft.load(),
             (std::uint8_t) wantedModeRight.load(),
             wantedBrightness.load(),
             wantedExtIo.load() };
}

//==============================================================================
void QvtlHidBridgeWrapper::handleInputReport (const std::uint8_t* report,
                                              int reportLength,
                                              std::uint8_t* reply,
                                              int replyCapacity,
                                              int& replyLength)
{
    // Every answer is a whole report, and every part is read whole.
    if (report == nullptr || reply == nullptr || reportLength != reportSize || replyCapacity < reportSize)
        return;

    // Status polls and message parts are told apart by the identifier byte; any other identifier
    // gets no answer.
    const auto id = report[0];

    if (id == statusReportId)
        answerStatusPoll (report, reply, replyLength);
    else if (id >= firstMessagePartId && id < firstMessagePartId + numMessageParts)
        handleMessagePart (id - firstMessagePartId, report, reply, replyLength);
}

void QvtlHidBridgeWrapper::answerStatusPoll (const std::uint8_t* report,
                                             std::uint8_t* reply,
                                             int& replyLength)
{
    const auto wanted = getWantedSettings();
    const std::uint8_t wantedBytes[] = { wanted.leftScreenType,
                                         wanted.rightScreenType,
                                         wanted.brightness,
                                         wanted.systemByte };

    // While the poll's bytes 1-4 differ from the wanted settings, the answer carries the wanted
    // settings under the poll's identifier, and no data report goes out.
    if (std::memcmp (report + 1, wantedBytes, sizeof (wantedBytes)) != 0)
    {
        std::fill (reply, reply + reportSize, std::uint8_t { 0 });
        reply[0] = report[0];
        std::memcpy (reply + 1, wantedBytes, sizeof (wantedBytes));
        replyLength = reportSize;
        return;
    }

    // The scheduler reads bytes 1 and 2 as the screen types, which at this point equal the wanted
    // ones.
    if (streamingEnabled.load())
        bridge.buildReport (report, reply, replyLength);
}

void QvtlHidBridgeWrapper::handleMessagePart (int part,
                                              const std::uint8_t* report,
                                              std::uint8_t* reply,
                                              int& replyLength)
{
    // part lies in 0..numMessageParts-1, as handleInputReport checked.
    const auto k = (size_t) part;

    // The answer to the previous message leaves with the parts of this one.
    if (replyPending[k])
    {
        std::memcpy (reply, replyParts.data() + k * reportSize, reportSize);
        replyLength = reportSize;
        replyPending[k] = false;
    }

    // A part repeated before its message is complete is ignored.
    if (partReceived[k])
        return;

    // Each part is stored whole, identifier included; its payload starts at byte 2.
    partReceived[k] = true;
    std::memcpy (messageParts.data() + k * reportSize, report, reportSize);

    // Only the last part completes the message, so earlier parts that never came stay zero.
    if (part == numMessageParts - 1)
        completeMessage();
}

void QvtlHidBridgeWrapper::completeMessage()
{
    // The first complete message is kept, with each part's identifier restored, as what a recall
    // sends back.
    if (! firstMessage.has_value())
    {
        // A part that never came goes back as that part with an empty payload, never as a
        // report of identifier 0.
        firstMessage = messageParts;
        for (size_t k = 0; k < numMessageParts; ++k)
            (*firstMessage)[k * reportSize] = (std::uint8_t) (firstMessagePartId + k);
    }

    // The payloads in order, with zeros for a part that never came.
    std::array<std::uint8_t, 256> message {};
    std::array<std::uint8_t, 256> answer {};
    int answerLength = 0;

    // Parts are laid end to end: part k's payload goes to offset k * messagePartPayloadBytes.
    for (size_t k = 0; k < numMessageParts; ++k)
        std::memcpy (message.data() + k * messagePartPayloadBytes,
                     messageParts.data() + k * reportSize + 2,
                     messagePartPayloadBytes);

    // Byte 0 of the message is not read; bytes 1 and 2 are taken as the screen types.
    bridge.buildReport (message.data(), answer.data(), answerLength);

    // Cleared so the next message starts with no parts received.
    messageParts.fill (0);
    partReceived.fill (false);

    // A zero or untouched length prepares no reply parts; any still pending from before stay
    // pending.
    if (answerLength > 0)
    {
        replyParts.fill (0);

        for (size_t k = 0; k < numMessageParts; ++k)
        {
            replyParts[k * reportSize] = (std::uint8_t) (firstMessagePartId + k);
            std::memcpy (replyParts.data() + k * reportSize + 2,
                         answer.data() + k * messagePartPayloadBytes,
                         messagePartPayloadBytes);
        }

        replyPending.fill (true);
    }

    // A recall replaces any answer just prepared with the first message.
    if (recallRequested.exchange (false))
    {
        replyParts = *firstMessage;
        replyPending.fill (true);
    }
}

//==============================================================================
void QvtlHidBridgeWrapper::connectionStateChanged (bool connected)
{
    // On the message thread the stored device thread is kept; any other thread calling this
    // becomes the device thread.
    if (connected)
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            deviceThread.store (juce::qv::dsp_meter::currentReaderThreadId());

        // An id of 0 means no thread was recorded, so nothing is registered.
        if (const auto thread = deviceThread.load(); thread != 0)
            bridge.registerReaderThread (thread);

        attachment.store (Attachment::attached);
    }
    else
    {
        // Told once per detachment: a wrapper detached after its unit went away hears it again
        // from whoever detaches it, and must not start the processor's search a second time.
        if (attachment.exchange (Attachment::detached) == Attachment::detached)
            return;

        if (const auto thread = deviceThread.load(); thread != 0)
            bridge.unregisterReaderThread (thread);
    }

    // Attaching and the first detachment both request the full configuration, so the next unit
    // starts from the first group.
    bridge.requestConfiguration();
    connectedParameter.setValue (connected);

    if (! connected)
        processor.hardwareDetached();
}
