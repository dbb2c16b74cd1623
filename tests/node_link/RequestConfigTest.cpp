/*
 * Tests the request-configuration caches, which take a request's fixed-size configuration bytes,
 * compare them with what they hold from the request before, and report each changed parameter
 * through a setter callback. A Recorder captures those calls in order. runSteps feeds one cache a
 * sequence of requests, so each step sees the state the earlier steps left, and compares every
 * call's index and value with same-type equality. The loudness tests also check the packed-field
 * decoders and the text reader directly.
 */
#include "NodeLinkTestSupport.h"

#include "node/link/DrakNode_RequestConfig.h"

namespace Config = DrakNode_RequestConfig;
namespace Id = DrakNodeParamId;

namespace
{
// Keeps every setter call in call order, repeats included, so tests can check both which
// parameters were set and in what sequence.
struct Recorder
{
    std::vector<std::pair<int, juce::var>> sets;

    // The lambda captures this, so the Recorder must outlive every call made through the returned
    // setter; runSteps uses both within one loop iteration.
    Config::ParamSetter setter()
    {
        return [this] (int index, const juce::var& value) { sets.emplace_back (index, value); };
    }

    std::vector<int> indices() const
    {
        std::vector<int> out;
        for (const auto& s : sets)
            out.push_back (s.first);
        return out;
    }

    // Returns the value of the first call for the index, so a later call for the same index is
    // hidden; with no call for the index it returns a default var.
    juce::var valueOf (int index) const
    {
        for (const auto& s : sets)
            if (s.first == index)
                return s.second;
        return {};
    }
};

// Starts from a zero-filled array and writes each listed byte, a later pair for the same offset
// overwriting an earlier one; bytes ({ { 4, 1 } }) gives byte 4 = 1 and every other byte 0.
// Offsets must lie inside Bytes.
Config::Bytes bytes (std::initializer_list<std::pair<int, juce::uint8>> values)
{
    Config::Bytes b {};
    for (const auto& [offset, value] : values)
        b[(size_t) offset] = value;
    return b;
}

/** One request's configuration bytes and what it sets: the parameters in order and their values. */
struct Step
{
    Config::Bytes config;
    // An empty list means the request must set nothing at all.
    std::vector<std::pair<int, juce::var>> expected;
};

// The cache is taken by value, so each call starts from a fresh copy and its state carries only
// from one step to the next within this call.
template <typename Cache>
void runSteps (Cache cache, const std::vector<Step>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE ("request " + std::to_string (i));
        Recorder recorder;
        cache.apply (steps[i].config, recorder.setter());

        // A failed ASSERT returns from runSteps, so a count mismatch ends this and all later
        // steps, and the loop below never indexes past expected.
        ASSERT_EQ (recorder.sets.size(), steps[i].expected.size());
        for (size_t k = 0; k < recorder.sets.size(); ++k)
        {
            EXPECT_EQ (recorder.sets[k].first, steps[i].expected[k].first);
            // Same-type equality makes an int 1 differ from a bool true or a double 1.0, so a
            // setter that passes the wrong var type fails here.
            EXPECT_TRUE (recorder.sets[k].second.equalsWithSameType (steps[i].expected[k].second))
                << "parameter " << recorder.sets[k].first << ": " << recorder.sets[k].second.toString()
                << " (expected " << steps[i].expected[k].second.toString() << ")";
        }
    }
}
} // namespace

TEST (RequestConfig, KMeterComparesRawBytesAndSetsTheirFirstBit)
{
    // Traced from the steps: byte 0 gives kmeterMode, byte 1 kmeterSdColour, byte 2
    // kmeterShowOvers, byte 5 kmeterItur and byte 6 kmeterPeakHoldTime, each set only when its
    // byte differs from the previous request.
    runSteps (Config::KMeter {},
              {
                  // the initial cache: nothing to set
                  { bytes ({ { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 } }), {} },
                  // byte 1 = 2 is a change of the raw byte, and its bit 0 is false
                  { bytes ({ { 0, 3 }, { 1, 2 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 7 } }),
                    { { Id::kmeterMode, 3 },
                      { Id::kmeterSdColour, false },
                      { Id::kmeterItur, true },
                      { Id::kmeterPeakHoldTime, 7 } } },
                  // byte 1 = 0: the raw byte changed again, so false is set once more
                  { bytes ({ { 0, 3 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 7 } }),
                    { { Id::kmeterSdColour, false } } },
                  // out-of-range values reach the parameter as received
                  { bytes ({ { 0, 250 }, { 2, 0 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 7 } }),
                    { { Id::kmeterMode, 250 }, { Id::kmeterShowOvers, false } } },
              });
}

