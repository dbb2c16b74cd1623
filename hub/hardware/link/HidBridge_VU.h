#pragma once

#include "HidBridge_Meter.h"
#include "dsp_meter/MData_VU_dbfs.h"

#include <atomic>
#include <cstdint>
#include <memory>

/** Drives one needle of the VU screens: picks one channel of the newest VU record, smooths it,
    adds the reference shift of the current VU style (which ramps over 15 updates when it moves)
    and writes the sum in dB to the needle's "VU LEVEL" parameter, every update.

    A fixed bridge shows one cell of the four-needle screen and keeps that configuration whatever
    the screen shows. A single bridge shows the single needle of its cell; a second single bridge
    made with a partner shows the other channel of the same stereo node on the other screen, from
    the record its partner filled, without reading the node itself (with the hub's own meter it
    reads for itself).

    Thread contract: construction, destruction, applyScreenVariant and parameter changes on the
    message thread; updateMeasurement on the device thread. The configuration crosses as one
    atomic word, a new shift target as an atomic value and a serial that the device thread turns
    into its ramp; the record, the smoothed level and the ramp belong to the device thread. A
    partner must outlive the device thread's use of its record, which the bridge keeps alive by
    sharing it.
*/
class HidBridge_VU final : public HidBridge_Meter
{
public:
    using Record = juce::qv::dsp_meter::MData_VU_dbfs<2>;

    enum class Role
    {
        fixedQuad, // a cell of the four-needle screen, always
        single // the single needle of its cell
    };

    static constexpr int rampSteps = 15;
    static constexpr float initialLevel = Record::floorMax;

    HidBridge_VU (Drak_PluginInstance& processor,
                  int screen,
                  int side,
                  int cell,
                  HidBridge_VU* partner,
                  Role role);
    ~HidBridge_VU() override;

    /** Configures the bridge for a variant of its screen: 0 to 3 the single needle of that cell,
        4 (or anything else) the four needles. */
    void applyScreenVariant (int variant);

    void updateMeasurement() override;
    void registerReaderThread (juce::qv::dsp_meter::ReaderThreadId id) override;
    void unregisterReaderThread (juce::qv::dsp_meter::ReaderThreadId id) override;

    /** The shift a reference-shift parameter asks for: its value rounded to the nearest integer,
        ties to even; a value that is not finite asks for none. */
    static float shiftOf (double value) noexcept;

private:
    void parameterChanged (int index, const juce::var& value) override;
    void styleChanged (int style);
    void shiftChanged (float target);

    struct Binding
    {
        bool own = false;
        int channelType = 0;
    };
    Binding bindingOfCell (int cellToRead) const;

    // The configuration word: output id, the channel picked, max reader, own source.
    static std::uint32_t pack (int outputId, int channel, bool max, bool own) noexcept;
    void configure (int outputId, int channel, bool max, bool own);

    const int screen, side, cell;
    const Role role;
    const int cellSlotId, quadOutputId, singleOutputId;

    HidMeterSource<Record> source;
    const std::shared_ptr<Record> record = std::make_shared<Record>();
    const std::shared_ptr<const Record> partnerRecord; // null without a partner

    // Message thread.
    int shiftId = -1;
    float requestedShift = 0.0f;
    bool maxReader = false;

    // Message thread to device thread.
    std::atomic<std::uint32_t> config { 0 };
    std::atomic<float> shiftTarget { 0.0f };
    std::atomic<std::uint32_t> shiftSerial { 0 };

    // Device thread.
    std::uint32_t seenShiftSerial = 0;
    float shift = 0.0f, rampTarget = 0.0f, rampStep = 0.0f;
    int rampRemaining = 0;
    float level = initialLevel;
};
