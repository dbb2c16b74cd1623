/*
 * Drives a block's bindings and provides the typed bind helpers its subclasses call from their
 * constructors. Each helper pairs a conversion from the parameter value to a device integer or
 * text with a frame writer that captures the target bytes itself and ignores the char pointer it
 * is passed. Bindings are kept in the order they were bound, and both write passes walk them in
 * that order.
 */
#include "HidFieldBlock.h"

bool HidFieldBlock::writeChangedFields() noexcept
{
    bool anyWritten = false;
    for (auto& field : fields)
        anyWritten = field->writeFrameIfDirty() || anyWritten;

    return anyWritten;
}

void HidFieldBlock::writeAllFields() noexcept
{
    for (auto& field : fields)
        field->writeFrame();
}

HidNonAutomatableParameter_INT& HidFieldBlock::bindInt (int index, IntKind::UpdateHidFrame updateHidFrame)
{
    return bind<IntKind> (
        index,
        [] (int& out, const juce::var& value) { out = HidValue::toInt (value); },
        std::move (updateHidFrame));
}

HidNonAutomatableParameter_INT& HidFieldBlock::bindBool (int index, IntKind::UpdateHidFrame updateHidFrame)
{
    return bind<IntKind> (
        index,
        [] (int& out, const juce::var& value) { out = (bool) value ? 1 : 0; },
        std::move (updateHidFrame));
}

HidNonAutomatableParameter_INT&
    HidFieldBlock::bindWord16 (int index, IntKind::HidFromPrm hidFromPrm, uint8_t* field)
{
    // The writer keeps only the low 16 bits, least significant byte first. For example, 0x1234
    // becomes 34 12 at field and 0x12345 also becomes 45 23.
    return bind<IntKind> (index,
                          std::move (hidFromPrm),
                          [field] (char*, int value) { HidFrameBytes::putLe16 (field, value); });
}

HidNonAutomatableParameter_INT& HidFieldBlock::bindTenths (int index, uint8_t* field)
{
    return bindWord16 (
        index,
        [] (int& out, const juce::var& value) { out = HidValue::toTenths (value); },
        field);
}

HidNonAutomatableParameter_INT& HidFieldBlock::bindCount16 (int index, uint8_t* field)
{
    return bindWord16 (
        index,
        [] (int& out, const juce::var& value) { out = HidValue::toCount16 (value); },
        field);
}

HidNonAutomatableParameter_INT& HidFieldBlock::bindColour (int index, uint8_t* field)
{
    // The device value is HidValue::toInt of the parameter. putColour then sends its low three
    // bytes, so for 0xAARRGGBB the alpha byte never reaches the frame.
    return bindInt (index, [field] (char*, int argb) { HidFrameBytes::putColour (field, argb); });
}
