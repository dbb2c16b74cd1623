#pragma once

#include "FramesTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace framestest
{
/** Parameter sets applied one after the other, and the frame bytes expected at an offset. */
struct FieldChange
{
    const char* what;
    std::vector<std::pair<int, juce::var>> sets;
    int offset;
    std::string bytes;
};

inline std::vector<uint8_t> parseHex (const std::string& text)
{
    std::vector<uint8_t> out;
    for (auto& token : juce::StringArray::fromTokens (juce::String (text), " ", ""))
        out.push_back ((uint8_t) token.getHexValue32());
    return out;
}

/** On a fresh default table and group (first pass done), applies the sets and checks that the
    next pass reports a change and that the frame differs from before only by the expected bytes
    at the offset. */
template <typename Group, typename... Args>
void expectFieldChange (const FieldChange& change, Args... groupArgs)
{
    SCOPED_TRACE (change.what);
    auto manager = makeDefaultTable();
    Group group (*manager, groupArgs...);
    group.updateHidFrameIfChanged();

    auto expected = frameBytes (group);
    const auto bytes = parseHex (change.bytes);
    ASSERT_LE (change.offset + (int) bytes.size(), (int) expected.size());
    std::copy (bytes.begin(), bytes.end(), expected.begin() + change.offset);

    for (auto& [index, value] : change.sets)
        set (*manager, index, value);

    EXPECT_TRUE (group.updateHidFrameIfChanged());
    EXPECT_EQ (frameHex (group), hex (expected.data(), (int) expected.size()));
}
/** Values that a field must refuse: each, set after the set-up and a pass, leaves the field's
    frame bytes as expected (the value before it). */
struct RefusedValues
{
    std::vector<std::pair<int, juce::var>> setUp;
    int index;
    std::vector<juce::var> values;
    int offset;
    std::string bytes;
};

template <typename Group, typename... Args>
void expectValuesRefused (const RefusedValues& refused, Args... groupArgs)
{
    for (const auto& value : refused.values)
    {
        SCOPED_TRACE (value.toString());
        auto manager = makeDefaultTable();
        Group group (*manager, groupArgs...);
        for (auto& [index, setUpValue] : refused.setUp)
            set (*manager, index, setUpValue);
        group.updateHidFrameIfChanged();

        set (*manager, refused.index, value);
        group.updateHidFrameIfChanged();
        EXPECT_EQ (frameHex (group, refused.offset, (int) parseHex (refused.bytes).size()), refused.bytes);
    }
}
} // namespace framestest
