#pragma once

#include "HidFrameBytes.h"
#include "HidNonAutomatableParameter.h"
#include "HidValue.h"

#include <memory>
#include <vector>

/** The bindings of one block of a frame, in the order the group visits them.

    A block binds its parameters in its constructor, each with the block's own conversion and
    frame writer; the writers capture the block's part of the frame (the binding passes them no
    pointer). No binding of the hub converts back from the device, so every PrmFromHid is empty.

    Threads: built and destroyed on the message thread; the write functions run on the device
    thread and neither wait nor allocate.
*/
class HidFieldBlock
{
public:
    explicit HidFieldBlock (juce::QvParamsManager& manager) noexcept : params (manager) {}
    virtual ~HidFieldBlock() = default;

    /** Every binding's writeFrameIfDirty in order, with no early exit; true if any wrote. */
    bool writeChangedFields() noexcept;

    /** Every binding's writeFrame in order. */
    void writeAllFields() noexcept;

protected:
    using IntKind = HidIntegerKind<int>;
    using Int64Kind = HidIntegerKind<long long>;
    template <size_t N>
    using BufferKind = HidBufferKind<N>;

    /** Appends a binding of the parameter with this conversion and frame writer. */
    template <typename Kind>
    HidNonAutomatableParameter<Kind>&
        bind (int index, typename Kind::HidFromPrm hidFromPrm, typename Kind::UpdateHidFrame updateHidFrame)
    {
        auto binding = std::make_unique<HidNonAutomatableParameter<Kind>> (
            params,
            index,
            [] (juce::var&, auto) {},
            std::move (hidFromPrm),
            std::move (updateHidFrame));
        auto& added = *binding;
        fields.push_back (std::move (binding));
        return added;
    }

    /** A text field of N bytes at the given frame bytes (HidValue::toText, then
        HidFrameBytes::putText). */
    template <size_t N>
    HidNonAutomatableParameter_BUF<N>& bindText (int index, uint8_t* field)
    {
        return bind<BufferKind<N>> (
            index,
            [] (char* out, const juce::var& value) { HidValue::toText (out, (int) N, value); },
            [field] (char*, const char* text) { HidFrameBytes::putText (field, (int) N, text); });
    }

    /** A field whose device value is the parameter as an integer (HidValue::toInt). */
    HidNonAutomatableParameter_INT& bindInt (int index, IntKind::UpdateHidFrame updateHidFrame);

    /** A field whose device value is 1 when the parameter as a boolean is true, else 0. */
    HidNonAutomatableParameter_INT& bindBool (int index, IntKind::UpdateHidFrame updateHidFrame);

    /** A little-endian 16-bit word at the given bytes (its device value's low 16 bits), with
        this conversion. */
    HidNonAutomatableParameter_INT& bindWord16 (int index, IntKind::HidFromPrm hidFromPrm, uint8_t* field);

    /** A signed 16-bit word of tenths (HidValue::toTenths). */
    HidNonAutomatableParameter_INT& bindTenths (int index, uint8_t* field);

    /** An unsigned 16-bit count (HidValue::toCount16). */
    HidNonAutomatableParameter_INT& bindCount16 (int index, uint8_t* field);

    /** A colour: the value as an integer, sent as three bytes (HidFrameBytes::putColour). */
    HidNonAutomatableParameter_INT& bindColour (int index, uint8_t* field);

    juce::QvParamsManager& params;

private:
    std::vector<std::unique_ptr<HidFrameField>> fields;

    JUCE_DECLARE_NON_COPYABLE (HidFieldBlock)
};