TEST (RequestConfig, LevelsAndSpectrumAndTheirScale)
{
    // In the second step bytes 0 to 3 are all 0xff, which read as a signed 32-bit value give -1 in
    // either byte order; byte 4 going from 1 to 0 sets levelStereo false and byte 5 sets
    // resetLevel true.
    runSteps (Config::Levels {},
              {
                  { bytes ({ { 4, 1 } }), {} },
                  { bytes ({ { 0, 0xff }, { 1, 0xff }, { 2, 0xff }, { 3, 0xff }, { 4, 0 }, { 5, 1 } }),
                    { { Id::levelRms, -1 }, { Id::levelStereo, false }, { Id::resetLevel, true } } },
              });

    // Baseline for the nine scale bytes at offsets 6 to 14 of each spectrum request.
    const juce::uint8 scale[] = { 0x00, 0xf4, 0xe8, 0xdc, 0xd0, 0xc4, 0xb8, 0xac, 0xa0 };
    // Builds a spectrum request with mode 2 in byte 0, copies the baseline scale, then overrides
    // only the first (byte 6) and last (byte 14) scale bytes.
    auto spectrum = [&] (juce::uint8 first, juce::uint8 last)
    {
        auto b = bytes ({ { 0, 2 }, { 4, 1 }, { 5, 1 } });
        for (int i = 0; i < 9; ++i)
            b[(size_t) (6 + i)] = scale[i];
        b[6] = first;
        b[14] = last;
        return b;
    };
    // Equal to what spectrum (0x00, 0xd0) writes into bytes 6 to 14, so it is the exact block the
    // second step must report.
    const juce::uint8 changedScale[] = { 0x00, 0xf4, 0xe8, 0xdc, 0xd0, 0xc4, 0xb8, 0xac, 0xd0 };

    // Step one changes only the first scale byte and sets just rtaMode; step two changes the ninth
    // and reports the whole nine-byte block; step three repeats it and sets nothing.
    runSteps (Config::Spectrum {},
              {
                  // the first eight bytes alone do not count
                  { spectrum (0x11, 0xa0), { { Id::rtaMode, 2 } } },
                  { spectrum (0x00, 0xd0), { { Id::rtaScale, juce::MemoryBlock (changedScale, 9) } } },
                  // the cache took all nine bytes of the earlier request
                  { spectrum (0x00, 0xd0), {} },
              });
}

TEST (RequestConfig, CorrelationVuAndLedBar)
{
    runSteps (
        Config::Correlation {},
        {
            { bytes ({ { 0, 1 }, { 1, 9 } }), {} },
            { bytes ({ { 0, 0 }, { 1, 0 } }), { { Id::corrShowPhase, false }, { Id::corrSdColour, false } } },
        });

    // An all-zero request sets nothing, byte 0 = 2 sets the style, and repeating the same byte
    // sets nothing again.
    runSteps (Config::Choice { Id::vuStyle },
              {
                  { bytes ({}), {} },
                  { bytes ({ { 0, 2 } }), { { Id::vuStyle, 2 } } },
                  { bytes ({ { 0, 2 } }), {} },
              });

    // 0x10 in byte 0 and 0x27 in byte 1 form 0x2710 = 10000, so the choice is read as a 16-bit
    // value with its low byte first.
    runSteps (Config::Choice { Id::dorroughType },
              { { bytes ({ { 0, 0x10 }, { 1, 0x27 } }), { { Id::dorroughType, 10000 } } } });
}

TEST (RequestConfig, LoudnessFirstRequestWithTheDefaultsSetsNothing)
{
    // target 100 (-23.0), short minimum 600 (-30.0), short maximum 240 (-12.0), limit 80 (0.0)
    auto b = bytes ({ { 32, 0xff }, { 33, 0xff }, { 34, 0xff }, { 35, 0xff }, { 40, 100 } });
    // Bytes 41 to 44 hold three 10-bit fields back to back: short minimum in bits 0 to 9, short
    // maximum in bits 10 to 19, limit in bits 20 to 29. Here byte 41 = 600 & 0xff = 0x58.
    b[41] = 600 & 0xff;
    // The top two bits of 600 (2) plus the low six bits of 240 (48) shifted by 2 give 2 + 192 =
    // 0xC2.
    b[42] = (juce::uint8) ((600 >> 8) | ((240 & 0x3f) << 2));
    // The top bits of 240 (3) plus the low six bits of 80 (16) shifted by 2 give 3 + 64 = 67.
    b[43] = (juce::uint8) ((240 >> 6) | ((80 & 0x3f) << 2));
    b[44] = (juce::uint8) (80 >> 6);

    EXPECT_FLOAT_EQ (Config::Loudness::targetOf (b), -23.0f);
    EXPECT_FLOAT_EQ (Config::Loudness::shortMinOf (b), -30.0f);
    EXPECT_FLOAT_EQ (Config::Loudness::shortMaxOf (b), -12.0f);
    EXPECT_FLOAT_EQ (Config::Loudness::truePeakLimitOf (b), 0.0f);

    // A default-built cache given these bytes must set nothing, so the bytes equal its initial
    // contents.
    Config::Loudness cache;
    Recorder recorder;
    cache.apply (b, recorder.setter());
    EXPECT_TRUE (recorder.sets.empty());
}

