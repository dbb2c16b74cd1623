#pragma once

#include "hub/hardware/link/QvtlHidBridgeWrapper.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qvtest
{
namespace ParamId = Drak_ParamId;
using juce::qv::ScreenType;
using Bytes = std::array<std::uint8_t, 64>;

constexpr std::uint32_t unitConnectionId = 0x0A0B0C0Du;

inline int typeOf (ScreenType type) { return juce::qv::toInt (type); }

/** A 64-byte report: the leading bytes, then `fill` to the end. */
inline Bytes bytes (std::initializer_list<std::uint8_t> leading, std::uint8_t fill = 0)
{
    Bytes report;
    report.fill (fill);
    std::copy (leading.begin(), leading.end(), report.begin());
    return report;
}

/** A status poll of the unit with these settings (bytes 1 to 4) and its identifier. */
inline Bytes statusPoll (int left, int right, int brightness = 64, int systemByte = 0)
{
    auto poll = bytes ({ 192,
                         (std::uint8_t) left,
                         (std::uint8_t) right,
                         (std::uint8_t) brightness,
                         (std::uint8_t) systemByte });
    for (int b = 0; b < 4; ++b)
        poll[(size_t) (9 + b)] = (std::uint8_t) (unitConnectionId >> (8 * b));
    return poll;
}

/** Part k (0-2) of a message: its identifier, a zero, then `fill`. */
inline Bytes messagePart (int k, std::uint8_t fill) { return bytes ({ (std::uint8_t) (112 + k), 0 }, fill); }

/** The report a freshly built group sends when its whole frame is written. */
template <typename Group, typename... Args>
Bytes wholeReport (juce::QvParamsManager& params, Args... args)
{
    Group group (params, args...);
    group.updateHidFrameAll();
    Bytes report {};
    group.writeReport (report);
    return report;
}

/** What one answer of the wrapper wrote. */
struct Answer
{
    int length = -1;
    Bytes bytes {};

    int id() const { return length > 0 ? bytes[0] : -1; }
};

/** A hub without hardware link and a wrapper on it, the test thread acting as message thread and
    device thread alike. */
class WrapperFixture : public ::testing::Test
{
protected:
    Answer send (const Bytes& report)
    {
        Answer answer;
        wrapper->handleInputReport (report.data(), 64, answer.bytes.data(), 64, answer.length);
        return answer;
    }

    /** A poll that agrees with what the hub wants, so it gets a data report (or nothing). */
    Answer pollAgreeing()
    {
        const auto wanted = wrapper->getWantedSettings();
        return send (
            statusPoll (wanted.leftScreenType, wanted.rightScreenType, wanted.brightness, wanted.systemByte));
    }

    void set (int id, const juce::var& value) { params.setNonAutomatableValue (nullptr, id, value); }

    void show (int left, int right)
    {
        set (ParamId::screenMeterType.left, left);
        set (ParamId::screenMeterType.right, right);
    }

    void startStreaming() { set (ParamId::preparedToPlay, true); }

    /** The ten configuration reports and the empty turn after them. */
    void runConfiguration()
    {
        for (int i = 0; i < QvtlHidBridge::numConfigurationGroups; ++i)
            ASSERT_EQ (pollAgreeing().length, 64);
        ASSERT_EQ (pollAgreeing().length, 0);
        ASSERT_TRUE (bridge().isConfigurationSent());
    }

    QvtlHidBridge& bridge() { return wrapper->getBridge(); }

    Drak_PluginInstance hub;
    Drak_ParamsManager& params = hub.getDrakParamsManager();
    std::unique_ptr<QvtlHidBridgeWrapper> wrapper = std::make_unique<QvtlHidBridgeWrapper> (hub);
};

/** A meter bridge that writes down what it is asked, and may act on each update. */
class RecordingBridge : public HidBridge_iMeter
{
public:
    RecordingBridge (std::string bridgeName, std::vector<std::string>& logToUse)
        : name (std::move (bridgeName)), log (logToUse)
    {
    }

    void updateMeasurement() override
    {
        log.push_back (name);
        if (onUpdate)
            onUpdate();
    }

    void registerReaderThread (juce::qv::dsp_meter::ReaderThreadId) override { log.push_back ("+" + name); }
    void unregisterReaderThread (juce::qv::dsp_meter::ReaderThreadId) override { log.push_back ("-" + name); }

    std::function<void()> onUpdate;

private:
    const std::string name;
    std::vector<std::string>& log;
};

/** Fills every slot of both screens with recording bridges named "L.kMeter", "R.levels3", ... */
inline void installRecordingBridges (QvtlHidBridge& bridge, std::vector<std::string>& log)
{
    for (int s = 0; s < 2; ++s)
    {
        auto& slots = bridge.getMeterBridges()[(size_t) s];
        const std::string side = s == 0 ? "L." : "R.";
        const auto make = [&] (const std::string& name)
        { return std::make_unique<RecordingBridge> (side + name, log); };

        slots.kMeter = make ("kMeter");
        slots.spectrum = make ("spectrum");
        for (size_t m = 0; m < slots.correlation.size(); ++m)
            slots.correlation[m] = make ("correlation" + std::to_string (m));
        slots.loudness = make ("loudness");
        slots.ledBar = make ("ledBar");
        for (size_t c = 0; c < slots.quadVu.size(); ++c)
            slots.quadVu[c] = make ("vu" + std::to_string (c));
        for (size_t b = 0; b < slots.levels.size(); ++b)
            slots.levels[b] = make ("levels" + std::to_string (b));
    }
}
} // namespace qvtest
