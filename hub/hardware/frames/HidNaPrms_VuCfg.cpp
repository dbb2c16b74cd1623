/*
 * Builds the VU configuration group: four channel blocks and one style block. Each channel block
 * binds a name and a colour into the written frame. The style block writes the same two-bit style
 * into both the written and the sent frame. Converting a name also keeps its full text under a
 * spin lock, so getChannelName can return more than the 8 bytes that fit in the frame.
 * writeFrameName is the only code here that changes the sent frame's first name.
 */
#include "HidNaPrms_VuCfg.h"
#include "HidReportIds.h"

#include "hub/params/Drak_ParamIds.h"

namespace
{
constexpr int styleIndex = Drak_ParamId::vuStyle;

/** The style: bits 0-1 of the parameter, written into both frames. */
class VuStyle : public HidFieldBlock
{
public:
    VuStyle (juce::QvParamsManager& manager, HidConfig::VU_CFG_FRAME& written, HidConfig::VU_CFG_FRAME& sent)
        : HidFieldBlock (manager)
    {
        // The style is masked to two bits in the conversion and again in the writer.
        bind<IntKind> (
            styleIndex,
            [] (int& out, const juce::var& value) { out = HidValue::toInt (value) & 3; },
            [&written, &sent] (char*, int style) { written.style = sent.style = (uint8_t) (style & 3); });
    }
};
} // namespace

HidVuCfg::HidVuCfg (juce::QvParamsManager& manager,
                    HidConfig::VU_CFG_gpt& record,
                    const std::array<int, 2>& indexes,
                    int)
    : HidFieldBlock (manager)
{
    // The conversion publishes the full text first, then cuts it to the record's size; the writer
    // copies only what was cut.
    bind<BufferKind<sizeof (record.name)>> (
        indexes[0],
        [this] (char* out, const juce::var& value)
        {
            const auto name = value.toString();
            publishFullName (name);
            HidValue::toText (out, (int) sizeof (record.name), name);
        },
        [&record] (char*, const char* name)
        { HidFrameBytes::putText (record.name, sizeof (record.name), name); });
    bindColour (indexes[1], record.colour);
}

void HidVuCfg::publishFullName (const juce::String& name)
{
    // Converted outside the lock, so the locked section is only a swap, and the old text is
    // released with copy after unlocking.
    std::string copy (name.toRawUTF8());
    {
        const juce::SpinLock::ScopedLockType lock (fullNameLock);
        fullName.swap (copy);
    }
}

juce::String HidVuCfg::getFullName() const
{
    std::string copy;
    {
        // Copies under the lock, then builds the juce::String after the lock is released.
        const juce::SpinLock::ScopedLockType lock (fullNameLock);
        copy = fullName;
    }
    return juce::String::fromUTF8 (copy.data(), (int) copy.size());
}

// Screen 0 and screen 1 get their own reports; any other screen value uses the status report.
HidNaPrms_VuCfg::HidNaPrms_VuCfg (juce::QvParamsManager& manager, int screen)
    : HidNaPrm (screen == 0   ? HidReportId::firstVuConfig
                : screen == 1 ? HidReportId::firstVuConfig + 1
                              : HidReportId::status)
{
    // Any screen argument other than 0 reads the screen-1 keys.
    const int firstCell = screen == 0 ? 0 : 4;
    for (int k = 0; k < 4; ++k)
    {
        // Cells 0-3 belong to screen 0, and cells 4-7 to every other screen argument.
        const int cell = firstCell + k;
        // Keeps each channel block's address for getChannelName.
        channels[(size_t) k] = &addBlock<HidVuCfg> (
            manager,
            frames.written.channels[k],
            std::array<int, 2> { Drak_ParamId::vuConfigName (cell), Drak_ParamId::vuConfigRgb (cell) },
            screen);
    }

    // Bound to the one shared style parameter, so every VU configuration group writes the same
    // style.
    addBlock<VuStyle> (manager, frames.written, frames.sent);
}

juce::String HidNaPrms_VuCfg::getChannelName (int channel) const
{
    // Any channel out of range, negatives included, returns "undef".
    if (! juce::isPositiveAndBelow (channel, (int) channels.size()))
        return "undef";

    return channels[(size_t) channel]->getFullName();
}

void HidNaPrms_VuCfg::writeFrameName (const juce::String& label) noexcept
{
    auto& name = frames.sent.channels[0].name;
    // Only the sent frame changes here; the written frame keeps the bound name.
    HidValue::toText (reinterpret_cast<char*> (name), (int) sizeof (name), label);
}
