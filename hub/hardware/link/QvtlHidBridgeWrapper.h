#pragma once

#include "HidDevice.h"
#include "QvtlHidBridge.h"
#include "framework/core/ThreadBarierNonAutomatableParameter.h"
#include "hub/hardware/frames/HidReportIds.h"

#include <optional>
#include <vector>

/** The hub's side of the conversation with an open meter unit: the listener the device layer
    attaches to the unit.

    A status poll (192) whose screen types, brightness or system byte (bytes 1 to 4) differ from
    what the hub wants is answered with the settings reply (192, the four wanted bytes, zeros);
    once the unit agrees, and while "IS DRAK PREPARED TO PLAY" is true, each poll gets the data
    report the scheduler (QvtlHidBridge) builds. A message travels in three parts (112, 113, 114,
    62 payload bytes each); the part 114 completes it, whatever arrived of the other two, and the
    scheduler's answer goes back as the three parts of a message, one with each part of the next
    message the unit sends. A recall request sends the unit back, in the same way, the first
    message it sent after the wrapper was built. Reports of any other identifier, or of another
    length than 64, get no answer.

    When the unit opens, the device thread registers as a reader of the hub's own pipelines and of
    the meter bridges, the configuration is sent again and "IS CONNECTED" becomes true; when it
    closes or the wrapper is detached, the registration is cleared, "IS CONNECTED" becomes false
    and the processor's auto-connect step runs again in a second.

    Threads: handleInputReport on the device thread, where it waits for nothing; the wanted
    settings arrive on the thread that sets their parameters (the message thread) as atomic
    stores; requestRecall from any thread. connectionStateChanged on the device thread, or on the
    thread that detaches the wrapper. Construction and destruction on the message thread while
    the wrapper is attached to no unit.
*/
class QvtlHidBridgeWrapper
    : public juce::HidDevice::Listener
    , public juce::QvParamsManager::NonAutomatableParamListener
{
public:
    static constexpr int reportSize = QvtlHidBridge::reportSize;
    static constexpr std::uint8_t statusReportId = HidReportId::status;
    static constexpr std::uint8_t firstMessagePartId = HidReportId::firstMessagePart;
    static constexpr int numMessageParts = 3;
    static constexpr int messagePartPayloadBytes = reportSize - 2;

    /** Bytes 1 to 4 of a status poll. */
    struct Settings
    {
        std::uint8_t leftScreenType = 0;
        std::uint8_t rightScreenType = 0;
        std::uint8_t brightness = 0;
        std::uint8_t systemByte = 0;
    };

    /** Registers for the screen types, brightness, system byte, VU variants and the prepared
        state, taking their current values. */
    explicit QvtlHidBridgeWrapper (Drak_PluginInstance& processor);
    ~QvtlHidBridgeWrapper() override;

    QvtlHidBridge& getBridge() noexcept { return bridge; }

    /** The unit is sent back the first message it sent, with the next message it completes. */
    void requestRecall() noexcept { recallRequested.store (true); }

    /** What the settings reply asks of the unit. Any thread. */
    Settings getWantedSettings() const noexcept;

    /** The brightness byte (1 to 127) of a "SCREEN BRIGHTNESS" value in percent. */
    static std::uint8_t brightnessByteFor (const juce::var& percent) noexcept;

    //==============================================================================
    void handleInputReport (const std::uint8_t* report,
                            int reportLength,
                            std::uint8_t* reply,
                            int replyCapacity,
                            int& replyLength) override;
    void connectionStateChanged (bool connected) override;
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

private:
    using Parts = std::array<std::uint8_t, numMessageParts * reportSize>;

    void answerStatusPoll (const std::uint8_t* report, std::uint8_t* reply, int& replyLength);
    void handleMessagePart (int part, const std::uint8_t* report, std::uint8_t* reply, int& replyLength);
    void completeMessage();
    void applyVuVariant (int screen, int variant);

    Drak_PluginInstance& processor;
    juce::QvParamsManager& params;
    QvtlHidBridge bridge;
    juce::ThreadBarierNonAutomatableParameter connectedParameter;

    // Device thread
    std::optional<Parts> firstMessage;
    Parts messageParts {};
    Parts replyParts {};
    std::array<bool, numMessageParts> partReceived {};
    std::array<bool, numMessageParts> replyPending {};

    std::atomic<bool> recallRequested { false };
    std::atomic<int> wantedModeLeft { 0 };
    std::atomic<int> wantedModeRight { 0 };
    std::atomic<std::uint8_t> wantedBrightness { 0 };
    std::atomic<std::uint8_t> wantedExtIo { 0 };
    std::atomic<bool> streamingEnabled { false };

    enum class Attachment
    {
        never,
        attached,
        detached
    };

    std::atomic<Attachment> attachment { Attachment::never };
    std::atomic<juce::qv::dsp_meter::ReaderThreadId> deviceThread { 0 };

    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> registrations;

    JUCE_DECLARE_NON_COPYABLE (QvtlHidBridgeWrapper)
};
