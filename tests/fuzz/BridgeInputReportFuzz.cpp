// libFuzzer target: arbitrary reports through the hub's answer to the meter unit (the bridge
// wrapper and the report scheduler), with the hub's settings changing between them.
//
// The input is cut into steps of one control byte and one 64-byte report (the last one may be
// short and is then given with its real length). The control byte's low three bits pick what
// happens before the report: nothing, a screen type for either screen (from the report's byte
// 5), the prepared-to-play state, a pause or a resume with the configuration requested again, a
// recall, or a VU variant (bytes 6 and 7). Bit 3 rewrites bytes 1 to 4 of a status poll to the
// wanted settings, so the scheduler is reached rather than the settings reply. The harness
// aborts when a reply of another length than 0 or 64 leaves, or when a reply's identifier is
// none that the hub sends.

#include "hub/hardware/link/QvtlHidBridgeWrapper.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "tests/support/QvIsolatedHubProcess.h"

#include <cstdlib>
#include <cstring>

namespace
{
namespace ParamId = Drak_ParamId;
constexpr int reportSize = QvtlHidBridgeWrapper::reportSize;

bool isSentIdentifier (int id) noexcept
{
    return id == 192 || (id >= 112 && id <= 114) || id == 193 || (id >= 195 && id <= 216);
}

struct Harness
{
    Harness()
    {
        juce::MessageManager::getInstance();
        hub = std::make_unique<Drak_PluginInstance>();
        wrapper = std::make_unique<QvtlHidBridgeWrapper> (*hub);
    }

    void set (int id, const juce::var& value)
    {
        hub->getDrakParamsManager().setNonAutomatableValue (nullptr, id, value);
    }

    // Never the user's settings or the shared segment of a running hub.
    qvtest::IsolatedHubProcess isolation { "fuzz" };
    std::unique_ptr<Drak_PluginInstance> hub;
    std::unique_ptr<QvtlHidBridgeWrapper> wrapper;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Harness harness;
    auto& wrapper = *harness.wrapper;
    auto& bridge = wrapper.getBridge();

    for (std::size_t pos = 0; pos < size;)
    {
        const auto control = data[pos++];
        const auto length = std::min ((std::size_t) reportSize, size - pos);
        std::uint8_t report[reportSize] {};
        std::memcpy (report, data + pos, length);
        pos += length;

        switch (control & 7)
        {
            case 1:
                harness.set (ParamId::screenMeterType.left, (int) report[5] % 20);
                break;
            case 2:
                harness.set (ParamId::screenMeterType.right, (int) report[5] % 20);
                break;
            case 3:
                harness.set (ParamId::preparedToPlay, (report[5] & 1) != 0);
                break;
            case 4:
                bridge.pauseReports();
                break;
            case 5:
                bridge.requestConfiguration();
                bridge.resumeReports();
                break;
            case 6:
                wrapper.requestRecall();
                break;
            case 7:
                bridge.setVuVariant (report[6] & 1, report[7] % 6, (report[7] >> 4) % 5);
                break;
            default:
                break;
        }

        if ((control & 8) != 0 && report[0] == QvtlHidBridgeWrapper::statusReportId)
        {
            const auto wanted = wrapper.getWantedSettings();
            report[1] = wanted.leftScreenType;
            report[2] = wanted.rightScreenType;
            report[3] = wanted.brightness;
            report[4] = wanted.systemByte;
        }

        std::uint8_t reply[reportSize] {};
        int replyLength = -1;
        wrapper.handleInputReport (report, (int) length, reply, reportSize, replyLength);

        if (replyLength != -1 && replyLength != 0 && replyLength != reportSize)
            std::abort();

        if (replyLength == reportSize && ! isSentIdentifier (reply[0]))
            std::abort();
    }

    return 0;
}
