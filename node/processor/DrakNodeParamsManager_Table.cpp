// The node's 65 parameters: key, default, whether the state saves it and what loading its entry
// does. Indices and keys are part of saved states and never change.

#include "DrakNodeParamsManager.h"
#include "node/params/DrakNodeParamIds.h"
#include "shm_format/ShmLayout.h"

#include <array>

namespace
{
using LoadRule = DrakNodeParamsManager::LoadRule;

// Selects how getDefaultValue turns an entry into a juce::var: the number field for boolean,
// integer and real, the text field for text, and the fixed nine-step spectrum array for
// scaleBlock, which ignores both fields.
enum class Kind
{
    boolean,
    integer,
    real,
    text,
    scaleBlock
};

// One row per parameter, found only by its position in the table; saved and onLoad are returned
// unchanged by isSavedInState and getLoadRule, so changing a row's flags changes how that
// parameter is saved and loaded.
struct Entry
{
    // Matched by exact string comparison in findIndexOfKey, which returns the first row with a
    // given key, so a second row with the same key could never be found by key.
    const char* key;
    Kind kind;
    double number; // bool, int and double defaults
    // Read only for text rows; the other rows carry an empty string here, and text rows carry 0 in
    // number.
    const char* text; // text defaults
    bool saved;
    LoadRule onLoad;
};

constexpr auto V = LoadRule::value;
constexpr auto D = LoadRule::defaultValue;
constexpr auto I = LoadRule::identity;
constexpr auto S = LoadRule::skip;

// Kind aliases for the same purpose; scaleBlock has none and is spelled out in its single row.
constexpr Kind B = Kind::boolean, N = Kind::integer, R = Kind::real, T = Kind::text;

// clang-format off
constexpr std::array<Entry, DrakNodeParamId::numParameters> table { {
    { "IS MOUSE OVER EDITOR",                B, 0, "", false, D },
    { "EDITOR SIZE",                         R, 1.0, "", true, V },
    { "AUDIO PROCESSOR SAMPLE RATE",         R, 44100.0, "", true, V },
    { "KMRT CFG MODE",                       N, 0, "", true, V },
    { "KMRT CFG SD COLOR",                   B, 1, "", true, V },
    { "KMRT CFG SHOW OVERS",                 B, 1, "", true, V },
    { "KMRT CFG SHOW PEAKS",                 B, 1, "", true, V },
    { "KMRT CFG SHOW DBFS",                  B, 1, "", true, V },
    { "KMRT CFG ITUR",                       N, 0, "", true, V },
    { "LEVEL CFG RMS",                       N, 0, "", true, V },
    { "LEVEL CFG STEREO",                    B, 1, "", true, V },
    { "LUFS MESSAGE A",                      T, 0, "00:00:00:0", false, S },
    { "LUFS MESSAGE B",                      T, 0, "READY", false, S },
    { "LUFS NUMBERS COLOR",                  N, 0xFFFFFF, "", true, V },
    { "LUFS WARNING COLOR",                  N, 0xFF0000, "", true, V },
    { "LUFS INTEGRAL WARNING",               B, 0, "", true, V },
    { "LUFS UNIT",                           N, 0, "", true, V },
    { "LUFS EBU SCALE",                      N, 1, "", true, V },
    { "LUFS SHOW RELATIVE VALUES [LU]",      B, 1, "", true, V },
    { "LUFS TRUE PEAK WARNING",              B, 0, "", true, V },
    { "LUFS SHOW LRA",                       B, 0, "", true, V },
    { "LUFS ENABLE WARN MESSAGE",            B, 0, "", true, V },
    { "RTA CFG SCALE",                       Kind::scaleBlock, 0, "", true, V },
    { "RTA CFG RGB",                         N, 0x006600, "", false, D },
    { "RTA CFG WARN RGB",                    N, 0xAA0000, "", false, D },
    { "RTA CFG SD COLOR",                    B, 1, "", true, V },
    { "RTA CFG SHOW PEAKS",                  B, 1, "", true, V },
    { "RTA CFG MODE",                        N, 0, "", true, V },
    { "CORR RGB",                            N, 0x3D5A6C, "", true, V },
    { "CORR WARN RGB",                       N, 0xBB0000, "", true, V },
    { "CORR PHASE",                          R, 0.5, "", false, D },
    { "CORR SHOW PHASE",                     B, 1, "", true, V },
    { "CORR SD COLOR",                       B, 0, "", true, V },
    { "VU CFG NAME",                         T, 0, "UNLINKED", true, V },
    { "VU CFG RGB",                          N, 0x005500, "", true, V },
    { "VU CFG STYLE",                        N, 0, "", true, V },
    { "DORROUGH CFG TYPE",                   N, 0, "", true, V },
    { "LUFS PLAY",                           N, 0, "", false, D },
    { "LUFS AUTO PLAY",                      B, 0, "", true, V },
    { "LUFS PROPERTY BUTTON",                N, 0, "", true, V },
    { "LUFS TARGET",                         R, -23.0, "", true, V },
    { "LUFS SHORT MIN",                      R, -30.0, "", true, V },
    { "LUFS SHORT MAX",                      R, -12.0, "", true, V },
    { "LUFS DBTP LIMIT",                     R, 0.0, "", true, V },
    { "LUFS INTEGRATION TIME",               N, 0, "", true, V },
    { "LUFS HOLD ALL WARNINGS",              B, 0, "", true, V },
    { "WINDOW K-METER PEAK HOLD TIME",       N, 0, "", true, V },
    { "SHOW METER CONTROLS",                 B, 1, "", true, V },
    { "WINDOW METER WIDGET MODE",            N, 2, "", true, V },
    { "WINDOW METER WIDGET RMS IN",          R, -100.0, "", true, D },
    { "WINDOW METER WIDGET CREST FACTOR IN", R, 1.0, "", true, D },
    { "ALWAYS SHOW WIDGET",                  B, 0, "", true, V },
    { "AUDITION ID",                         N, 0, "", true, V },
    { "PEAK FALL RATE",                      N, 1, "", true, V },
    { "PEAK FALL TIME",                      N, 0, "", true, V },
    { "DNODE INSTANCE LABEL",                T, 0, "---", true, I },
    { "DNODE INSTANCE COLOUR",               N, (double) (juce::int32) ShmFormat::defaultColour, "", true, I },
    { "MEASURE TYPE FLAGS",                  N, 0, "", true, V },
    { "NODE LABELLL",                        T, 0, "", true, V },
    { "RESET LUFS",                          B, 0, "", false, S },
    { "RESET LUFS TRUE PEAK",                B, 0, "", false, S },
    { "RESET LUFS MOMENTARY",                B, 0, "", false, S },
    { "IS NODE STEREO",                      B, 0, "", false, S },
    { "RESET LEVEL",                         B, 0, "", false, S },
    { "IS DRAK NODE PREPARED TO PLAY",       N, -1, "", false, S },
} };
// clang-format on

// The spectrum scale: nine signed steps in dB, its return speed in the last.
constexpr std::array<juce::int8, 9> defaultSpectrumScale { 0, -12, -24, -36, -48, -60, -72, -84, -96 };

// Shared bounds check for every lookup: below zero, or at or past the table size, counts as
// absent, so each caller returns its fallback instead of reading out of range.
bool isInTable (int index) noexcept { return index >= 0 && index < (int) table.size(); }
} // namespace

