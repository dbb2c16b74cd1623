#pragma once

#include <juce_core/juce_core.h>

/** Parameter values to device values, shared by every block's converters.

    A parameter's juce::var may come from a loaded state or preset, so no conversion assumes its
    type or range: a double never reaches a float or integer conversion that it does not fit.
    NaN converts like the bottom of the field's scale and infinities like its ends; finite values
    keep the fields' wrap-around. Numbers round half to even. All but toText of a var are real-time safe.
*/
namespace HidValue
{
/** The value as an integer, cut toward zero like juce::var's own conversion. A double that is NaN
    gives 0; one beyond the int range gives the nearer limit. */
int toInt (const juce::var& value) noexcept;

/** The value narrowed to single precision; doubles beyond the float range become infinities. */
float toFloat (const juce::var& value) noexcept;

/** Ten times the reading (in single precision), rounded half to even: a signed 16-bit field whose
    finite values wrap modulo 65536. NaN gives -32768, infinities -32768 and 32767. */
int toTenths (const juce::var& value) noexcept;

/** A count cut toward zero, for an unsigned 16-bit field whose finite values wrap modulo 65536.
    NaN and minus infinity give 0, plus infinity 65535. */
int toCount16 (const juce::var& value) noexcept;

/** The level code of a bar: 0 at 0 dB and above, 399 at the floor and below, linear in dB between.
    A floor of 0 dB has no range and gives 0; NaN reads as the floor. */
int toLevelCode (const juce::var& levelDb, float floorDb) noexcept;

/** The text convention of byte fields: size bytes cleared, then the first size - 1 characters of
    the value's text, cut to size - 1 bytes of their UTF-8 form (even inside a character). */
void toText (char* buffer, int size, const juce::var& value);

/** The same from a text; real-time safe. */
void toText (char* buffer, int size, const juce::String& text) noexcept;

/** Nearest integer, ties to even; for finite values that fit an int. */
int roundHalfEven (float value) noexcept;
} // namespace HidValue