TEST (RequestConfig, LoudnessFieldsInTheirOrder)
{
    // Bytes 32 to 34 become the numbers colour with byte 32 most significant (0x123456); byte 40 =
    // 0 moves the target off the default, and byte 45 = 1 sets resetLufs.
    auto b = bytes ({ { 32, 0x12 },
                      { 33, 0x34 },
                      { 34, 0x56 },
                      { 35, 0xff },
                      { 38, 0x81 },
                      { 39, 0xff },
                      { 40, 0 },
                      { 45, 1 } });
    std::memcpy (b.data(), "Programme 1", 11);
    std::memcpy (b.data() + 16, "ABCDEFGHIJKLMNOP", 16); // 16 bytes, no NUL: all of them
    // The same packed values as the default test, so short minimum, short maximum and limit are
    // unchanged and absent from the expected order.
    b[41] = 600 & 0xff;
    b[42] = (juce::uint8) ((600 >> 8) | ((240 & 0x3f) << 2));
    b[43] = (juce::uint8) ((240 >> 6) | ((80 & 0x3f) << 2));
    b[44] = (juce::uint8) (80 >> 6);

    Config::Loudness cache;
    Recorder recorder;
    cache.apply (b, recorder.setter());

    const std::vector<int> order {
        Id::lufsMessageA,        Id::lufsMessageB,        Id::lufsNumbersColour,  Id::lufsIntegralWarning,
        Id::lufsHoldAllWarnings, Id::lufsIntegrationTime, Id::lufsPropertyButton, Id::lufsPlay,
        Id::lufsAutoPlay,        Id::lufsTarget,          Id::resetLufs
    };
    EXPECT_EQ (recorder.indices(), order);
    EXPECT_EQ (recorder.valueOf (Id::lufsMessageA).toString(), "Programme 1");
    EXPECT_EQ (recorder.valueOf (Id::lufsMessageB).toString(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ ((int) recorder.valueOf (Id::lufsNumbersColour), 0x123456);
    EXPECT_EQ ((int) recorder.valueOf (Id::lufsIntegrationTime), 3);
    EXPECT_EQ ((int) recorder.valueOf (Id::lufsPropertyButton), 7);
    EXPECT_EQ ((int) recorder.valueOf (Id::lufsPlay), 3);
    // The target is reported as a double; 0 gives -33.0, 100 gives -23.0 and 255 gives -7.5,
    // consistent with 0.1 per step from -33.
    EXPECT_TRUE (recorder.valueOf (Id::lufsTarget).isDouble());
    EXPECT_DOUBLE_EQ ((double) recorder.valueOf (Id::lufsTarget), -33.0);

    // Only byte 40 changes, so the second apply must set the target alone.
    b[40] = 255;
    Recorder second;
    cache.apply (b, second.setter());
    EXPECT_EQ (second.indices(), std::vector<int> { Id::lufsTarget });
    EXPECT_DOUBLE_EQ ((double) second.valueOf (Id::lufsTarget), (double) -7.5f);
}

TEST (RequestConfig, LoudnessTextsEndAtTheirSixteenthByteOnAWholeCharacter)
{
    struct Case
    {
        const char* what;
        std::vector<juce::uint8> raw;
        juce::String expected;
    };

    const Case cases[] = {
        { "ends at its NUL", { 'R', 'E', 'A', 'D', 'Y', 0, 'x' }, "READY" },
        { "sixteen bytes, then the next field",
          std::vector<juce::uint8> (16, 'a'),
          juce::String::repeatedString ("a", 16) },
        { "a character cut by the end",
          { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 0xc3 },
          "abcdefghijklmno" },
        { "not UTF-8 at all", { 0xff, 0xfe, 0 }, "" },
        { "whole UTF-8 characters",
          { 0xc3, 0xa9, 't', 0xc3, 0xa9, 0 },
          juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Config::Bytes b {};
        // Filling with 'z' makes any byte read past the NUL or past the 16-byte field show up in
        // the result.
        std::fill (b.begin(), b.end(), (juce::uint8) 'z'); // the following field, not part of the text
        // At most 16 bytes are copied, so the sixteen-'a' case leaves byte 16 as 'z', which the
        // reader must not include.
        std::memcpy (b.data(), c.raw.data(), std::min<size_t> (c.raw.size(), 16));
        EXPECT_EQ (Config::textAt (b, 0), c.expected);
    }
}