// Example: index 1 (EDITOR SIZE, real) gives 1.0, index 0 (boolean, number 0) gives false, and
// index 33 gives the text UNLINKED; an index outside the table and preparedToPlay both give -1.
juce::var DrakNodeParamsManager::getDefaultValue (int index)
{
    // the last index has no default of its own
    if (! isInTable (index) || index == DrakNodeParamId::preparedToPlay)
        return -1;

    const auto& entry = table[(size_t) index];
    switch (entry.kind)
    {
        case Kind::boolean:
            // Any non-zero number reads as true, so the rows' 1 gives true and 0 gives false.
            return entry.number != 0.0;
        case Kind::integer:
            // Truncates toward zero; the integer rows hold whole numbers, including the colour row
            // built from a juce::int32, so the round trip through double loses nothing.
            return (int) entry.number;
        case Kind::real:
            return entry.number;
        case Kind::text:
            return juce::String (entry.text);
        case Kind::scaleBlock:
            // Wraps the nine signed bytes as a binary var, which juce::var builds as its own copy
            // of the constant array.
            return juce::var (defaultSpectrumScale.data(), defaultSpectrumScale.size());
    }

    // Reached only if kind holds a value outside the enum; the result is the same -1 as for an
    // unknown index.
    return -1;
}

// An index outside the table gives an empty string.
juce::String DrakNodeParamsManager::getKey (int index)
{
    return isInTable (index) ? juce::String (table[(size_t) index].key) : juce::String();
}

// Linear scan over all rows using juce::String equality, which is case-sensitive; an unknown or
// empty key gives -1, the same value getDefaultValue returns for an unknown index.
int DrakNodeParamsManager::findIndexOfKey (const juce::String& key)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (key == table[i].key)
            return (int) i;

    return -1;
}

// An index outside the table counts as not saved.
bool DrakNodeParamsManager::isSavedInState (int index) noexcept
{
    return isInTable (index) && table[(size_t) index].saved;
}

// An index outside the table gets skip, the same rule the reset and status rows carry.
DrakNodeParamsManager::LoadRule DrakNodeParamsManager::getLoadRule (int index) noexcept
{
    return isInTable (index) ? table[(size_t) index].onLoad : LoadRule::skip;
}
